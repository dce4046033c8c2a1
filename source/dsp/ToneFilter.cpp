#include "dsp/ToneFilter.h"

ToneFilter::ToneFilter() = default;

void ToneFilter::prepare (double newSampleRate) { sampleRate = newSampleRate; }
void ToneFilter::setLowShelfFrequency (float hz) { lowShelfFrequency = juce::jlimit (100.0f, 1000.0f, hz); }
void ToneFilter::setHighShelfFrequency (float hz) { highShelfFrequency = juce::jlimit (2000.0f, 16000.0f, hz); }
void ToneFilter::setTone (float) {}
void ToneFilter::process (juce::AudioBuffer<float>&) {}
void ToneFilter::updateCoefficients (int) {}
