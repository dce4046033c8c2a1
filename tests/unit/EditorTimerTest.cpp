/*
 * Runs the editor's timer callback by hand and checks what a tick brings up to date: the extended
 * range, the knobs, the hover labels and the tooltip, the Q of a newly focused band, and the glow.
 * A test first changes parameters, the focus or the graph's hover fields, then calls tick() and
 * reads the result. The editor remembers the last focus between ticks, so the number and order of
 * ticks matter wherever the focus changes. The read-out texts and the placing of a hover label are
 * checked by direct calls, without a tick.
 */
#include "EditorTestAccess.h"

#include "processor/ParamIDs.h"

namespace
{
class EditorTimerTest : public EditorFixture
{
protected:
    // Brings the gains back to zero between cases. Without it a band left at 18 dB would keep the
    // range extended and hide the result of the next case.
    void resetBandGains()
    {
        for (int b = 1; b <= 7; ++b)
            set (ParamIDs::bandGain (b), 0.0f);
        set (ParamIDs::gainGlobal, 0.0f);
    }

    // Assumes that the editor has created its overlay; the pointer is not checked here.
    GlowOverlay& overlay() { return *Access::overlay (*editor); }
};

TEST_F (EditorTimerTest, ExtendedRangeFollowsTheBandGainsFromEighteenDecibels)
{
    // The limit works on the size of the gain and includes 18 itself: 18.0 and -18.0 extend the
    // range, 17.9 and -17.9 do not. The edit slot and band 7 have no say, even at 25 dB.
    const struct
    {
        const juce::String& id;
        float gain;
        bool extended;
    } cases[] = {
        { ParamIDs::band2Gain, 17.9f, false },  { ParamIDs::band2Gain, 18.0f, true },
        { ParamIDs::band5Gain, -18.0f, true },  { ParamIDs::band6Gain, -17.9f, false },
        { ParamIDs::band1Gain, 30.0f, true },   { ParamIDs::gainGlobal, 25.0f, false },
        { ParamIDs::band7Gain, -25.0f, false },
    };

    for (const auto& c : cases)
    {
        resetBandGains();
        set (c.id, c.gain);
        tick();

        // The editor and the graph each hold a flag of their own, and one tick has to bring both
        // into line.
        EXPECT_EQ (Access::extendedRange (*editor), c.extended) << c.id << " " << c.gain;
        EXPECT_EQ (Access::graph (*editor).extendedRange, c.extended) << c.id << " " << c.gain;
    }
}

TEST_F (EditorTimerTest, KnobsFollowTheirSlotsBeyondTheirTolerances)
{
    set (ParamIDs::gainGlobal, 3.0f);
    set (ParamIDs::freqGlobal, 2000.0f);
    set (ParamIDs::qGlobal, 0.707f);
    tick();

    // Gain and frequency are moved by a whole unit and pulled back. For Q, 0.710 is 0.003 away
    // from the slot and returns to 0.707, while 0.708 is left where it is.
    const struct
    {
        const char* what;
        juce::Slider& knob;
        double moveTo;
        double expected;
    } cases[] = {
        { "gain", Access::gainKnob (*editor), 2.0, 3.0 },
        { "freq", Access::freqKnob (*editor), 1999.0, 2000.0 },
        { "q far", Access::qKnob (*editor), 0.710, 0.707 },
        // One grid step away is not more than the 0.001 tolerance.
        { "q near", Access::qKnob (*editor), 0.708, 0.708 },
    };

    for (const auto& c : cases)
    {
        // Moved without notification, so the attachment does not write the new value into the
        // slot. Otherwise slot and knob would agree again and the tick would have nothing to
        // correct.
        c.knob.setValue (c.moveTo, juce::dontSendNotification);
        tick();
        EXPECT_NEAR (c.knob.getValue(), c.expected, 1.0e-6) << c.what;
    }
}

TEST_F (EditorTimerTest, CutInFocusShowsItsStoredSlopeWithoutLoadingQGlobal)
{
    processor.bandQ[BandIndex::lowCut].store (6.04f);
    processor.focusedBand.store (BandIndex::lowCut);
    tick();

    // Knob and edit slot differ here on purpose: the tick has to set the knob silently, since a
    // notification would carry 6.04 into the slot through the attachment.
    EXPECT_NEAR (Access::qKnob (*editor).getValue(), 6.04, 1.0e-6);
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 0.707f);
}

TEST_F (EditorTimerTest, GainKnobIsEnabledOnlyForTheSixBands)
{
    // From the second case on, the expected state is the opposite of the one before, so a tick
    // that left the knob alone would fail.
    const struct
    {
        int band;
        bool enabled;
    } cases[] = { { BandIndex::none, false },
                  { 1, true },
                  { BandIndex::lowCut, false },
                  { 6, true },
                  { BandIndex::highCut, false } };

    for (const auto& c : cases)
    {
        processor.focusedBand.store (c.band);
        tick();
        EXPECT_EQ (Access::gainKnob (*editor).isEnabled(), c.enabled) << c.band;
    }
}

