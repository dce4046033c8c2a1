#include "dsp/ToneFilter.h"

#include <cfloat>
#include <cmath>

namespace
{
enum class Shelf
{
    low,
    high
};

// The cookbook shelves exactly as JUCE's makeLowShelf / makeHighShelf compute
// them (single precision, normalised by a0), but written into an existing
// second-order object instead of a newly allocated one.
void designShelf (ToneFilter::Coefficients& target, Shelf shelf, double sampleRate, float frequency,
                  float gainDb) noexcept
{
    const auto gainFactor = juce::jmax (1.0e-15f, juce::Decibels::decibelsToGain (gainDb));

    const auto A = juce::jmax (0.0f, std::sqrt (gainFactor));
    const auto aminus1 = A - 1;
    const auto aplus1 = A + 1;
    const auto omega =
        (2 * juce::MathConstants<float>::pi * juce::jmax (frequency, 2.0f)) / static_cast<float> (sampleRate);
    const auto coso = std::cos (omega);
    const auto beta = std::sin (omega) * std::sqrt (A) / ToneFilter::shelfQ;
    const auto aminus1TimesCoso = aminus1 * coso;

    float b0, b1, b2, a0, a1, a2;

    if (shelf == Shelf::low)
    {
        b0 = A * (aplus1 - aminus1TimesCoso + beta);
        b1 = A * 2 * (aminus1 - aplus1 * coso);
        b2 = A * (aplus1 - aminus1TimesCoso - beta);
        a0 = aplus1 + aminus1TimesCoso + beta;
        a1 = -2 * (aminus1 + aplus1 * coso);
        a2 = aplus1 + aminus1TimesCoso - beta;
    }
    else
    {
        b0 = A * (aplus1 + aminus1TimesCoso + beta);
        b1 = A * -2 * (aminus1 + aplus1 * coso);
        b2 = A * (aplus1 + aminus1TimesCoso - beta);
        a0 = aplus1 - aminus1TimesCoso + beta;
        a1 = 2 * (aminus1 - aplus1 * coso);
        a2 = aplus1 - aminus1TimesCoso - beta;
    }

    const auto a0Inv = std::fpclassify (a0) != FP_ZERO ? 1.0f / a0 : 0.0f;

    jassert (target.coefficients.size() == 5);
    auto* c = target.getRawCoefficients();
    c[0] = b0 * a0Inv;
    c[1] = b1 * a0Inv;
    c[2] = b2 * a0Inv;
    c[3] = a1 * a0Inv;
    c[4] = a2 * a0Inv;
}

// Out of line: ordinary input never gets here, and the sample loop stays tight.
[[gnu::cold, gnu::noinline]] float restartShelves (juce::dsp::IIR::Filter<float>& low,
                                                   juce::dsp::IIR::Filter<float>& high) noexcept
{
    low.reset();
    high.reset();
    return 0.0f;
}

// One sample of one channel through both shelves. JUCE's sections would keep an
// infinite or NaN value in their memory for good, and a finite input near
// float's limit can overflow them; any such value reaches the output within two
// samples, which is then written as silence while both sections start again
// from zero.
float runShelves (juce::dsp::IIR::Filter<float>& low, juce::dsp::IIR::Filter<float>& high, float sample) noexcept
{
    const float out = high.processSample (low.processSample (sample));
    return std::abs (out) <= FLT_MAX ? out : restartShelves (low, high);
}
} // namespace

ToneFilter::ToneFilter()
    : lowShelfCoefficients (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)),
      highShelfCoefficients (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    // Second-order pass-through from the start, so the filters' state memory is
    // sized here and a redesign never changes the order (which would reallocate).
    for (auto& filter : lowShelf)
    {
        filter.coefficients = lowShelfCoefficients;
        filter.reset();
    }

    for (auto& filter : highShelf)
    {
        filter.coefficients = highShelfCoefficients;
        filter.reset();
    }
}

void ToneFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto& filter : lowShelf)
        filter.reset();

    for (auto& filter : highShelf)
        filter.reset();

    smoothedTone.reset (sampleRate, rampSeconds);
    redesignIfMoved (smoothedTone.getTargetValue());
}

// A NaN would pass the limits and poison the filter state for good, so it is ignored.
void ToneFilter::setLowShelfFrequency (float hz)
{
    if (! std::isnan (hz))
        lowShelfFrequency = juce::jlimit (100.0f, 1000.0f, hz);
}

void ToneFilter::setHighShelfFrequency (float hz)
{
    if (! std::isnan (hz))
        highShelfFrequency = juce::jlimit (2000.0f, 16000.0f, hz);
}

void ToneFilter::setTone (float amount)
{
    if (std::isnan (amount))
        return;

    const auto t = juce::jlimit (0.0f, 1.0f, amount);
    smoothedTone.setTargetValue (t);

    const auto tilt = (t - 0.5f) * 2.0f;
    lowShelfGainDb = -10.0f * tilt;

    if (tilt < 0.0f)
    {
        highShelfFrequency = 3500.0f;
        highShelfGainDb = 12.0f * tilt;
    }
    else
    {
        highShelfFrequency = 4500.0f;
        highShelfGainDb = 10.0f * tilt;
    }
}

void ToneFilter::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    updateCoefficients (numSamples);

    if (numChannels == 1)
    {
        auto* samples = buffer.getWritePointer (0);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = runShelves (lowShelf[0], highShelf[0], samples[i]);

        return;
    }

    // Channels beyond the first two are left alone.
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = runShelves (lowShelf[0], highShelf[0], left[i]);
        right[i] = runShelves (lowShelf[1], highShelf[1], right[i]);
    }
}

void ToneFilter::updateCoefficients (int numSamples)
{
    smoothedTone.skip (numSamples - 1);
    redesignIfMoved (smoothedTone.getNextValue());
}

// The ramp only decides when; the design uses the gains and frequencies that
// setTone derived from the newest amount.
void ToneFilter::redesignIfMoved (float rampValue)
{
    if (std::abs (rampValue - lastTone) < redesignThreshold)
        return;

    lastTone = rampValue;
    designShelf (*lowShelfCoefficients, Shelf::low, sampleRate, lowShelfFrequency, lowShelfGainDb);
    designShelf (*highShelfCoefficients, Shelf::high, sampleRate, highShelfFrequency, highShelfGainDb);
    ++numRedesigns;
}
