#include "dsp/EqChain.h"

EqChain::EqChain()
{
    reset();
}

void EqChain::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);
}

void EqChain::reset() {}

void EqChain::snapSmoothers() {}

void EqChain::process (juce::AudioBuffer<float>&) {}

BandCoefficients EqChain::makePeakCoefficients (float, float, float) const noexcept
{
    return {};
}