TEST_F (EditorTimerTest, ReadOutTexts)
{
    // For a cut the text comes from the stored slope and not from q: a q of 9.0 with slope 4.06
    // reads 36 dB/oct, and each step of 1.98 adds 12. Below 1000 Hz the fraction is dropped, so
    // 999.9 reads 999 Hz and not 1000; from 1000 on it is kHz with one decimal. Tone counts as
    // neutral from 0.45 to 0.55, both ends included.
    const struct
    {
        juce::String actual;
        const char* expected;
    } cases[] = {
        { Access::qReadout (BandIndex::none, 0.707f, 0.0f), "Q: 0.71" },
        { Access::qReadout (3, 12.5f, 0.0f), "Q: 12.50" },
        { Access::qReadout (BandIndex::lowCut, 0.707f, 0.1f), "12 dB/oct" },
        { Access::qReadout (BandIndex::highCut, 0.707f, 2.08f), "24 dB/oct" },
        { Access::qReadout (BandIndex::lowCut, 9.0f, 4.06f), "36 dB/oct" },
        { Access::qReadout (BandIndex::lowCut, 0.707f, 6.04f), "48 dB/oct" },
        { Access::qReadout (BandIndex::highCut, 0.707f, 8.02f), "60 dB/oct" },
        { Access::qReadout (BandIndex::highCut, 0.707f, 10.0f), "72 dB/oct" },
        { Access::gainReadout (0.0f), "0.0 dB" },
        { Access::gainReadout (-3.0f), "-3.0 dB" },
        { Access::gainReadout (12.3f), "12.3 dB" },
        { Access::freqReadout (440.7f), "440 Hz" },
        { Access::freqReadout (999.9f), "999 Hz" },
        { Access::freqReadout (1000.0f), "1.0 kHz" },
        { Access::freqReadout (2420.0f), "2.4 kHz" },
        { Access::freqReadout (20000.0f), "20.0 kHz" },
        { Access::toneReadout (0.44f), "darker" },
        { Access::toneReadout (0.45f), "neutral" },
        { Access::toneReadout (0.55f), "neutral" },
        { Access::toneReadout (0.56f), "brighter" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}

TEST_F (EditorTimerTest, HoverLabelSitsFortyPixelsAboveItsKnobAndCentredOnIt)
{
    auto& knob = Access::qKnob (*editor);
    auto& label = Access::qLabel (*editor);
    const juce::String text ("Q: 0.71");

    Access::showHoverLabel (*editor, label, knob, text);

    // The width depends on the font, so it is asked for and not written down as a number.
    const int w = Access::readoutWidth (text);
    EXPECT_GT (w, 18 + 20);
    // The knob starts at x 347 and is 90 wide, so its centre is 392. Half the width is an integer
    // division: a label 61 wide would start at 392 - 30 = 362. Its top is 178 - 40 = 138.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (347 + 45 - w / 2, 178 - 40, w, 33));
    EXPECT_EQ (label.getText(), text);
    EXPECT_TRUE (label.isVisible());
}

TEST_F (EditorTimerTest, HoverLabelsHideWhileNoKnobIsUnderTheMouse)
{
    const std::initializer_list<juce::Label*> labels { &Access::gainLabel (*editor), &Access::freqLabel (*editor),
                                                       &Access::qLabel (*editor), &Access::toneLabel (*editor) };

    // The labels start hidden, so they are shown first; otherwise the check would pass without the
    // tick doing anything.
    for (auto* label : labels)
        label->setVisible (true);

    tick();

    for (auto* label : labels)
        EXPECT_FALSE (label->isVisible());
}

TEST_F (EditorTimerTest, GraphTooltipStaysInsideTheWindow)
{
    auto& graph = Access::graph (*editor);
    auto& label = Access::tooltipLabel (*editor);
    const juce::String text ("2.4 kHz, -3.0 dB");
    const juce::String wide = juce::String::repeatedString ("2.4 kHz, -3.0 dB ", 8);
    const int w = Access::readoutWidth (text);
    const int wideWidth = Access::readoutWidth (wide);
    // The last case means something only if its text is wider than the window, so the test stops
    // here if the font makes it narrower.
    ASSERT_GT (wideWidth, 694);

    // The label goes 40 pixels above the anchor as long as that leaves 7 pixels to the top: 47
    // gives 7 and stays, 46 would give 6 and moves below, to 46 + 37 = 83. An anchor at 607 is
    // expected to end at y 7 as well. Sideways the label is centred and then held 7 pixels from
    // the edges. For a text wider than the window the right margin wins, so x becomes negative.
    const struct
    {
        const char* what;
        juce::String text;
        juce::Point<int> anchor; // in the editor
        int width;
        int x, y;
    } cases[] = {
        { "above the node", text, { 300, 200 }, w, 300 - w / 2, 160 },
        { "46 px down goes below", text, { 300, 46 }, w, 300 - w / 2, 46 + 37 },
        { "47 px down stays above", text, { 300, 47 }, w, 300 - w / 2, 7 },
        { "left edge", text, { 10, 200 }, w, 7, 160 },
        { "right edge", text, { 690, 200 }, w, 694 - w - 7, 160 },
        { "bottom edge", text, { 300, 607 }, w, 300 - w / 2, 7 },
        { "wider than the window", wide, { 300, 200 }, wideWidth, 694 - wideWidth - 7, 160 },
    };

    for (const auto& c : cases)
    {
        graph.isHovering = true;
        graph.tooltipText = c.text;
        // The graph keeps its anchor in its own coordinates, so its position in the editor is
        // taken off. With the graph at (108, 288), the editor point (300, 200) becomes (192, -88).
        graph.tooltipAnchor = (c.anchor - graph.getPosition()).toFloat();
        tick();

        EXPECT_TRUE (label.isVisible()) << c.what;
        EXPECT_EQ (label.getText(), c.text) << c.what;
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (c.x, c.y, c.width, 33)) << c.what;
    }

    graph.isHovering = false;
    tick();
    EXPECT_FALSE (label.isVisible());
}

TEST_F (EditorTimerTest, NewFocusOnABandLoadsItsStoredQ)
{
    processor.bandQ[2].store (1.5f);
    processor.bandQ[5].store (3.3f);

    processor.focusedBand.store (2); // already in focus as the first tick comes
    tick();
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 1.5f);
    EXPECT_NEAR (Access::qKnob (*editor).getValue(), 1.5, 1.0e-6);

    processor.focusedBand.store (5);
    tick();
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 3.3f);
    EXPECT_NEAR (Access::qKnob (*editor).getValue(), 3.3, 1.0e-6);

    // Neither a cut nor an empty focus loads anything, so the slot keeps the 3.3 that band 5 left
    // there.
    for (const int band : { BandIndex::highCut, BandIndex::none, BandIndex::lowCut })
    {
        processor.focusedBand.store (band);
        tick();
        EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 3.3f) << band;
    }
}

