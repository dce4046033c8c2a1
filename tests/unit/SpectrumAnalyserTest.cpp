/*
 * Checks the analyser from samples to displayed levels, mostly with sines that fit the 4096-sample
 * frame a whole number of times, so the expected magnitudes can be worked out by hand. Pushed
 * samples wait in a ring, a push turns at most one frame of them into 2048 smoothed linear
 * magnitudes, and the read-out converts these to dB and raises local peaks. The frame and waiting
 * counters show what the ring did, getMagnitude shows the transform and its smoothing, and readOut
 * is also tested alone on made-up magnitudes.
 */
#include "dsp/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int numBins = SpectrumAnalyser::numBins;
constexpr int fftSize = SpectrumAnalyser::fftSize;

// A sine with a whole number of periods in one frame, continued across blocks.
std::vector<float> binCentredSine (int bin, int numSamples, int startSample = 0)
{
    std::vector<float> samples ((size_t) numSamples);

    // The phase comes from the absolute sample index, not from a running sum, so a call with
    // startSample 3000 continues exactly where a block of 3000 samples from 0 ended, without
    // rounding errors adding up.
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * bin * (startSample + i) / fftSize);

    return samples;
}

std::vector<float> spectrumOf (const SpectrumAnalyser& analyser)
{
    std::vector<float> out;
    analyser.getSpectrum (out);
    return out;
}

// ASSERT_EQ returns from the function it stands in, which must therefore return void. A failure
// ends this helper but not the test that called it. The size is checked first, so an empty
// spectrum cannot pass.
void expectAllEqual (const std::vector<float>& values, float expected)
{
    ASSERT_EQ (values.size(), (size_t) numBins);

    for (size_t k = 0; k < values.size(); ++k)
        ASSERT_EQ (values[k], expected) << "bin " << k;
}
} // namespace

TEST (SpectrumAnalyser, FreshAndFreshlyPreparedAnalysersReadMinus94Everywhere)
{
    SpectrumAnalyser analyser;
    expectAllEqual (spectrumOf (analyser), -94.0f);

    // Three frames' worth in a single push still give one frame, but that one already lifts bin 40
    // to about 0.85 * 1023.75 = 870, so prepare() has something to clear.
    const auto sine = binCentredSine (40, 3 * fftSize);
    analyser.pushSamples (sine.data(), (int) sine.size());
    ASSERT_GT (analyser.getMagnitude (40), 100.0f);

    analyser.prepare (48000.0);
    EXPECT_EQ (analyser.getSampleRate(), 48000.0);
    EXPECT_EQ (analyser.getNumSamplesWaiting(), 0);
    expectAllEqual (spectrumOf (analyser), -94.0f);

    // The old samples are gone: the next frame needs a full 4096 new ones.
    const auto more = binCentredSine (40, fftSize - 1);
    // Read after prepare(), so the check holds whether or not prepare() resets the counter. With
    // 4095 new samples, a single one left from before would complete a frame.
    const auto frames = analyser.getNumFramesProcessed();
    analyser.pushSamples (more.data(), (int) more.size());
    EXPECT_EQ (analyser.getNumFramesProcessed(), frames);
}

TEST (SpectrumAnalyser, FifoTakesAtMostOneFramePerPushAndDropsTheNewestWhenFull)
{
    struct Case
    {
        const char* name;
        std::vector<int> pushes;
        juce::uint64 frames;
        int waiting;
    };

    // The ring holds at most 8191 samples. A push of 8192 stores 8191, one frame takes 4096 and
    // 4095 stay. The second such push finds room for 4096, fills the ring to 8191 and again leaves
    // 4095. Blocks of 3000 lose nothing: 3000, then 6000 - 4096 = 1904, then 4904 - 4096 = 808,
    // then 3808.
    const Case cases[] = {
        { "one short of a frame", { 4095 }, 0, 4095 },
        { "then one more", { 4095, 1 }, 1, 0 },
        { "a full ring's worth", { 8192 }, 1, 4095 },
        { "two of them", { 8192, 8192 }, 2, 4095 },
        { "blocks that wrap the ring", { 3000, 3000, 3000, 3000 }, 2, 3808 },
        { "nothing", { 0 }, 0, 0 },
        { "negative", { 100, -5 }, 0, 100 },
        { "negative and zero after 4095", { 4095, -1, 0 }, 0, 4095 },
    };

    // As long as the largest push in the table, since each push reads from the start of this
    // block.
    const std::vector<float> block (8192, 0.25f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SpectrumAnalyser analyser;

        for (const auto n : c.pushes)
            analyser.pushSamples (block.data(), n);

        EXPECT_EQ (analyser.getNumFramesProcessed(), c.frames);
        EXPECT_EQ (analyser.getNumSamplesWaiting(), c.waiting);
    }
}

