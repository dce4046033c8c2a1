/*
 * Checks what processBlock does with parameters, stored band values and audio. Some tests run a
 * block and then read the settings that reached the filter chain; others compare the processed
 * audio, the signal flag or the analysers' spectra with values worked out separately. Parameters
 * and atomics take effect in the chain when a block runs, so a test sets them first, processes,
 * and only then looks. Tests that compare exact levels first run 20 blocks to let the ramps
 * settle.
 */
#include "dsp/SpectrumAnalyser.h"
#include "support/ProcessorFixture.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSignals.h"

#include <cmath>

namespace
{
// The fixture supplies the processor with its set and processBlocks helpers; this class adds a
// view into the chain.
class BlockProcessingTest : public ProcessorFixture
{
protected:
    // A reference to the live settings, not a copy: read it between blocks, after the block that
    // should have updated them.
    const EqChain::Settings& settings() const { return ProcessorTestAccess::eqChain (processor).settings; }

    // Distinct values everywhere, so every setting shows where it came from.
    void setDistinctBandValues()
    {
        // Band 3, for example, gets 3 dB, 300 Hz and a Q of 3.5. Slots 0 and 7 of bandQ are left
        // alone, as they hold the cut slopes.
        for (int band = 1; band <= 6; ++band)
        {
            set (ParamIDs::bandGain (band), static_cast<float> (band));
            set (ParamIDs::bandFreq (band), 100.0f * static_cast<float> (band));
            processor.bandQ[static_cast<size_t> (band)].store (0.5f + static_cast<float> (band));
        }

        set (ParamIDs::gainGlobal, -7.5f);
        set (ParamIDs::freqGlobal, 4321.0f);
        set (ParamIDs::qGlobal, 3.25f);
        set (ParamIDs::lowcutFreq, 44.0f);
        set (ParamIDs::highcutFreq, 12000.0f);
    }

    juce::MidiBuffer midi;
};
} // namespace

TEST_F (BlockProcessingTest, FocusRuleTakesTheFocusedFilterFromTheGlobalSlots)
{
    setDistinctBandValues();

    // -1 focuses no filter, 0 and 7 are the low and high cut, and 1 to 6 the bands between,
    // sampled at both ends and in the middle.
    for (const int focus : { -1, 0, 1, 3, 6, 7 })
    {
        processor.focusedBand.store (focus);
        processBlocks (1);

        for (int band = 1; band <= 6; ++band)
        {
            // Bands count from 1, the chain's arrays from 0.
            const int i = band - 1;
            const bool focused = focus == band;
            SCOPED_TRACE ("focus " + std::to_string (focus) + ", band " + std::to_string (band));

            EXPECT_FLOAT_EQ (settings().gainDb[i], focused ? -7.5f : static_cast<float> (band));
            EXPECT_FLOAT_EQ (settings().frequencyHz[i], focused ? 4321.0f : 100.0f * static_cast<float> (band));
            EXPECT_FLOAT_EQ (settings().qFactor[i], focused ? 3.25f : 0.5f + static_cast<float> (band));
        }

        // A focused cut takes its frequency from the global slot; its slope is covered by the next
        // test.
        EXPECT_FLOAT_EQ (settings().lowCutFrequencyHz, focus == 0 ? 4321.0f : 44.0f) << focus;
        EXPECT_FLOAT_EQ (settings().highCutFrequencyHz, focus == 7 ? 4321.0f : 12000.0f) << focus;
    }
}

TEST_F (BlockProcessingTest, CutSlopesComeFromTheStoredSlopeWhateverTheFocus)
{
    set (ParamIDs::lowcutEnabled, 1.0f);
    set (ParamIDs::highcutEnabled, 1.0f);

    // Traced through SlopeCode: 2.0 gives x = 1.9 / 9.9 = 0.192, times 5.999 is 1.15, so step 2
    // and code 12 * 9.9 / 60 + 0.1 = 2.08. 20.0 is limited to step 6, code 10.0, and -1.0 falls to
    // step 1, code 0.1.
    const struct
    {
        float stored, code;
    } cases[] {
        { 6.04f, 6.04f }, { 0.707f, 0.1f }, { 20.0f, 10.0f }, { 2.0f, 2.08f }, { -1.0f, 0.1f }, { 0.03f, 0.1f }
    };

    // Focus 0 and 7 matter most: there the cut's frequency comes from the global slot, but its
    // slope must not come from q_global.
    for (const int focus : { -1, 0, 7 })
    {
        processor.focusedBand.store (focus);

        for (const auto& c : cases)
        {
            processor.bandQ[0].store (c.stored);
            processor.bandQ[7].store (c.stored);
            processBlocks (1);

            EXPECT_TRUE (settings().lowCutEnabled);
            EXPECT_TRUE (settings().highCutEnabled);
            EXPECT_NEAR (settings().lowCutSlope, c.code, 1.0e-5f) << c.stored << " focus " << focus;
            EXPECT_NEAR (settings().highCutSlope, c.code, 1.0e-5f) << c.stored << " focus " << focus;
        }
    }
}

