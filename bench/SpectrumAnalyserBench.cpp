/*
 * Times the two sides of SpectrumAnalyser apart: pushing white noise in small blocks, and reading
 * the spectrum from an analyser that was filled beforehand.
 */
#include "dsp/SpectrumAnalyser.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// 512-sample blocks: one in eight takes a 4096-point frame.
void BM_SpectrumAnalyserPush512 (benchmark::State& state)
{
    constexpr int blockSize = 512;
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    std::vector<float> block (blockSize);
    juce::Random random (1);
    for (auto& sample : block)
        sample = 2.0f * random.nextFloat() - 1.0f;

    for (auto _ : state)
    {
        analyser.pushSamples (block.data(), blockSize);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The message thread's side, for comparison: one full read-out.
void BM_SpectrumAnalyserGetSpectrum (benchmark::State& state)
{
    SpectrumAnalyser analyser;
    // Exactly fftSize samples go in before timing starts, enough noise for one frame.
    std::vector<float> block (SpectrumAnalyser::fftSize);
    juce::Random random (2);
    for (auto& sample : block)
        sample = 2.0f * random.nextFloat() - 1.0f;
    analyser.pushSamples (block.data(), (int) block.size());

    // Declared outside the loop so that its storage can be reused from one read-out to the next.
    std::vector<float> spectrum;
    for (auto _ : state)
    {
        analyser.getSpectrum (spectrum);
        benchmark::DoNotOptimize (spectrum.data());
    }
}
} // namespace

BENCHMARK (BM_SpectrumAnalyserPush512);
BENCHMARK (BM_SpectrumAnalyserGetSpectrum);
