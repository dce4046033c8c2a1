/*
 * Drives the tone filter and the spectrum analyser through 2000 blocks each inside a counting
 * scope and expects no heap allocation. Preparing them and making the buffers comes before the
 * scope opens, since those allocations would count too. Each test also checks that the real work
 * took place, because a run that did nothing would count zero as well.
 */
#include "alloc/AllocationCounter.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/ToneFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (DspAllocation, ToneFilterRedesignsWithoutAllocating)
{
    ToneFilter filter;
    filter.prepare (48000.0);
    filter.setLowShelfFrequency (250.0f);
    filter.setHighShelfFrequency (8000.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::AudioBuffer<float> mono (1, 64);
    juce::Random random (7);
    // Redesigns made during set-up are subtracted later, so only those inside the scope count.
    const auto redesignsBefore = filter.getNumRedesigns();
    std::size_t allocations = 0;

    {
        ScopedAllocationCounter counter;

        for (int block = 0; block < 2000; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);

            // Sweeps the whole range, both sides of neutral, ramping all the time.
            const auto tone = 0.5f + 0.5f * std::sin ((float) block * 0.05f);
            filter.setTone (tone);
            // Every fifth block is mono and 64 samples long, so channel count and length change
            // between calls.
            filter.process (block % 5 == 0 ? mono : buffer);
        }

        // Copied out so that the expectations run after counting has stopped.
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (filter.getNumRedesigns() - redesignsBefore, 1000u);
}

TEST (DspAllocation, SpectrumAnalyserTakesFramesWithoutAllocating)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    // Sized for the largest push; each round refills only the first 512 samples.
    std::vector<float> block (SpectrumAnalyser::fifoCapacity);
    juce::Random random (3);
    std::size_t allocations = 0;

    {
        ScopedAllocationCounter counter;

        for (int b = 0; b < 2000; ++b)
        {
            for (int i = 0; i < 512; ++i)
                block[(size_t) i] = 2.0f * random.nextFloat() - 1.0f;

            // Mostly 512, now and then more than the ring holds.
            analyser.pushSamples (block.data(), b % 50 == 0 ? SpectrumAnalyser::fifoCapacity : 512);
        }

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (analyser.getNumFramesProcessed(), 200u);
}
