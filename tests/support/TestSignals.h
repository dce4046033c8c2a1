#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Uniform white noise in [-level, level], the same for the same seed.
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed, float level = 1.0f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}
