/*
 * Declares the parameters with their ranges, defaults and value texts, and hands them to the
 * parameter tree in one layout. The float parameters go through makeFloat, the two cut switches
 * are plain JUCE bools. The order of the push_back calls is the order in which the processor lists
 * its parameters.
 */
#include "processor/GuardedFloatParameter.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterDefaults.h"
#include "processor/PluginProcessor.h"

namespace
{
using Range = juce::NormalisableRange<float>;
using TextFunction = GuardedFloatParameter::TextFunction;

// GuardedValue casts its parameter to GuardedFloatParameter, so a float that ParameterRefs looks
// up that way has to be made here.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name, Range range,
                                                      float defaultValue, TextFunction toText)
{
    return std::make_unique<GuardedFloatParameter> (id, name, range, defaultValue, std::move (toText));
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout MIRVELAudioProcessor::createParameterLayout()
{
    // The maximum text length hosts pass is ignored: every text is returned whole.
    const auto gainText = [] (float value, int) { return juce::String (static_cast<double> (value), 1) + " dB"; };

    const auto frequencyText = [] (float value, int)
    {
        // The cast drops the fraction, so 999.7 shows as "999 Hz"; from 1000 on the text changes
        // to "1.0 kHz".
        if (value < 1000.0f)
            return juce::String (static_cast<int> (value)) + " Hz";

        return juce::String (static_cast<double> (value / 1000.0f), 1) + " kHz";
    };

    const auto qText = [] (float value, int) { return juce::String (static_cast<double> (value), 3); };

    const auto toneText = [] (float value, int)
    {
        // Maps 0..1 to -1..1 with 0.5 as the centre: 0.75 gives 0.5 and "Bright +50%", 0.25 gives
        // -0.5 and "Dark -50%". The plus sign is written out, while the minus comes with the
        // number.
        const float tilt = (value - 0.5f) * 2.0f;

        if (tilt > 0.01f)
            return "Bright +" + juce::String (static_cast<int> (tilt * 100.0f)) + "%";

        if (tilt < -0.01f)
            return "Dark " + juce::String (static_cast<int> (tilt * 100.0f)) + "%";

        return juce::String ("Neutral");
    };

    const auto highCutFrequencyText = [] (float value, int)
    { return juce::String (static_cast<double> (value / 1000.0f), 1) + " kHz"; };

    const auto cutQText = [] (float value, int) { return juce::String (static_cast<double> (value), 2); };

    const auto lowCutFrequencyText = [] (float value, int) { return juce::String (static_cast<int> (value)) + " Hz"; };

    const Range gainRange { -30.0f, 30.0f, 0.1f, 1.0f };
    // The last two numbers are step and skew. A skew of 0.25 raises the normalised position to the
    // fourth power, which leaves more travel for low frequencies: position 0.5 gives 20 + 19980 *
    // 0.0625, about 1269 Hz.
    const Range frequencyRange { 20.0f, 20000.0f, 1.0f, 0.25f };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (int band = 1; band <= 7; ++band)
        parameters.push_back (
            makeFloat (ParamIDs::bandGain (band), "Band " + juce::String (band) + " Gain", gainRange, 0.0f, gainText));

    for (int band = 1; band <= 7; ++band)
        parameters.push_back (makeFloat (ParamIDs::bandFreq (band), "Band " + juce::String (band) + " Frequency",
                                         frequencyRange, ParameterDefaults::bandFrequency (band), frequencyText));

    // SavedState.cpp limits restored Q values to the same 0.03 and 20, and resetShelvesAtDefaults
    // compares with the same default, so these numbers have to change together.
    parameters.push_back (makeFloat (ParamIDs::qGlobal, "Q", { 0.03f, 20.0f, 0.001f, 0.4f }, 0.707f, qText));
    // Gain and frequency share the bands' ranges because updateDspParameters puts these values in
    // place of the focused band's own.
    parameters.push_back (makeFloat (ParamIDs::gainGlobal, "dB", gainRange, 0.0f, gainText));
    parameters.push_back (makeFloat (ParamIDs::freqGlobal, "hz", frequencyRange, 1000.0f, frequencyText));
    parameters.push_back (makeFloat (ParamIDs::tone, "Tone", { 0.0f, 1.0f, 0.01f, 1.0f }, 0.5f, toneText));

    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::highcutEnabled, 0 },
                                                                      "High Cut Enabled", false));
    parameters.push_back (makeFloat (ParamIDs::highcutFreq, "High Cut Frequency", { 120.0f, 20000.0f, 10.0f, 0.5f },
                                     16000.0f, highCutFrequencyText));
    parameters.push_back (makeFloat (ParamIDs::highcutQ, "High Cut Q", { 0.5f, 2.0f, 0.1f, 1.0f }, 0.707f, cutQText));

    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::lowcutEnabled, 0 },
                                                                      "Low Cut Enabled", false));
    parameters.push_back (makeFloat (ParamIDs::lowcutFreq, "Low Cut Frequency", { 20.0f, 8000.0f, 1.0f, 0.5f }, 25.0f,
                                     lowCutFrequencyText));
    parameters.push_back (makeFloat (ParamIDs::lowcutQ, "Low Cut Q", { 0.5f, 2.0f, 0.1f, 1.0f }, 0.707f, cutQText));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The layout takes over ownership, leaving null pointers in the vector.
    layout.add (parameters.begin(), parameters.end());
    return layout;
}
