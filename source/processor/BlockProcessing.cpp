/*
 * Runs the audio path and its setup. Each block first folds the parameters into the equaliser's
 * settings, then takes the buffer in place through the equaliser, the output trim and, where there
 * is one, the tone filter. Two analysers get a mono mix, one before the equaliser and one after
 * the tone filter, both by way of the monoMix scratch buffer. prepareToPlay has to come first: it
 * passes on the sample rate and sizes that buffer.
 */
#include "processor/ParameterDefaults.h"
#include "processor/PluginProcessor.h"
#include "processor/SlopeCode.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr float outputTrim = 1.4125f; // +3 dB
constexpr float signalThreshold = 0.001f;
constexpr float defaultQ = ParameterDefaults::q;

using ParameterDefaults::isOn;

// The trim in place, as the buffer's applyGain does; a product beyond float's
// range is written as silence.
void applyOutputTrim (juce::AudioBuffer<float>& buffer) noexcept
{
    // A buffer flagged as cleared is silent already, and asking for a write pointer would drop
    // that flag.
    if (buffer.hasBeenCleared())
        return;

    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const float trimmed = samples[i] * outputTrim;
            // The comparison is false for NaN too, so a NaN sample also becomes 0.
            samples[i] = std::abs (trimmed) <= FLT_MAX ? trimmed : 0.0f;
        }
    }
}
} // namespace

void MIRVELAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    eqChain.prepare (sampleRate);
    eqChain.reset();

    inputAnalyser.prepare (sampleRate);
    outputAnalyser.prepare (sampleRate);

    if (toneFilter != nullptr)
    {
        toneFilter->prepare (sampleRate);
        toneFilter->setLowShelfFrequency (250.0f);
        toneFilter->setHighShelfFrequency (8000.0f);
    }

    ensureMonoMixCapacity (maximumExpectedSamplesPerBlock);
    // The rate is stored before the flag, so a thread that first sees isPrepared as true finds the
    // rate already set.
    preparedSampleRate.store (sampleRate);
    isPrepared.store (true);
}

void MIRVELAudioProcessor::releaseResources() { isPrepared.store (false); }

void MIRVELAudioProcessor::ensureMonoMixCapacity (int numSamples)
{
    if (numSamples > static_cast<int> (monoMix.size()))
        monoMix.resize (static_cast<size_t> (numSamples));
}

void MIRVELAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const bool hasAudio = numChannels > 0 && numSamples > 0;

    updateDspParameters();

    // The equaliser works in place, so the input has to be tapped before it runs.
    if (hasAudio)
        pushMonoMix (buffer, inputAnalyser);

    if (numChannels > 0)
        eqChain.process (buffer);

    applyOutputTrim (buffer);
    applyToneFilter (buffer);

    if (hasAudio)
    {
        pushMonoMix (buffer, outputAnalyser);

        // The level is the RMS of channel 0 alone, after the trim and the tone filter: a steady
        // 0.002 sets the flag, a steady 0.0005 clears it. An empty block leaves the flag as it
        // was.
        const float* left = buffer.getReadPointer (0);
        float sumOfSquares = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sumOfSquares += left[i] * left[i];

        signalPresent.store (std::sqrt (sumOfSquares / static_cast<float> (numSamples)) > signalThreshold);
    }
}

// Needs at least one channel, since the sum is divided by the channel count; processBlock ensures
// it through hasAudio. Averaging keeps the mix at the level of a single channel: 0.5 and 0.3 give
// 0.4.
void MIRVELAudioProcessor::pushMonoMix (const juce::AudioBuffer<float>& buffer, SpectrumAnalyser& analyser)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Hosts promise a maximum block size in prepareToPlay; a block larger than
    // that grows the scratch buffer once, the only allocation this path makes.
    if (numSamples > static_cast<int> (monoMix.size()))
        ensureMonoMixCapacity (numSamples);

    float* mix = monoMix.data();
    juce::FloatVectorOperations::clear (mix, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::add (mix, buffer.getReadPointer (channel), numSamples);

    const float reciprocal = 1.0f / static_cast<float> (numChannels);
    juce::FloatVectorOperations::multiply (mix, reciprocal, numSamples);

    analyser.pushSamples (mix, numSamples);
}

