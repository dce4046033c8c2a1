/*
 * Tests a filter that turns one tone amount from 0 to 1 into opposite gains for a low and a high
 * shelf. Setting the amount fixes the gains at once, while a 50 ms ramp advanced by process()
 * decides when the coefficients are designed again. Coefficients are compared bit for bit with
 * JUCE's factories, output with plain JUCE filters, and a redesign counter shows when the work was
 * done. The order of calls matters throughout: prepare() always designs, whereas the frequency
 * setters only change what the next design will use.
 */
#include "dsp/ToneFilter.h"
#include "JuceCompat.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

// Bit-for-bit, so a design that is merely close does not pass.
void expectSameCoefficients (const Coefficients& actual, const Coefficients& expected)
{
    // Fatal, so that the loop does not read past the shorter of two arrays.
    ASSERT_EQ (actual.coefficients.size(), expected.coefficients.size());

    // Comparing bytes also tells 0 from -0, which == would treat as equal.
    for (int i = 0; i < expected.coefficients.size(); ++i)
        EXPECT_EQ (std::memcmp (&actual.coefficients.getReference (i), &expected.coefficients.getReference (i),
                                sizeof (float)),
                   0)
            << "coefficient " << i << ": " << actual.coefficients[i] << " vs " << expected.coefficients[i];
}

// What JUCE's allocating factories give for the filter's current fields.
void expectJuceDesign (const ToneFilter& filter, float lowHz, float lowDb, float highHz, float highDb)
{
    // Taken from the filter, so the check still fits after a test has prepared it for another
    // rate. The frequencies are passed in instead, because the filter's fields may be ahead of its
    // coefficients.
    const auto rate = filter.getSampleRate();
    {
        // The braces end each trace with its shelf, so a failure carries one label. The factories
        // take a linear gain, hence the conversion from decibels.
        SCOPED_TRACE ("low shelf");
        expectSameCoefficients (
            filter.getLowShelfCoefficients(),
            *Coefficients::makeLowShelf (rate, lowHz, 0.707f, juce::Decibels::decibelsToGain (lowDb)));
    }
    {
        SCOPED_TRACE ("high shelf");
        expectSameCoefficients (
            filter.getHighShelfCoefficients(),
            *Coefficients::makeHighShelf (rate, highHz, 0.707f, juce::Decibels::decibelsToGain (highDb)));
    }
}

// Prepared the way the processor does it.
class ToneFilterTest : public ::testing::Test
{
protected:
    // At 44100 Hz the 50 ms ramp is 2205 samples long, the number many expectations below are
    // built on.
    void SetUp() override { prepare (44100.0); }

    // The setters come after the design made by prepare(), so their values wait in the fields
    // until something causes a redesign.
    void prepare (double rate)
    {
        filter.prepare (rate);
        filter.setLowShelfFrequency (250.0f);
        filter.setHighShelfFrequency (8000.0f);
    }

    // The amount is set before each block, as a caller would do it while audio runs. The audio is
    // silence, which is enough where only the ramp and the coefficients are looked at.
    void runBlock (float tone, int numSamples = 512)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        filter.setTone (tone);
        filter.process (buffer);
    }

    // GoogleTest builds a new fixture for each test, so the redesign count starts afresh.
    ToneFilter filter;
};
} // namespace

TEST_F (ToneFilterTest, PreparedFilterIsNeutralAndPassesAudioThrough)
{
    EXPECT_EQ (filter.getLastTone(), 0.5f);
    // The one design is the one made by prepare().
    EXPECT_EQ (filter.getNumRedesigns(), 1u);
    EXPECT_EQ (filter.getLowShelfGainDb(), 0.0f);
    EXPECT_EQ (filter.getHighShelfGainDb(), 0.0f);

    // With 0 dB a shelf has a gain of 1 at any frequency, including its corner, so the filter must
    // be flat from end to end.
    for (const double hz : { 20.0, 250.0, 1000.0, 4500.0, 8000.0, 20000.0 })
    {
        EXPECT_NEAR (filter.getLowShelfCoefficients().getMagnitudeForFrequency (hz, 44100.0), 1.0, 1.0e-5) << hz;
        EXPECT_NEAR (filter.getHighShelfCoefficients().getMagnitudeForFrequency (hz, 44100.0), 1.0, 1.0e-5) << hz;
    }

    const auto input = noise (2, 2048, 1);
    auto buffer = input;
    filter.setTone (0.5f);
    filter.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (c, i), input.getSample (c, i), 1.0e-5f);
}

