/*
 * Keeps a parameter's last finite value in an atomic shared with its value text. The public
 * constructor creates the atomic and delegates to the private one, which gives it to the text
 * function and then to the member. After that, valueChanged updates it on finite values, and the
 * text function reads it when asked to show NaN or infinity.
 */
#include "processor/GuardedFloatParameter.h"

#include <cmath>

namespace
{
GuardedFloatParameter::TextFunction guardedText (const juce::NormalisableRange<float>& range,
                                                 std::shared_ptr<std::atomic<float>> lastFinite,
                                                 GuardedFloatParameter::TextFunction toText)
{
    return [limits = range.getRange(), lastFinite, toText] (float value, int maximumStringLength)
    {
        const float shown = std::isfinite (value) ? limits.clipValue (value) : lastFinite->load();
        return toText (shown, maximumStringLength);
    };
}
} // namespace

GuardedFloatParameter::GuardedFloatParameter (const juce::String& parameterID, const juce::String& parameterName,
                                              juce::NormalisableRange<float> valueRange, float defaultValue,
                                              TextFunction toText)
    : GuardedFloatParameter (parameterID, parameterName, std::move (valueRange), defaultValue, std::move (toText),
                             std::make_shared<std::atomic<float>> (defaultValue))
{
}

// The base class is initialised before lastFinite, so memory is copied into the text function and
// moved only afterwards. valueRange is used twice in the base's arguments and therefore must not
// be moved.
GuardedFloatParameter::GuardedFloatParameter (const juce::String& parameterID, const juce::String& parameterName,
                                              juce::NormalisableRange<float> valueRange, float defaultValue,
                                              TextFunction toText, std::shared_ptr<std::atomic<float>> memory)
    : juce::AudioParameterFloat (juce::ParameterID { parameterID, 0 }, parameterName, valueRange, defaultValue,
                                 juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                     guardedText (valueRange, memory, std::move (toText)))),
      lastFinite (std::move (memory))
{
    // The value the parameter tree starts from.
    const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (*this);
    // AudioParameterFloat makes getDefaultValue private, hence the call through the base class.
    // The conversion from 0..1 can differ from defaultValue by rounding.
    lastFinite->store (range.convertFrom0to1 (asParameter.getDefaultValue()));
}

void GuardedFloatParameter::valueChanged (float newValue)
{
    if (std::isfinite (newValue))
        lastFinite->store (newValue, std::memory_order_relaxed);
}
