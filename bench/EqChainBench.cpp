/*
 * Measures what one stereo frame costs in EqChain::process, once with the settings left untouched
 * and once with every band boosted or cut, a shelf on the first band and both cuts on. Both runs
 * share one loop: prepare, reset, fill in the settings, snap the smoothers, then process one block
 * per iteration.
 */
#include "dsp/EqChain.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

void setBusy (EqChain::Settings& s)
{
    // One gain per band: the loop below reads numBands entries, so this list must not be shorter
    // than that.
    const float gains[] { 4.0f, -3.0f, 6.0f, -5.0f, 3.5f, -2.5f };

    for (int i = 0; i < EqChain::numBands; ++i)
        s.gainDb[i] = gains[i];

    s.shelfMode[0] = true;
    s.lowCutEnabled = true;
    s.lowCutFrequencyHz = 30.0f;
    s.lowCutSlope = 10.0f; // 72 dB/oct
    s.highCutEnabled = true;
    s.highCutFrequencyHz = 18000.0f;
    s.highCutSlope = 10.0f;
}

// Time per stereo frame of 512-frame blocks at 48 kHz. Each block is refilled
// from a noise source so the signal never grows or decays into denormals.
void runStereoBlocks (benchmark::State& state, bool busy)
{
    EqChain chain;
    chain.prepare (benchRate);
    chain.reset();

    if (busy)
        setBusy (chain.settings);

    // Has to follow setBusy: it jumps the smoothers to the new settings, so the timed blocks hold
    // no parameter ramp.
    chain.snapSmoothers();

    juce::AudioBuffer<float> source (2, benchBlock), buffer (2, benchBlock);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < benchBlock; ++i)
            source.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, source, 0, 0, benchBlock);
        buffer.copyFrom (1, 0, source, 1, 0, benchBlock);
        chain.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto frames = static_cast<int64_t> (state.iterations()) * benchBlock;
    state.SetItemsProcessed (frames);
    // Inverted rate: time per stereo frame.
    state.counters["time/frame"] =
        benchmark::Counter (static_cast<double> (frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EqChainFlatStereo (benchmark::State& state) { runStereoBlocks (state, false); }
void EqChainBusyStereo (benchmark::State& state) { runStereoBlocks (state, true); }
} // namespace

BENCHMARK (EqChainFlatStereo);
BENCHMARK (EqChainBusyStereo);
