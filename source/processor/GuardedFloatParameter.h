#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

// A float parameter that remembers the last finite value it held, its default
// before any. Hosts do send a normalised NaN, which JUCE's range conversion
// passes into the parameter; the audio path (through GuardedValue) and the value
// texts then keep to the remembered value.
class GuardedFloatParameter : public juce::AudioParameterFloat
{
public:
    using TextFunction = std::function<juce::String (float value, int maximumStringLength)>;

    // The text function only ever sees a finite value within the range.
    GuardedFloatParameter (const juce::String& parameterID, const juce::String& parameterName,
                           juce::NormalisableRange<float> valueRange, float defaultValue, TextFunction toText);

    const std::atomic<float>& getLastFiniteValue() const noexcept { return *lastFinite; }

private:
    GuardedFloatParameter (const juce::String& parameterID, const juce::String& parameterName,
                           juce::NormalisableRange<float> valueRange, float defaultValue, TextFunction toText,
                           std::shared_ptr<std::atomic<float>> memory);

    void valueChanged (float newValue) override;

    // Shared with the text function, which is built before the parameter.
    std::shared_ptr<std::atomic<float>> lastFinite;
};
