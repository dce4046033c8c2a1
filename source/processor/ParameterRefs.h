#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>

// A float parameter's value as its readers take it: the tree's raw value,
// clamped to the range, while it is finite, and otherwise the last finite value
// the parameter held (see GuardedFloatParameter).
class GuardedValue
{
public:
    GuardedValue() = default;
    GuardedValue (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID);

    float load() const noexcept
    {
        const float value = raw->load();
        return std::isfinite (value) ? juce::jlimit (start, end, value) : lastFinite->load (std::memory_order_relaxed);
    }

private:
    const std::atomic<float>* raw = nullptr;
    const std::atomic<float>* lastFinite = nullptr;
    float start = 0.0f, end = 0.0f;
};

// The values behind the parameters that the audio path and the graph read,
// looked up by ID once so that no block ever searches the parameter tree. The
// switches are JUCE's bool parameters, whose raw value is always 0 or 1.
struct ParameterRefs
{
    explicit ParameterRefs (juce::AudioProcessorValueTreeState& apvts);

    GuardedValue bandGain[7] {}; // bands 1..7 at index 0..6
    GuardedValue bandFreq[7] {};
    GuardedValue qGlobal;
    GuardedValue gainGlobal;
    GuardedValue freqGlobal;
    GuardedValue tone;
    std::atomic<float>* highcutEnabled = nullptr;
    GuardedValue highcutFreq;
    std::atomic<float>* lowcutEnabled = nullptr;
    GuardedValue lowcutFreq;
};
