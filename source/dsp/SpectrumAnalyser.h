#pragma once

#include "dsp/RealtimeAttributes.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Turns a stream of mono samples into 2048 smoothed FFT magnitudes, written on
// the audio thread and read for display on the message thread.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int fifoCapacity = 2 * fftSize;

    SpectrumAnalyser();

    void prepare (double newSampleRate);
    void pushSamples (const float* samples, int numSamples) MIRVEL_NONBLOCKING;
    void getSpectrum (std::vector<float>& out) const;

private:
    void processFrame() MIRVEL_NONBLOCKING;

    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
    JUCE_DECLARE_NON_MOVEABLE (SpectrumAnalyser)
};