TEST_F (EditorTimerTest, GlowFollowsTheSignalOnlyOnTicksWithoutAFocusChange)
{
    processor.signalPresent.store (true);
    processor.focusedBand.store (3);

    // The first tick is taken up by the new focus and leaves the glow as it was; the second one
    // passes the signal on.
    tick();
    EXPECT_FALSE (GlowOverlayTestAccess::breathing (overlay()));
    tick();
    EXPECT_TRUE (GlowOverlayTestAccess::breathing (overlay()));

    processor.signalPresent.store (false);
    processor.focusedBand.store (4);

    // The signal is already gone, but the focus has changed as well, so the glow breathes for one
    // tick more.
    tick();
    EXPECT_TRUE (GlowOverlayTestAccess::breathing (overlay()));
    tick();
    EXPECT_FALSE (GlowOverlayTestAccess::breathing (overlay()));
}

// The editor is not on screen, so its screen position is its own position:
// placing it around the pointer puts the pointer where each case needs it.
TEST_F (EditorTimerTest, GlowCentreFollowsTheMouseClampedToTheWindow)
{
    // Read once and used for all cases, so the pointer has to stay still while the test runs.
    const auto mouse = juce::Desktop::getMousePosition();

    // The centre is a fraction of the window size: x 173 of 694 is about 0.249. Positions outside
    // the window end at 0 or 1.
    const struct
    {
        const char* what;
        juce::Point<int> mouseInEditor;
        juce::Point<float> centre;
    } cases[] = {
        { "inside", { 173, 151 }, { 173.0f / 694.0f, 151.0f / 606.0f } },
        { "left of and above", { -50, -60 }, { 0.0f, 0.0f } },
        { "right of and below", { 5000, 4000 }, { 1.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        // With the pointer at (500, 400) and (173, 151) wanted, the editor goes to (327, 249).
        editor->setTopLeftPosition (mouse - c.mouseInEditor);
        tick();

        const auto centre = GlowOverlayTestAccess::glowCentre (overlay());
        EXPECT_NEAR (centre.x, c.centre.x, 1.0e-6) << c.what;
        EXPECT_NEAR (centre.y, c.centre.y, 1.0e-6) << c.what;
    }
}
} // namespace