void MIRVELAudioProcessor::applyToneFilter (juce::AudioBuffer<float>& buffer)
{
    if (toneFilter == nullptr)
        return;

    toneFilter->setTone (params.tone.load());
    toneFilter->process (buffer);
}

MIRVELAudioProcessor::ParameterSnapshot MIRVELAudioProcessor::readParameterSnapshot() const noexcept
{
    ParameterSnapshot s;
    s.band1Freq = params.bandFreq[0].load();
    s.band1Gain = params.bandGain[0].load();
    s.band6Freq = params.bandFreq[5].load();
    s.band6Gain = params.bandGain[5].load();
    s.qGlobal = params.qGlobal.load();
    s.gainGlobal = params.gainGlobal.load();
    s.freqGlobal = params.freqGlobal.load();
    s.lowcutEnabled = params.lowcutEnabled->load();
    s.highcutEnabled = params.highcutEnabled->load();
    return s;
}

void MIRVELAudioProcessor::resetShelvesAtDefaults (const ParameterSnapshot& s) noexcept
{
    // 60 and 6090 Hz are the values of bandFrequency for bands 1 and 6 and have to change with
    // them. One parameter away from its default is enough to keep the shelves: with a Q of 1.0 the
    // difference is 0.293, above 0.01, and nothing is reset.
    const bool keyParametersAtDefaults = std::abs (s.band1Freq - 60.0f) < 1.0f && std::abs (s.band1Gain) < 0.1f
                                         && std::abs (s.band6Freq - 6090.0f) < 1.0f && std::abs (s.band6Gain) < 0.1f
                                         && std::abs (s.qGlobal - defaultQ) < 0.01f && ! isOn (s.lowcutEnabled)
                                         && ! isOn (s.highcutEnabled);
    if (! keyParametersAtDefaults)
        return;

    if (band1IsShelf.load())
    {
        band1IsShelf.store (false);
        bandQ[1].store (defaultQ);
        band1RememberedQ.store (defaultQ);
    }

    if (band6IsShelf.load())
    {
        band6IsShelf.store (false);
        bandQ[6].store (defaultQ);
        band6RememberedQ.store (defaultQ);
    }
}

void MIRVELAudioProcessor::updateDspParameters()
{
    const auto snapshot = readParameterSnapshot();
    // Has to run before the loop, so that a shelf cleared here is no longer a shelf in this
    // block's settings.
    resetShelvesAtDefaults (snapshot);

    const int focus = focusedBand.load();
    auto& s = eqChain.settings;

    // The focused band follows the three global controls instead of its own parameters and stored
    // Q: with focus on 3 and freqGlobal at 1000, frequencyHz[2] becomes 1000 whatever bandFreq[2]
    // holds. The settings count bands from 0, while bandQ has the low cut at 0 and band 3 at 3.
    for (int band = BandIndex::firstBand; band <= BandIndex::lastBand; ++band)
    {
        const int i = band - 1;
        const bool focused = focus == band;

        s.gainDb[i] = focused ? snapshot.gainGlobal : params.bandGain[i].load();
        s.frequencyHz[i] = focused ? snapshot.freqGlobal : params.bandFreq[i].load();
        s.qFactor[i] = focused ? snapshot.qGlobal : bandQ[static_cast<size_t> (band)].load();
        s.shelfMode[i] = band == 1 ? band1IsShelf.load() : (band == 6 ? band6IsShelf.load() : false);
    }

    s.lowCutEnabled = isOn (params.lowcutEnabled->load());
    // For a cut, focus replaces only the frequency; the slope comes from the cut's bandQ slot
    // either way.
    s.lowCutFrequencyHz = focus == BandIndex::lowCut ? snapshot.freqGlobal : params.lowcutFreq.load();
    s.lowCutSlope = SlopeCode::slopeCode (bandQ[BandIndex::lowCut].load());

    s.highCutEnabled = isOn (params.highcutEnabled->load());
    s.highCutFrequencyHz = focus == BandIndex::highCut ? snapshot.freqGlobal : params.highcutFreq.load();
    s.highCutSlope = SlopeCode::slopeCode (bandQ[BandIndex::highCut].load());
}
