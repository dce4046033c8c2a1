#include "editor/EQGraphComponent.h"
#include "editor/ResponseAnalyser.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void initialiseGui()
{
    // Components need JUCE's message manager; one for the whole run.
    static juce::ScopedJuceInitialiser_GUI gui;
}

void setParameter (MIRVELAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A busy but ordinary state: four active bands, band 1 as a shelf, both cuts on,
// a bright tone and a few frames of noise in both analysers. Steep cuts run
// 4 + 6 sections per sample, gentle ones 1 + 1.
void setUpBusyProcessor (MIRVELAudioProcessor& processor, bool steepCuts)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    setParameter (processor, ParamIDs::tone, 0.7f);
    setParameter (processor, ParamIDs::bandGain (1), 4.0f);
    setParameter (processor, ParamIDs::bandGain (3), -6.0f);
    setParameter (processor, ParamIDs::bandGain (4), 3.5f);
    setParameter (processor, ParamIDs::bandGain (6), -2.0f);
    setParameter (processor, ParamIDs::lowcutEnabled, 1.0f);
    setParameter (processor, ParamIDs::lowcutFreq, 40.0f);
    setParameter (processor, ParamIDs::highcutEnabled, 1.0f);
    setParameter (processor, ParamIDs::highcutFreq, 14000.0f);
    processor.bandQ[0].store (steepCuts ? 6.04f : 0.707f); // 48 or 12 dB/oct
    processor.bandQ[7].store (steepCuts ? 10.0f : 0.707f); // 72 or 12 dB/oct
    processor.band1IsShelf.store (true);

    juce::Random random (1234);
    std::vector<float> noise (512);

    for (int block = 0; block < 64; ++block)
    {
        for (auto& sample : noise)
            sample = random.nextFloat() * 0.5f - 0.25f;

        processor.inputAnalyser.pushSamples (noise.data(), static_cast<int> (noise.size()));
        processor.outputAnalyser.pushSamples (noise.data(), static_cast<int> (noise.size()));
    }
}
} // namespace

// One paint of the graph at the editor's size: spectra, wedge, response curve,
// nodes. Argument 1: steep cuts, 0: 12 dB/oct cuts.
static void BM_EQGraphPaint (benchmark::State& state)
{
    initialiseGui();
    MIRVELAudioProcessor processor;
    setUpBusyProcessor (processor, state.range (0) != 0);

    EQGraphComponent graph (processor);
    graph.setSize (485, 217);
    juce::Image image (juce::Image::ARGB, 485, 217, true, juce::SoftwareImageType());

    // The first paint also prepares the response analyser for the processor's rate.
    {
        juce::Graphics g (image);
        graph.paint (g);
    }

    for (auto _ : state)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        graph.paint (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_EQGraphPaint)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

// The response curve alone: impulse through the chain, 32768-point FFT, 400
// points. Argument as above.
static void BM_ResponseCurve (benchmark::State& state)
{
    const float lowCutSlope = state.range (0) != 0 ? 6.04f : 0.1f;
    const float highCutSlope = state.range (0) != 0 ? 10.0f : 0.1f;
    ResponseAnalyser analyser;
    analyser.prepare (48000.0);

    const float gains[6] { 4.0f, 0.0f, -6.0f, 3.5f, 0.0f, -2.0f };
    const float frequencies[6] { 60.0f, 151.0f, 381.0f, 960.0f, 2420.0f, 6090.0f };
    const float qs[6] { 0.707f, 0.707f, 1.5f, 2.0f, 0.707f, 0.707f };
    const bool shelves[6] { true, false, false, false, false, false };

    for (auto _ : state)
    {
        analyser.setEqSettings (gains, frequencies, qs, shelves, true, 40.0f, lowCutSlope, true, 14000.0f,
                                highCutSlope);
        auto points = analyser.getMagnitudeResponse (20.0f, 20000.0f);
        benchmark::DoNotOptimize (points.data());
    }
}
BENCHMARK (BM_ResponseCurve)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

// The transform on its own, to tell the FFT engine's share from the chain's.
static void BM_ResponseFft (benchmark::State& state)
{
    juce::dsp::FFT fft (15);
    std::vector<float> data (2 * 32768);

    for (auto _ : state)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        data[0] = 1.0f;
        fft.performRealOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data.data());
    }
}
BENCHMARK (BM_ResponseFft)->Unit (benchmark::kMillisecond);
