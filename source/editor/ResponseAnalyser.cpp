/*
 * Turns equaliser settings into a curve of level against frequency by measurement rather than by
 * formula. The order of calls is prepare, then setEqSettings, then getMagnitudeResponse, which
 * runs an impulse through the private chain, transforms the output and reads the bins at
 * log-spaced frequencies. The work buffers are shared between these steps and overwritten on each
 * run.
 */
#include "editor/ResponseAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
// 2^15 = 32768 samples, which at 48 kHz puts the bins about 1.46 Hz apart.
constexpr int fftOrder = 15;
constexpr int silentBlockSize = 512;
constexpr int silentBlockCount = 10;
constexpr float magnitudeFloor = 1.0e-10f;
} // namespace

ResponseAnalyser::ResponseAnalyser() = default;

void ResponseAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fftSize = 1 << fftOrder;
    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    impulseResponse.resize (static_cast<size_t> (fftSize), 0.0f);
    // JUCE's real-only transform works in place and needs room for twice the FFT size: real
    // samples go in, interleaved real and imaginary parts come out.
    fftBuffer.resize (static_cast<size_t> (2 * fftSize), 0.0f);
    impulseBuffer.setSize (1, fftSize);
    silenceBuffer.setSize (1, silentBlockSize);

    eqChain.prepare (newSampleRate);
}

void ResponseAnalyser::setEqSettings (const float gains[6], const float frequencies[6], const float qs[6],
                                      const bool shelves[6], bool lowCutEnabled, float lowCutFrequency,
                                      float lowCutSlope, bool highCutEnabled, float highCutFrequency,
                                      float highCutSlope)
{
    auto& s = eqChain.settings;

    // The array sizes in the signature are not enforced by the language, so callers must supply at
    // least numBands entries in each.
    for (int i = 0; i < EqChain::numBands; ++i)
    {
        s.gainDb[i] = gains[i];
        s.qFactor[i] = qs[i];
        s.frequencyHz[i] = frequencies[i];
        s.shelfMode[i] = shelves[i];
    }

    s.lowCutEnabled = lowCutEnabled;
    s.lowCutFrequencyHz = lowCutFrequency;
    s.lowCutSlope = lowCutSlope;
    s.highCutEnabled = highCutEnabled;
    s.highCutFrequencyHz = highCutFrequency;
    s.highCutSlope = highCutSlope;

    // The curve shows where the settings are going, not a ramp towards them.
    eqChain.snapSmoothers();
}

void ResponseAnalyser::computeImpulseResponse()
{
    // This vector still holds the previous run's response, as it serves as both source and result.
    std::fill (impulseResponse.begin(), impulseResponse.end(), 0.0f);
    impulseResponse[0] = 1.0f;

    eqChain.reset();

    impulseBuffer.copyFrom (0, 0, impulseResponse.data(), fftSize);

    // Same lead-in of silence after the reset on every run.
    for (int block = 0; block < silentBlockCount; ++block)
    {
        // The chain processes in place, so the block may hold output from the last pass and is
        // cleared again each time.
        silenceBuffer.clear();
        eqChain.process (silenceBuffer);
    }

    eqChain.process (impulseBuffer);

    std::copy_n (impulseBuffer.getReadPointer (0), fftSize, impulseResponse.begin());
}

void ResponseAnalyser::transformImpulseResponse()
{
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    std::copy (impulseResponse.begin(), impulseResponse.end(), fftBuffer.begin());

    // The flag skips the negative frequencies, which are never read. The transform is not scaled,
    // so an unchanged unit impulse has magnitude 1 in each bin, which is 0 dB.
    if (fft != nullptr)
        fft->performRealOnlyForwardTransform (fftBuffer.data(), true);
}

std::vector<ResponseAnalyser::Point> ResponseAnalyser::getMagnitudeResponse (float minHz, float maxHz)
{
    std::vector<Point> points;

    // Before prepare the FFT size is 0, and the caller gets an empty curve.
    if (fftSize == 0 || sampleRate <= 0.0)
        return points;

    computeImpulseResponse();
    transformImpulseResponse();

    points.reserve (numPoints);

    // Both limits must be above 0 and in ascending order. From 20 Hz to 20 kHz the step is
    // ln(1000) / 399, so each point lies about 1.75 percent above the one before.
    const float logMin = std::log (minHz);
    const float logMax = std::log (maxHz);
    const float step = (logMax - logMin) / static_cast<float> (numPoints - 1);
    const float rate = static_cast<float> (sampleRate);
    const int top = fftSize / 2 - 1;
    const float* bins = fftBuffer.data();

    const auto binMagnitude = [bins] (int bin)
    {
        const float re = bins[2 * bin];
        const float im = bins[2 * bin + 1];
        return std::sqrt (re * re + im * im);
    };

    for (int k = 0; k < numPoints; ++k)
    {
        // The clamp removes the rounding error of exp, which could push the end points just
        // outside the range.
        const float f = juce::jlimit (minHz, maxHz, std::exp (static_cast<float> (k) * step + logMin));
        const float binPosition = static_cast<float> (fftSize) * f / rate;

        // Truncation of a value outside the int range is undefined; such a
        // position (or NaN from a nonsensical range) can only fall outside the bins.
        const int m = binPosition >= 0.0f && binPosition < static_cast<float> (fftSize)
                          ? static_cast<int> (binPosition)
                          : (binPosition >= static_cast<float> (fftSize) ? top : -1);

        float magnitude;

        // Below the first bin there is no interpolation: the level at 0 Hz, whose value is purely
        // real, is used as it is.
        if (m < 0 || std::min (m, top) == 0)
        {
            magnitude = std::abs (bins[0]);
        }
        else if (m >= top)
        {
            // Bin 0's imaginary part: 0 for a real signal, so the floor.
            magnitude = std::abs (bins[1]);
        }
        else
        {
            // Blends linear magnitudes, not decibels. At 48 kHz, 1000 Hz falls on position 682.67,
            // so the result lies two thirds of the way from bin 682 to bin 683. As m is below top
            // here, m + 1 is at most top.
            const float lower = binMagnitude (m);
            const float upper = binMagnitude (m + 1);
            magnitude = lower + (upper - lower) * (binPosition - static_cast<float> (m));
        }

        // The floor turns a magnitude of 0 into -200 dB instead of minus infinity.
        const float level = 20.0f * std::log10 (std::max (magnitude, magnitudeFloor));
        points.emplace_back (f, level);
    }

    return points;
}
