#pragma once

#include "dsp/RealtimeAttributes.h"

#include <juce_dsp/juce_dsp.h>

// The "Tone" tilt: a low shelf and a high shelf in series whose gains move in
// opposite directions as the amount goes from 0 (dark) to 1 (bright).
class ToneFilter
{
public:
    ToneFilter();

    void prepare (double newSampleRate);
    void setLowShelfFrequency (float hz);
    void setHighShelfFrequency (float hz);
    void setTone (float amount) MIRVEL_NONBLOCKING;
    void process (juce::AudioBuffer<float>& buffer) MIRVEL_NONBLOCKING;

private:
    void updateCoefficients (int numSamples) MIRVEL_NONBLOCKING;

    juce::dsp::IIR::Filter<float> lowShelf[2];
    juce::dsp::IIR::Filter<float> highShelf[2];
    juce::SmoothedValue<float> smoothedTone { 0.5f };
    float lowShelfFrequency = 250.0f;
    float lowShelfGainDb = 0.0f;
    float highShelfFrequency = 8000.0f;
    float highShelfGainDb = 0.0f;
    double sampleRate = 44100.0;
    float lastTone = -1.0f;

    JUCE_LEAK_DETECTOR (ToneFilter)
};