TEST (SpectrumAnalyser, ReadOutThresholdAndEmphasis)
{
    // Linear magnitudes with a few bins set; every other bin stays at 0 (-100 dB).
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> magnitudes;
        std::vector<std::pair<int, float>> expected; // other bins further than 3 away read -94
    };

    const auto minusOneDb = std::pow (10.0f, -0.05f);

    // The floor is -100 dB, and a bin that no other within 3 bins exceeds gains 6 dB, so a flat
    // floor reads -94. A set bin takes that role from its neighbours, which then stay at -100. In
    // the 1 dB case bin 1004 is 4 away from bin 1000 but only 3 from bin 1001, so -94 returns at
    // 1005. A magnitude of 0.0001, which is -80 dB, still counts as floor.
    const Case cases[] = {
        { "threshold is strictly greater", { { 500, 0.0001f } }, { { 500, -94.0f } } },
        { "just above the threshold",
          { { 500, 0.00011f } },
          { { 500, 20.0f * std::log10 (0.00011f) + 6.0f },
            { 497, -100.0f },
            { 503, -100.0f },
            { 496, -94.0f },
            { 504, -94.0f } } },
        { "a lone peak is raised by 6 dB, its neighbours stay",
          { { 1000, 1.0f } },
          { { 1000, 6.0f }, { 999, -100.0f }, { 1003, -100.0f }, { 996, -94.0f }, { 1004, -94.0f } } },
        { "1 dB below the peak gains 4 dB",
          { { 1000, 1.0f }, { 1001, minusOneDb } },
          { { 1000, 6.0f }, { 1001, -1.0f + 4.0f }, { 1004, -100.0f }, { 1005, -94.0f } } },
        { "bin 0 at the lower edge", { { 0, 1.0f } }, { { 0, 6.0f }, { 1, -100.0f }, { 3, -100.0f }, { 4, -94.0f } } },
        { "bin 2: its neighbourhood starts at 0",
          { { 2, 1.0f } },
          { { 0, -100.0f }, { 2, 6.0f }, { 5, -100.0f }, { 6, -94.0f } } },
        { "bin 2047 at the upper edge", { { 2047, 1.0f } }, { { 2047, 6.0f }, { 2044, -100.0f }, { 2043, -94.0f } } },
        { "bin 2045: its neighbourhood ends at 2047",
          { { 2045, 1.0f } },
          { { 2047, -100.0f }, { 2045, 6.0f }, { 2042, -100.0f }, { 2041, -94.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> magnitudes ((size_t) numBins, 0.0f);
        for (const auto& [bin, value] : c.magnitudes)
            magnitudes[(size_t) bin] = value;

        // No case produces a level of 123, so a checked bin that readOut did not write fails its
        // comparison.
        std::vector<float> out ((size_t) numBins, 123.0f);
        SpectrumAnalyser::readOut (magnitudes.data(), out.data());

        std::vector<bool> listed ((size_t) numBins, false);
        for (const auto& [bin, value] : c.expected)
        {
            EXPECT_NEAR (out[(size_t) bin], value, 1.0e-4f) << "bin " << bin;
            listed[(size_t) bin] = true;
        }

        // Unlisted bins away from the set ones read the flat -94.
        for (int k = 0; k < numBins; ++k)
        {
            bool nearSetBin = false;
            for (const auto& entry : c.magnitudes)
                nearSetBin = nearSetBin || std::abs (k - entry.first) <= 3;

            if (! listed[(size_t) k] && ! nearSetBin)
            {
                ASSERT_EQ (out[(size_t) k], -94.0f) << "bin " << k;
            }
        }
    }
}

TEST (SpectrumAnalyser, ReadOutMayWorkInPlace)
{
    std::vector<float> values ((size_t) numBins, 0.0f);
    values[10] = 1.0f;
    values[11] = 0.5f;
    std::vector<float> separate ((size_t) numBins);

    // The separate run comes first because the in-place run overwrites its input. A pass that
    // compared a bin with neighbours it had already raised would differ even on the flat floor,
    // where -100 beside a raised -94 is no longer a peak.
    SpectrumAnalyser::readOut (values.data(), separate.data());
    SpectrumAnalyser::readOut (values.data(), values.data());
    EXPECT_EQ (values, separate);
}

// Blocks of 3000 make the writes wrap around the end of the ring at ever new
// points; a block stored out of order there would smear the sine across bins.
TEST (SpectrumAnalyser, BinCentredSineSettlesNear1024AndReadsAbout66dB)
{
    constexpr int bin = 100;
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    int position = 0;
    // The starting error shrinks to 0.15 of itself per frame, so after 12 frames it is far below
    // the tolerance. At most 4095 samples wait between pushes and 3000 more still fit, so the sine
    // arrives without gaps.
    while (analyser.getNumFramesProcessed() < 12)
    {
        const auto block = binCentredSine (bin, 3000, position);
        analyser.pushSamples (block.data(), 3000);
        position += 3000;
    }

    // Sum of the window over two: 2047.5 / 2.
    EXPECT_NEAR (analyser.getMagnitude (bin), 1023.75f, 0.1f);
    EXPECT_LT (analyser.getMagnitude (bin + 20), 0.01f);

    EXPECT_LT (analyser.getMagnitude (bin - 20), 0.01f);

    const auto spectrum = spectrumOf (analyser);
    const auto plain = 20.0f * std::log10 (analyser.getMagnitude (bin));
    EXPECT_NEAR (plain, 60.2f, 0.05f);
    EXPECT_NEAR (spectrum[bin], plain + 6.0f, 1.0e-4f);

    // The window puts half the peak's magnitude into the bins on either side, about 6.02 dB down.
    // That far below the peak the emphasis has faded to nothing, hence the exact comparison with
    // the plain level.
    for (const int neighbour : { bin - 1, bin + 1 })
    {
        const auto level = 20.0f * std::log10 (analyser.getMagnitude (neighbour));
        EXPECT_NEAR (level, plain - 6.0f, 0.1f) << neighbour;
        EXPECT_EQ (spectrum[(size_t) neighbour], level) << neighbour;
    }
}

TEST (SpectrumAnalyser, EachFrameKeeps15PercentOfThePreviousMagnitude)
{
    constexpr int bin = 333;
    SpectrumAnalyser analyser;

    const auto sine = binCentredSine (bin, fftSize);
    for (int frame = 0; frame < 8; ++frame)
        analyser.pushSamples (sine.data(), fftSize);

    const auto settled = analyser.getMagnitude (bin);
    const auto before = spectrumOf (analyser);

    const std::vector<float> silence ((size_t) fftSize, 0.0f);
    analyser.pushSamples (silence.data(), fftSize);

    // Silence contributes nothing, so exactly 0.15 of the old value remains. In dB that is a drop
    // of about 16.5, because the 6 dB of emphasis is in both spectra and cancels.
    EXPECT_EQ (analyser.getMagnitude (bin), 0.15f * settled);
    EXPECT_NEAR (spectrumOf (analyser)[bin] - before[bin], 20.0f * std::log10 (0.15f), 1.0e-3f);

    // One frame of the sine after silence: 85 % of the new magnitude on top.
    analyser.pushSamples (sine.data(), fftSize);
    EXPECT_NEAR (analyser.getMagnitude (bin), 0.85f * settled + 0.15f * 0.15f * settled, 0.05f);
}

TEST (SpectrumAnalyser, NonFiniteInputDoesNotStickInTheMagnitudes)
{
    SpectrumAnalyser analyser;
    std::vector<float> bad ((size_t) fftSize, 0.5f);
    bad[100] = std::numeric_limits<float>::quiet_NaN();
    bad[200] = std::numeric_limits<float>::infinity();
    analyser.pushSamples (bad.data(), fftSize);

    const auto sine = binCentredSine (64, fftSize);
    analyser.pushSamples (sine.data(), fftSize);

    for (int k = 0; k < numBins; ++k)
        ASSERT_TRUE (std::isfinite (analyser.getMagnitude (k))) << "bin " << k;

    // A NaN kept in a magnitude would survive every later frame, as 0.15 * NaN is NaN again. Here
    // about 870.2 is expected, the share of one sine frame alone, so the bad frame may leave next
    // to nothing in this bin.
    EXPECT_NEAR (analyser.getMagnitude (64), 0.85f * 1023.75f, 0.5f);
    for (const auto value : spectrumOf (analyser))
        ASSERT_TRUE (std::isfinite (value));
}