// Setting the amount it already has must neither start a ramp nor count as movement, or an idle
// plug-in would redesign with each block.
TEST_F (ToneFilterTest, SteadyNeutralToneNeverRedesigns)
{
    for (int block = 0; block < 200; ++block)
        runBlock (0.5f);

    EXPECT_EQ (filter.getNumRedesigns(), 1u);
    EXPECT_EQ (filter.getCurrentTone(), 0.5f);
}

TEST_F (ToneFilterTest, RampOf50msRedesignsEveryBlockUntilItArrives)
{
    const auto before = filter.getNumRedesigns();

    // 2205-sample ramp: 512, 1024, 1536 and 2048 samples in, then there within the fifth block.
    for (int block = 1; block <= 8; ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        runBlock (0.6f);

        // Each block moves the amount by 0.1 * 512 / 2205, about 0.0232, far above the 0.001 that
        // calls for a redesign. Five blocks make 2560 samples, more than the ramp needs, so from
        // there on the value is 0.6.
        const auto expectedValue = std::min (0.6, 0.5 + 0.1 * 512.0 * block / 2205.0);
        EXPECT_NEAR (filter.getCurrentTone(), expectedValue, 1.0e-5);
        // The fifth block still moves and so still redesigns; blocks six to eight find nothing to
        // do.
        EXPECT_EQ (filter.getNumRedesigns() - before, (juce::uint64) std::min (block, 5));
        EXPECT_EQ (filter.isRamping(), block < 5);

        // The ramp decides when; the gains are the ones of the newest amount.
        EXPECT_NEAR (filter.getLowShelfGainDb(), -2.0f, 1.0e-5f);
        EXPECT_NEAR (filter.getHighShelfGainDb(), 2.0f, 1.0e-5f);
        // Setting the amount also sets this frequency, replacing the 8000 Hz from the fixture:
        // 4500 from 0.5 upwards, 3500 below.
        EXPECT_EQ (filter.getHighShelfFrequency(), 4500.0f);
        expectJuceDesign (filter, 250.0f, filter.getLowShelfGainDb(), 4500.0f, filter.getHighShelfGainDb());

        if (block == 1)
        {
            EXPECT_NEAR (filter.getCurrentTone(), 0.5232f, 0.00005f);
            // getLastTone() is the amount at the latest redesign, here the one made at the end of
            // this block.
            EXPECT_EQ (filter.getLastTone(), filter.getCurrentTone());
        }
    }

    // Exact equality, as the ramp has to land on its target and not stop a rounding error short of
    // it.
    EXPECT_EQ (filter.getCurrentTone(), 0.6f);
    EXPECT_EQ (filter.getLastTone(), 0.6f);
}

// As the equaliser's ramps: one ulp from the running target leaves the ramp
// alone on JUCE 8, and restarts it from where it is on JUCE 7.0.5.
TEST_F (ToneFilterTest, AmountOneUlpFromTheRunningTargetLeavesTheRampAloneOnJuce8)
{
    runBlock (0.6f);
    const auto firstBlock = filter.getCurrentTone();
    // The next float above 0.6f, the smallest change of target there can be.
    const auto nearlySame = std::nextafter (0.6f, 1.0f);
    runBlock (nearlySame);

    if (JuceCompat::isJuce8)
    {
        EXPECT_EQ (filter.getTargetTone(), 0.6f);
        // Both blocks belong to one ramp, so 1024 of its 2205 samples have passed and the amount
        // is about 0.5464.
        EXPECT_NEAR (filter.getCurrentTone(), 0.5 + 0.1 * 1024.0 / 2205.0, 1.0e-5);
    }
    else
    {
        EXPECT_EQ (filter.getTargetTone(), nearlySame);
        // A new 2205-sample ramp starts at about 0.5232, and 512 samples of it reach about 0.5410,
        // behind where the first ramp would have been.
        EXPECT_NEAR (filter.getCurrentTone(), firstBlock + (0.6 - firstBlock) * 512.0 / 2205.0, 1.0e-5);
    }
}

