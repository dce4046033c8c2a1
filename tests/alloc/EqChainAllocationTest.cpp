/*
 * Streams 3000 blocks through the EQ chain, rewriting its settings before each one, and expects no
 * heap allocation. The settings are remainders of the block number with differing periods, so they
 * meet in many combinations that are the same in each run. The chain is prepared and the buffer
 * views are built before the counting scope opens.
 */
#include "alloc/AllocationCounter.h"
#include "dsp/EqChain.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST (EqChainAllocation, ProcessNeverAllocatesWhileSettingsChange)
{
    EqChain chain;
    chain.prepare (48000.0);
    chain.reset();

    juce::Random random (5);
    juce::AudioBuffer<float> storage (2, 2048);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < storage.getNumSamples(); ++i)
            storage.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    // Views of assorted sizes, mono and stereo, made before counting starts.
    std::vector<juce::AudioBuffer<float>> blocks;

    // Seven sizes, an empty one among them, times two channel counts give 14 views. They all refer
    // to the samples of storage, which has to outlive them.
    for (int size : { 512, 1, 64, 0, 1000, 2048, 257 })
        for (int channels : { 2, 1 })
            blocks.emplace_back (storage.getArrayOfWritePointers(), channels, 0, size);

    // One code for each slope step, from 12 to 72 dB/oct.
    const float slopes[] { 0.1f, 2.08f, 4.06f, 6.04f, 8.02f, 10.0f };
    std::size_t allocations = 0;

    {
        ScopedAllocationCounter counter;

        for (int block = 0; block < 3000; ++block)
        {
            auto& s = chain.settings;

            for (int i = 0; i < EqChain::numBands; ++i)
            {
                // Whole numbers from -30 to 30: block 10 gives index 2 the value 50 % 61 - 30 =
                // 20.
                s.gainDb[i] = static_cast<float> ((block * (i + 3)) % 61 - 30);
                s.frequencyHz[i] = 20.0f + static_cast<float> ((block * 37 * (i + 1)) % 19980);
                s.qFactor[i] = 0.03f + static_cast<float> ((block + i) % 20);
            }

            s.shelfMode[0] = block % 3 == 0;
            s.shelfMode[5] = block % 5 != 0;
            s.lowCutEnabled = block % 7 != 0;
            s.lowCutSlope = slopes[block % 6];
            // Every eleventh block passes a NaN frequency; only allocation is checked here, not
            // the audio.
            s.lowCutFrequencyHz =
                block % 11 == 0 ? std::numeric_limits<float>::quiet_NaN() : 20.0f + static_cast<float> (block % 8000);
            s.highCutEnabled = block % 4 != 0;
            s.highCutSlope = slopes[(block / 3) % 6];
            s.highCutFrequencyHz = 120.0f + static_cast<float> ((block * 13) % 19880);

            if (block % 97 == 0)
                chain.snapSmoothers();

            chain.process (blocks[static_cast<size_t> (block) % blocks.size()]);
        }

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0u);
}
