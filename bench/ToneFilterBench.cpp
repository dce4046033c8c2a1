#include "dsp/ToneFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> noiseBlock (int numChannels, int numSamples)
{
    juce::Random random (1);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);

    return buffer;
}

// Stereo 512-frame blocks at 48 kHz. A moving tone keeps the ramp running, so
// nearly every block redesigns both shelves; a steady tone never does.
void runToneFilter (benchmark::State& state, bool moving)
{
    constexpr int blockSize = 512;
    ToneFilter filter;
    filter.prepare (48000.0);
    filter.setLowShelfFrequency (250.0f);
    filter.setHighShelfFrequency (8000.0f);

    const auto input = noiseBlock (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        // Fresh input each block (a 4 KB copy, small next to the filtering),
        // so a bright tone cannot build up over the run.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, blockSize);

        filter.setTone (moving ? 0.5f + 0.5f * std::sin ((float) block++ * 0.05f) : 0.7f);
        filter.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["redesigns/block"] =
        benchmark::Counter ((double) filter.getNumRedesigns() / (double) state.iterations());
}

void BM_ToneFilterStereo512MovingTone (benchmark::State& state) { runToneFilter (state, true); }
void BM_ToneFilterStereo512SteadyTone (benchmark::State& state) { runToneFilter (state, false); }
} // namespace

BENCHMARK (BM_ToneFilterStereo512MovingTone);
BENCHMARK (BM_ToneFilterStereo512SteadyTone);
