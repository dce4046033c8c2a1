#pragma once

#include "dsp/RealtimeAttributes.h"

#include <juce_dsp/juce_dsp.h>

// The "Tone" tilt: a low shelf and a high shelf in series whose gains move in
// opposite directions as the amount goes from 0 (dark) to 1 (bright).
class ToneFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    static constexpr float shelfQ = 0.707f;
    static constexpr double rampSeconds = 0.05;
    static constexpr float redesignThreshold = 0.001f;

    ToneFilter();

    void prepare (double newSampleRate);
    void setLowShelfFrequency (float hz);
    void setHighShelfFrequency (float hz);
    void setTone (float amount) MIRVEL_NONBLOCKING;
    void process (juce::AudioBuffer<float>& buffer) MIRVEL_NONBLOCKING;

    // Read-outs of the current state.
    float getCurrentTone() const noexcept { return smoothedTone.getCurrentValue(); }
    float getTargetTone() const noexcept { return smoothedTone.getTargetValue(); }
    bool isRamping() const noexcept { return smoothedTone.isSmoothing(); }
    float getLastTone() const noexcept { return lastTone; }
    float getLowShelfFrequency() const noexcept { return lowShelfFrequency; }
    float getLowShelfGainDb() const noexcept { return lowShelfGainDb; }
    float getHighShelfFrequency() const noexcept { return highShelfFrequency; }
    float getHighShelfGainDb() const noexcept { return highShelfGainDb; }
    double getSampleRate() const noexcept { return sampleRate; }
    juce::uint64 getNumRedesigns() const noexcept { return numRedesigns; }
    const Coefficients& getLowShelfCoefficients() const noexcept { return *lowShelfCoefficients; }
    const Coefficients& getHighShelfCoefficients() const noexcept { return *highShelfCoefficients; }

private:
    void updateCoefficients (int numSamples) MIRVEL_NONBLOCKING;
    void redesignIfMoved (float rampValue) MIRVEL_NONBLOCKING;

    juce::dsp::IIR::Filter<float> lowShelf[2];
    juce::dsp::IIR::Filter<float> highShelf[2];
    juce::SmoothedValue<float> smoothedTone { 0.5f };
    float lowShelfFrequency = 250.0f;
    float lowShelfGainDb = 0.0f;
    float highShelfFrequency = 8000.0f;
    float highShelfGainDb = 0.0f;
    double sampleRate = 44100.0;
    float lastTone = -1.0f;

    // Both channels of a kind share one object, rewritten in place on a
    // redesign so the audio thread never allocates.
    Coefficients::Ptr lowShelfCoefficients;
    Coefficients::Ptr highShelfCoefficients;
    juce::uint64 numRedesigns = 0;

    JUCE_LEAK_DETECTOR (ToneFilter)
};