TEST_F (BlockProcessingTest, ShelfSwitchesFollowTheirBandsAndTheOthersStayPeaks)
{
    processor.band1IsShelf.store (true);
    processor.band6IsShelf.store (true);
    set (ParamIDs::band1Gain, 3.0f); // keeps the shelf reset away
    processBlocks (1);

    EXPECT_TRUE (settings().shelfMode[0]);
    EXPECT_TRUE (settings().shelfMode[5]);
    // Indices 1 to 4 are bands 2 to 5.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE (settings().shelfMode[i]);
}

TEST_F (BlockProcessingTest, ShelfResetNeedsAllSevenKeyParametersAtTheirDefaults)
{
    // Each case moves one parameter and leaves the other six at their defaults. The two q_global
    // rows show a tolerance: 0.697 still counts as the default, 0.72 does not.
    const struct
    {
        const char* id;
        float value;
        bool resets;
    } cases[] {
        { "band1_gain", 0.0f, true },   { "band1_gain", 0.1f, false },     { "band1_freq", 61.0f, false },
        { "band6_gain", -0.1f, false }, { "band6_freq", 6091.0f, false },  { "q_global", 0.72f, false },
        { "q_global", 0.697f, true },   { "lowcut_enabled", 1.0f, false }, { "highcut_enabled", 1.0f, false },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, because the parameter and any reset would carry over to
        // the next.
        MIRVELAudioProcessor fresh;
        auto& p = *fresh.apvts.getParameter (c.id);
        // setValueNotifyingHost takes a normalised 0..1 value, so the plain one is converted
        // first.
        p.setValueNotifyingHost (p.convertTo0to1 (c.value));

        fresh.band1IsShelf.store (true);
        // Stored and remembered Q differ from each other and from 0.707, so a reset, a swap and an
        // untouched value can be told apart.
        fresh.bandQ[1].store (5.0f);
        fresh.band1RememberedQ.store (2.0f);
        fresh.bandQ[6].store (3.0f);
        fresh.band6RememberedQ.store (1.5f);

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        fresh.processBlock (buffer, midi);

        SCOPED_TRACE (std::string (c.id) + " = " + std::to_string (c.value));
        EXPECT_EQ (fresh.band1IsShelf.load(), ! c.resets);
        EXPECT_FLOAT_EQ (fresh.bandQ[1].load(), c.resets ? 0.707f : 5.0f);
        EXPECT_FLOAT_EQ (fresh.band1RememberedQ.load(), c.resets ? 0.707f : 2.0f);
        // Band 6 was never a shelf: its stored values stay.
        EXPECT_FLOAT_EQ (fresh.bandQ[6].load(), 3.0f);
        EXPECT_FLOAT_EQ (fresh.band6RememberedQ.load(), 1.5f);
    }
}

TEST_F (BlockProcessingTest, FlatSettingsGiveTheTrimOnlyOnceRampsSettle)
{
    processor.prepareToPlay (48000.0, 512);
    processBlocks (20); // ramps from the chain's own defaults to the flat parameters

    for (const int numChannels : { 1, 2 })
    {
        // processBlock works in place, so the input is kept for the comparison. The factor 1.4125
        // below is a gain of about +3 dB.
        auto input = noise (numChannels, 512, 7 + numChannels, 0.5f);
        auto output = input;
        processor.processBlock (output, midi);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i) * 1.4125f, 2.0e-6f)
                    << "channel " << c << " sample " << i;
    }
}

TEST_F (BlockProcessingTest, SignalPresentFollowsChannelZeroOfTheProcessedBlock)
{
    processor.prepareToPlay (48000.0, 512);
    processBlocks (20);

    // Alternating signs give a block whose RMS equals the given level while its mean is zero.
    const auto processConstant = [this] (float left, float right, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, (i % 2 == 0 ? 1.0f : -1.0f) * left);
            buffer.setSample (1, i, (i % 2 == 0 ? 1.0f : -1.0f) * right);
        }
        processor.processBlock (buffer, midi);
    };

    // The order counts: the flag must be true before the next block can show that channel 1 alone
    // clears it, and it is raised again before the empty block.
    processConstant (0.1f, 0.0f, 512);
    EXPECT_TRUE (processor.signalPresent.load());

    processConstant (0.0f, 0.5f, 512); // only channel 0 counts
    EXPECT_FALSE (processor.signalPresent.load());

    processConstant (0.1f, 0.0f, 512);
    processConstant (0.0f, 0.0f, 0); // an empty block keeps the verdict
    EXPECT_TRUE (processor.signalPresent.load());

    processConstant (0.0005f, 0.0f, 512); // about 0.0007 RMS after the trim
    EXPECT_FALSE (processor.signalPresent.load());
}

