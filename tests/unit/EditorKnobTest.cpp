/*
 * Turns the editor's knobs and checks which parameters and stored Q values move with them. The
 * outcome depends on the filter in focus, so a test first stores processor.focusedBand, then calls
 * turn(), which notifies the attachment and the editor at once, and reads the results without a
 * timer tick. A turn of the gain, frequency or Q knob writes its edit slot, and with a matching
 * filter in focus it reaches that filter too, limited or snapped if it is a cut. The closing test
 * starts from the parameter instead of the knob.
 */
#include "EditorTestAccess.h"

#include "processor/ParamIDs.h"

namespace
{
class EditorKnobTest : public EditorFixture
{
protected:
    juce::Slider& gainKnob() { return Access::gainKnob (*editor); }
    juce::Slider& freqKnob() { return Access::freqKnob (*editor); }
    juce::Slider& qKnob() { return Access::qKnob (*editor); }
};

TEST_F (EditorKnobTest, FreqKnobKeepsTheCutFrequenciesInsideTheirLimits)
{
    // The low cut stops at 8000 Hz and the high cut at 120 Hz, so 15000 comes back as 8000 and 60
    // as 120. Landing exactly on 8000 counts as inside: nothing is pulled back and one write is
    // expected.
    const struct
    {
        int band;
        double turnTo;
        const juce::String& cutFrequency;
        float expected;
        bool clamped;
    } cases[] = {
        { BandIndex::lowCut, 15000.0, ParamIDs::lowcutFreq, 8000.0f, true },
        { BandIndex::highCut, 60.0, ParamIDs::highcutFreq, 120.0f, true },
        { BandIndex::lowCut, 3000.0, ParamIDs::lowcutFreq, 3000.0f, false },
        { BandIndex::highCut, 5000.0, ParamIDs::highcutFreq, 5000.0f, false },
        { BandIndex::lowCut, 8000.0, ParamIDs::lowcutFreq, 8000.0f, false },
    };

    for (const auto& c : cases)
    {
        processor.focusedBand.store (c.band);
        // Made anew for each case, so the count starts at zero and holds this turn's writes alone.
        ParameterWriteCounter freqGlobal (parameter (ParamIDs::freqGlobal));

        turn (freqKnob(), c.turnTo);

        // The cut's own parameter, the edit slot and the knob have to agree after a turn; a limit
        // applied to just one of them fails here.
        EXPECT_FLOAT_EQ (value (c.cutFrequency), c.expected) << c.turnTo;
        EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), c.expected) << c.turnTo;
        EXPECT_DOUBLE_EQ (freqKnob().getValue(), c.expected) << c.turnTo;

        // Inside the limits the edit slot is written once, by the attachment; pulled
        // back, it is written again unless the handler ran before the attachment
        // (JUCE 7 calls a knob's listeners last-added first), which then finds it set.
        if (c.clamped)
            EXPECT_GE (freqGlobal.writes, 1) << c.turnTo;
        else
            EXPECT_EQ (freqGlobal.writes, 1) << c.turnTo;
    }
}

TEST_F (EditorKnobTest, GainAndFreqKnobsWriteTheFocusedBandsOwnParameters)
{
    processor.focusedBand.store (3);

    turn (gainKnob(), 4.5);
    turn (freqKnob(), 19000.0);

    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 4.5f);
    EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), 4.5f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 19000.0f); // no cut limits for a band
    // The neighbours on both sides keep the values they had before the turns, so the focus has to
    // pick a single band.
    EXPECT_FLOAT_EQ (value (ParamIDs::band2Gain), 0.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band4Freq), 960.0f);
}

TEST_F (EditorKnobTest, WithoutABandTheGainAndFreqKnobsMoveOnlyTheEditSlots)
{
    for (const int band : { BandIndex::none, BandIndex::lowCut, BandIndex::highCut })
    {
        processor.focusedBand.store (band);
        // Adding the band index gives each focus its own target. The slider sends no notification
        // for a value it already holds, so repeating one number would leave the later turns
        // without effect.
        turn (gainKnob(), 6.0 + band);

        EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), 6.0f + static_cast<float> (band));

        for (int b = 1; b <= 7; ++b)
            EXPECT_FLOAT_EQ (value (ParamIDs::bandGain (b)), 0.0f) << "band " << b << ", focus " << band;
    }

    processor.focusedBand.store (BandIndex::none);
    turn (freqKnob(), 3000.0);

    EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), 3000.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::lowcutFreq), 25.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::highcutFreq), 16000.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 381.0f);
}

