/*
 * Looks up each parameter once by ID and keeps pointers into the parameter tree, which therefore
 * has to outlive these objects.
 */
#include "processor/ParameterRefs.h"

#include "processor/GuardedFloatParameter.h"
#include "processor/ParamIDs.h"

GuardedValue::GuardedValue (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID)
    : raw (apvts.getRawParameterValue (parameterID))
{
    auto* parameter = dynamic_cast<GuardedFloatParameter*> (apvts.getParameter (parameterID));
    // The ID has to name a GuardedFloatParameter: for another kind the cast gives null, and the
    // lines below dereference it.
    jassert (raw != nullptr && parameter != nullptr);

    lastFinite = &parameter->getLastFiniteValue();
    start = parameter->range.start;
    end = parameter->range.end;
}

ParameterRefs::ParameterRefs (juce::AudioProcessorValueTreeState& apvts)
{
    for (int band = 1; band <= 7; ++band)
    {
        bandGain[band - 1] = { apvts, ParamIDs::bandGain (band) };
        bandFreq[band - 1] = { apvts, ParamIDs::bandFreq (band) };
    }

    qGlobal = { apvts, ParamIDs::qGlobal };
    gainGlobal = { apvts, ParamIDs::gainGlobal };
    freqGlobal = { apvts, ParamIDs::freqGlobal };
    tone = { apvts, ParamIDs::tone };
    // The switches are bool parameters, for which the cast in GuardedValue would fail, so their
    // raw atomics are kept directly.
    highcutEnabled = apvts.getRawParameterValue (ParamIDs::highcutEnabled);
    highcutFreq = { apvts, ParamIDs::highcutFreq };
    lowcutEnabled = apvts.getRawParameterValue (ParamIDs::lowcutEnabled);
    lowcutFreq = { apvts, ParamIDs::lowcutFreq };
}