TEST_F (ToneFilterTest, SmallMovesAddUpBeforeARedesign)
{
    // 0.0004 per block, each block long enough for the ramp to arrive: the
    // coefficients follow every third block, never 0.001 or more behind.
    juce::uint64 redesigns = filter.getNumRedesigns();
    float tone = 0.5f;

    for (int block = 0; block < 30; ++block)
    {
        // Two steps add up to 0.0008 and are let pass; the third makes 0.0012 and brings the
        // redesign, after which counting starts from the new amount. That is why blocks 2, 5, 8
        // and so on are the ones that move.
        tone += 0.0004f;
        runBlock (tone, 2205);
        ASSERT_EQ (filter.getCurrentTone(), tone);

        const auto moved = filter.getNumRedesigns() != redesigns;
        redesigns = filter.getNumRedesigns();
        EXPECT_EQ (moved, block % 3 == 2) << "block " << block;
        EXPECT_LT (std::abs (filter.getCurrentTone() - filter.getLastTone()), 0.001f);
    }
}

// The gains are read without processing any audio, so they must follow the target at once and not
// wait for the ramp.
TEST (ToneFilterSetTone, GainsAndFrequenciesFollowTheLimitedAmount)
{
    struct Case
    {
        float amount, target, lowDb, highDb, highHz;
    };

    // Below 0.5 the lows rise by 20 dB per unit and the highs fall by 24: 0.25 gives 5 and -6.
    // Above 0.5 both change by 20, so 0.75 gives -5 and 5. Amounts beyond 0 and 1, infinity
    // included, are limited first and give the gains of the nearer end.
    const Case cases[] = {
        { 0.0f, 0.0f, 10.0f, -12.0f, 3500.0f },
        { 0.25f, 0.25f, 5.0f, -6.0f, 3500.0f },
        { 0.5f, 0.5f, 0.0f, 0.0f, 4500.0f },
        { 0.75f, 0.75f, -5.0f, 5.0f, 4500.0f },
        { 1.0f, 1.0f, -10.0f, 10.0f, 4500.0f },
        { 2.0f, 1.0f, -10.0f, 10.0f, 4500.0f },
        { -1.0f, 0.0f, 10.0f, -12.0f, 3500.0f },
        { std::numeric_limits<float>::infinity(), 1.0f, -10.0f, 10.0f, 4500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("amount " + std::to_string (c.amount));
        ToneFilter filter;
        filter.prepare (48000.0);
        filter.setLowShelfFrequency (300.0f);
        filter.setTone (c.amount);

        EXPECT_EQ (filter.getTargetTone(), c.target);
        EXPECT_FLOAT_EQ (filter.getLowShelfGainDb(), c.lowDb);
        EXPECT_FLOAT_EQ (filter.getHighShelfGainDb(), c.highDb);
        EXPECT_EQ (filter.getHighShelfFrequency(), c.highHz);
        EXPECT_EQ (filter.getLowShelfFrequency(), 300.0f);
    }
}

// Each NaN comes after a good value, which must stay in force.
TEST (ToneFilterSetTone, NaNIsIgnored)
{
    ToneFilter filter;
    filter.prepare (44100.0);
    filter.setTone (0.8f);
    filter.setTone (std::numeric_limits<float>::quiet_NaN());
    filter.setLowShelfFrequency (std::numeric_limits<float>::quiet_NaN());
    filter.setHighShelfFrequency (std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (filter.getTargetTone(), 0.8f);
    EXPECT_EQ (filter.getLowShelfFrequency(), 250.0f);
    // Not a default but what setting the amount to 0.8 left here, as it is above 0.5.
    EXPECT_EQ (filter.getHighShelfFrequency(), 4500.0f);

    // 4096 samples outlast the ramp, so the redesigns on the way and the filtering after it are
    // both covered.
    auto buffer = noise (2, 4096, 2);
    filter.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

TEST (ToneFilterSetters, FrequenciesAreLimitedToTheirRanges)
{
    struct Case
    {
        float requested, low, high;
    };

    // Each request goes to both setters. The low shelf accepts 100 to 1000 Hz and the high shelf
    // 2000 to 16000, so 1500 would be too high for one and too low for the other; 640 passes the
    // low one and becomes 2000 in the high one.
    const Case cases[] = {
        { 50.0f, 100.0f, 2000.0f },      { 100.0f, 100.0f, 2000.0f },   { 640.0f, 640.0f, 2000.0f },
        { 1000.0f, 1000.0f, 2000.0f },   { 5000.0f, 1000.0f, 5000.0f }, { 16000.0f, 1000.0f, 16000.0f },
        { 20000.0f, 1000.0f, 16000.0f }, { -3.0f, 100.0f, 2000.0f },
    };

    for (const auto& c : cases)
    {
        // Limiting happens in the setters, so the filter need not be prepared.
        ToneFilter filter;
        filter.setLowShelfFrequency (c.requested);
        filter.setHighShelfFrequency (c.requested);
        EXPECT_EQ (filter.getLowShelfFrequency(), c.low) << c.requested;
        EXPECT_EQ (filter.getHighShelfFrequency(), c.high) << c.requested;
    }
}

// The in-place design against JUCE's own factories, over rates, gains and both
// shelves' frequency ranges. prepare() redesigns with whatever the fields hold.
TEST (ToneFilterDesign, InPlaceCoefficientsMatchJuceBitForBit)
{
    struct Case
    {
        double rate;
        float tone, lowHz, highHz;
    };

    const Case cases[] = {
        { 44100.0, 0.0f, 100.0f, 2000.0f },    { 44100.0, 0.25f, 250.0f, 3500.0f },
        { 44100.0, 0.6f, 250.0f, 4500.0f },    { 48000.0, 0.75f, 1000.0f, 16000.0f },
        { 48000.0, 0.123f, 437.5f, 9876.5f },  { 88200.0, 0.9f, 180.0f, 6000.0f },
        { 96000.0, 1.0f, 777.7f, 12345.6f },   { 192000.0, 0.01f, 100.0f, 16000.0f },
        { 32000.0, 0.99f, 1000.0f, 16000.0f }, { 22050.0, 0.4f, 120.0f, 2500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate) + ", tone " + std::to_string (c.tone));
        ToneFilter filter;
        // The amount has to come first because it sets the high shelf's frequency itself; set
        // later, it would overwrite highHz with 3500 or 4500. prepare() comes last so that it
        // designs with all three.
        filter.setTone (c.tone);
        filter.setLowShelfFrequency (c.lowHz);
        filter.setHighShelfFrequency (c.highHz);
        filter.prepare (c.rate);

        // With no ramp before the first prepare(), the design is made at the full amount straight
        // away.
        EXPECT_EQ (filter.getLastTone(), c.tone);
        expectJuceDesign (filter, c.lowHz, filter.getLowShelfGainDb(), c.highHz, filter.getHighShelfGainDb());
    }
}

// Output against a chain of plain JUCE filters built from JUCE's factories:
// channels 0 and 1 filtered with separate states, anything further untouched.
TEST (ToneFilterChannels, FiltersTheFirstTwoChannelsOnly)
{
    for (const int numChannels : { 1, 2, 3 })
    {
        SCOPED_TRACE (std::to_string (numChannels) + " channels");
        ToneFilter filter;
        filter.setTone (1.0f); // jumps: no ramp before the first prepare
        filter.prepare (48000.0);
        filter.setLowShelfFrequency (250.0f);
        filter.setHighShelfFrequency (8000.0f);

        // 4500 Hz although 8000 was set above: prepare() had already designed with the 4500 that
        // the amount stored, and no later redesign picks up the 8000.
        auto low = Coefficients::makeLowShelf (48000.0, 250.0f, 0.707f, juce::Decibels::decibelsToGain (-10.0f));
        auto high = Coefficients::makeHighShelf (48000.0, 4500.0f, 0.707f, juce::Decibels::decibelsToGain (10.0f));
        // One filter per channel, as each keeps its own past samples; the coefficients can be
        // shared.
        juce::dsp::IIR::Filter<float> referenceLow[2] { { low }, { low } };
        juce::dsp::IIR::Filter<float> referenceHigh[2] { { high }, { high } };

        // The references live outside this loop, so the filter must carry its state across block
        // borders as they do.
        for (int block = 0; block < 4; ++block)
        {
            const auto input = noise (numChannels, 480, 10 + block);
            auto buffer = input;
            filter.setTone (1.0f);
            filter.process (buffer);
            EXPECT_FALSE (buffer.hasBeenCleared());

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto x = input.getSample (c, i);
                    // The low shelf runs before the high one. The other order would round
                    // differently and fail the exact comparison.
                    const auto expected =
                        c < 2 ? referenceHigh[c].processSample (referenceLow[c].processSample (x)) : x;
                    ASSERT_EQ (buffer.getSample (c, i), expected) << "channel " << c << ", sample " << i;
                }
        }

        EXPECT_EQ (filter.getNumRedesigns(), 1u);
    }
}

TEST_F (ToneFilterTest, EmptyBuffersLeaveEverythingAlone)
{
    // Sets a target without moving, so any advance seen below could only come from the empty
    // buffers.
    filter.setTone (0.6f);

    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 512);
    filter.process (noSamples);
    filter.process (noChannels);

    EXPECT_EQ (filter.getCurrentTone(), 0.5f);
    EXPECT_EQ (filter.getNumRedesigns(), 1u);

    // The ramp starts with the first real block.
    runBlock (0.6f);
    EXPECT_NEAR (filter.getCurrentTone(), 0.5 + 0.1 * 512.0 / 2205.0, 1.0e-6);
}