TEST_F (EditorKnobTest, QKnobSnapsToTheSixSlopesWhileACutIsInFocus)
{
    // The nearest slope wins, and the slopes lie 1.98 apart from 0.1 to 10.0. The midpoint between
    // 2.08 and 4.06 is 3.07, so 3.0 goes down and 3.1 goes up. Values beyond the ends, 20.0 and
    // 0.03, land on the outermost slopes.
    const struct
    {
        double turnTo;
        float expected;
    } cases[] = {
        { 3.0, 2.08f }, { 3.1, 4.06f }, { 20.0, 10.0f }, { 0.03, 0.1f }, { 1.0, 0.1f },
        { 1.2, 2.08f }, { 5.0, 4.06f }, { 7.5, 8.02f },  { 9.5, 10.0f }, { 6.1, 6.04f },
    };

    for (const int band : { BandIndex::lowCut, BandIndex::highCut })
    {
        processor.focusedBand.store (band);

        for (const auto& c : cases)
        {
            turn (qKnob(), c.turnTo);

            EXPECT_NEAR (qKnob().getValue(), c.expected, 1.0e-6) << c.turnTo;
            EXPECT_NEAR (value (ParamIDs::qGlobal), c.expected, 1.0e-6) << c.turnTo;
            EXPECT_NEAR (processor.bandQ[static_cast<size_t> (band)].load(), c.expected, 1.0e-6) << c.turnTo;
        }
    }
}

TEST_F (EditorKnobTest, QKnobAlreadyOnASlopeIsNotWrittenAgain)
{
    processor.focusedBand.store (BandIndex::lowCut);
    ParameterWriteCounter qGlobal (parameter (ParamIDs::qGlobal));

    turn (qKnob(), 4.06);
    EXPECT_EQ (qGlobal.writes, 1); // the attachment's own write only

    // The snap to 2.08 writes it; whether the attachment's 3.0 comes first
    // depends on the order in which the JUCE version calls the knob's listeners.
    turn (qKnob(), 3.0);
    // The counter still holds the write from the turn to 4.06, so one more write is enough to
    // reach two.
    EXPECT_GE (qGlobal.writes, 2);
    EXPECT_NEAR (value (ParamIDs::qGlobal), 2.08f, 1.0e-6);
}

TEST_F (EditorKnobTest, QKnobOfABandIsAPlainQ)
{
    // The same 3.0 that snaps to 2.08 for a cut has to stay as it is for a band.
    processor.focusedBand.store (2);
    turn (qKnob(), 3.0);

    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 3.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[2].load(), 3.0f);
}

TEST_F (EditorKnobTest, ToneKnobTouchesNothingButTheTone)
{
    // Band 3 is in focus so that a tone turn handled like one of the other knobs would show up in
    // its gain or its stored Q.
    processor.focusedBand.store (3);
    turn (Access::toneKnob (*editor), 0.2);

    EXPECT_FLOAT_EQ (value (ParamIDs::tone), 0.2f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 0.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 0.707f);
}

TEST_F (EditorKnobTest, QGlobalIsStoredForTheFilterInFocusOnly)
{
    const struct
    {
        int band;
        float q;
    } cases[] = {
        { BandIndex::none, 1.5f }, { BandIndex::lowCut, 8.02f }, { 4, 2.25f }, { BandIndex::highCut, 6.04f }
    };

    for (const auto& c : cases)
    {
        // Entries written by earlier cases keep their values, so the expectation is a fresh
        // snapshot and not the starting values: the low cut's 8.02 still has to be there when band
        // 4 receives 2.25.
        std::array<float, BandIndex::count> before {};
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = processor.bandQ[i].load();

        // The focus has to be stored first, because the parameter write goes to the entry that is
        // in focus at that moment.
        processor.focusedBand.store (c.band);
        set (ParamIDs::qGlobal, c.q);

        for (int i = 0; i < BandIndex::count; ++i)
            EXPECT_FLOAT_EQ (processor.bandQ[static_cast<size_t> (i)].load(),
                             i == c.band ? c.q : before[static_cast<size_t> (i)])
                << "entry " << i << ", focus " << c.band;
    }
}
} // namespace
