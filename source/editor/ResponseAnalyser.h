#pragma once

#include "dsp/EqChain.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <utility>
#include <vector>

// The equaliser's magnitude response for drawing: a private EqChain filters a
// unit impulse, and the FFT of the result is sampled at 400 log-spaced points.
// Message thread only; the audio path's chain is never touched.
class ResponseAnalyser
{
public:
    static constexpr int numPoints = 400;
    using Point = std::pair<float, float>; // frequency in Hz, level in dB

    ResponseAnalyser();

    void prepare (double newSampleRate);
    bool isPreparedFor (double rate) const noexcept { return fftSize != 0 && sampleRate == rate; }

    void setEqSettings (const float gains[6], const float frequencies[6], const float qs[6], const bool shelves[6],
                        bool lowCutEnabled, float lowCutFrequency, float lowCutSlope, bool highCutEnabled,
                        float highCutFrequency, float highCutSlope);

    std::vector<Point> getMagnitudeResponse (float minHz, float maxHz);

private:
    void computeImpulseResponse();
    void transformImpulseResponse();

    EqChain eqChain;
    std::unique_ptr<juce::dsp::FFT> fft;
    int fftSize = 0;
    double sampleRate = 48000.0;
    std::vector<float> impulseResponse;
    std::vector<float> fftBuffer;

    // Work buffers of the impulse run, sized once by prepare so that a paint
    // allocates nothing for them.
    juce::AudioBuffer<float> impulseBuffer;
    juce::AudioBuffer<float> silenceBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResponseAnalyser)
};