TEST_F (BlockProcessingTest, AnalysersReceiveTheMeanOfTheChannels)
{
    processor.prepareToPlay (48000.0, 4096);
    SpectrumAnalyser expected;
    expected.prepare (48000.0);

    auto stereo = noise (2, 4096, 3, 0.5f);
    // Worked out from the untouched stereo copy, since processBlock overwrites its buffer.
    std::vector<float> mean (4096);
    for (int i = 0; i < 4096; ++i)
        mean[static_cast<size_t> (i)] = (stereo.getSample (0, i) + stereo.getSample (1, i)) * 0.5f;

    auto buffer = stereo;
    processor.processBlock (buffer, midi);
    expected.pushSamples (mean.data(), 4096);

    std::vector<float> fromProcessor, reference;
    processor.inputAnalyser.getSpectrum (fromProcessor);
    expected.getSpectrum (reference);
    // Exact equality holds only if both analysers got the same samples in the same order, so the
    // reference repeats the preparation and the push.
    EXPECT_EQ (fromProcessor, reference);

    // Mono: channel 0 itself.
    MIRVELAudioProcessor monoProcessor;
    monoProcessor.prepareToPlay (48000.0, 4096);
    SpectrumAnalyser monoExpected;
    monoExpected.prepare (48000.0);

    juce::AudioBuffer<float> mono (1, 4096);
    mono.copyFrom (0, 0, stereo, 0, 0, 4096);
    // Must come before processBlock, which replaces the mono samples with the output.
    monoExpected.pushSamples (mono.getReadPointer (0), 4096);
    monoProcessor.processBlock (mono, midi);

    monoProcessor.inputAnalyser.getSpectrum (fromProcessor);
    monoExpected.getSpectrum (reference);
    EXPECT_EQ (fromProcessor, reference);
}

TEST_F (BlockProcessingTest, OutputAnalyserSeesTheProcessedBlock)
{
    processor.prepareToPlay (48000.0, 4096);
    // Settles the ramps, but also feeds the output analyser, hence the second prepareToPlay.
    processBlocks (20, 2, 512);
    processor.prepareToPlay (48000.0, 4096); // empties the analysers, keeps the settled settings

    auto buffer = noise (1, 4096, 11, 0.25f);
    auto expectedInput = buffer;
    processor.processBlock (buffer, midi);

    SpectrumAnalyser expected;
    expected.prepare (48000.0);
    // The buffer now holds the output, so the reference sees what the analyser should have seen.
    expected.pushSamples (buffer.getReadPointer (0), 4096);

    std::vector<float> fromProcessor, reference;
    processor.outputAnalyser.getSpectrum (fromProcessor);
    expected.getSpectrum (reference);
    EXPECT_EQ (fromProcessor, reference);
}

TEST_F (BlockProcessingTest, HostsThatStreamBeforePreparingOrAfterReleasingStillGetAudio)
{
    auto input = noise (2, 512, 5, 0.5f);

    auto unprepared = input;
    processor.processBlock (unprepared, midi);
    // The tolerance is wide because this first block runs while the ramps are still moving.
    EXPECT_NEAR (unprepared.getMagnitude (0, 512), input.getMagnitude (0, 512) * 1.4125f, 0.2f);

    processor.prepareToPlay (44100.0, 512);
    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared.load());

    auto released = input;
    processor.processBlock (released, midi);
    EXPECT_GT (released.getRMSLevel (0, 0, 512), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (released.getSample (0, i)));
}

TEST_F (BlockProcessingTest, BlocksLargerThanPromisedAreStillProcessed)
{
    processor.prepareToPlay (48000.0, 64);
    // 8192 samples are 128 times the promised 64.
    auto input = noise (2, 8192, 9, 0.5f);
    auto output = input;
    processor.processBlock (output, midi);

    // A stride of 97 shares no factor with 64, so the samples fall at different offsets within
    // 64-sample stretches. This loop covers channel 1; the flag below depends on channel 0.
    for (int i = 0; i < 8192; i += 97)
        ASSERT_TRUE (std::isfinite (output.getSample (1, i)));
    EXPECT_TRUE (processor.signalPresent.load());
}