TEST_F (ToneFilterTest, PrepareEndsTheRampClearsStateAndRedesignsForTheNewRate)
{
    auto loud = noise (2, 512, 3);
    filter.setTone (0.9f);
    filter.process (loud);
    // 512 of 2205 samples have passed, and the noise has filled the filter's state. Both are
    // needed for the checks after prepare() to mean something.
    ASSERT_TRUE (filter.isRamping());

    prepare (96000.0);

    EXPECT_FALSE (filter.isRamping());
    EXPECT_EQ (filter.getCurrentTone(), 0.9f);
    EXPECT_EQ (filter.getLastTone(), 0.9f);
    // 4500 and not 8000, because the fixture sets 8000 only after the design.
    expectJuceDesign (filter, 250.0f, filter.getLowShelfGainDb(), 4500.0f, filter.getHighShelfGainDb());

    // Cleared state: silence in, silence out.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    // Asking for the amount already reached must not start a ramp, so the count stays.
    const auto redesigns = filter.getNumRedesigns();
    filter.setTone (0.9f);
    filter.process (silence);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (filter.getNumRedesigns(), redesigns);

    // 50 ms at the new rate.
    runBlock (0.4f, 4799);
    // 50 ms at 96000 Hz are 4800 samples, so 4799 leave the ramp one sample short.
    EXPECT_TRUE (filter.isRamping());
    runBlock (0.4f, 1);
    EXPECT_FALSE (filter.isRamping());
}

TEST_F (ToneFilterTest, ShelfFrequencySettersReachTheCoefficientsAtTheNextRedesign)
{
    filter.setLowShelfFrequency (800.0f);
    // The amount stays at 0.5, so nothing is redesigned and the coefficients still belong to 250
    // and 8000 Hz.
    runBlock (0.5f);
    expectJuceDesign (filter, 250.0f, 0.0f, 8000.0f, 0.0f);

    // 4096 samples cover the whole ramp to 0, and the redesign takes up the 800 Hz set earlier.
    runBlock (0.0f, 4096);
    expectJuceDesign (filter, 800.0f, 10.0f, 3500.0f, -12.0f);
}
