/*
 * Fills the table of raw value pointers that the audio path reads in each block.
 */
#include "processor/ParameterRefs.h"

#include "processor/ParamIDs.h"

ParameterRefs::ParameterRefs (juce::AudioProcessorValueTreeState& apvts)
{
    for (int band = 1; band <= 7; ++band)
    {
        // The parameter tree owns the atomics, so it must outlive this object. An ID missing from
        // the layout yields a null pointer, which the block code dereferences unchecked except for
        // tone.
        bandGain[band - 1] = apvts.getRawParameterValue (ParamIDs::bandGain (band));
        bandFreq[band - 1] = apvts.getRawParameterValue (ParamIDs::bandFreq (band));
    }

    qGlobal = apvts.getRawParameterValue (ParamIDs::qGlobal);
    gainGlobal = apvts.getRawParameterValue (ParamIDs::gainGlobal);
    freqGlobal = apvts.getRawParameterValue (ParamIDs::freqGlobal);
    tone = apvts.getRawParameterValue (ParamIDs::tone);
    highcutEnabled = apvts.getRawParameterValue (ParamIDs::highcutEnabled);
    highcutFreq = apvts.getRawParameterValue (ParamIDs::highcutFreq);
    lowcutEnabled = apvts.getRawParameterValue (ParamIDs::lowcutEnabled);
    lowcutFreq = apvts.getRawParameterValue (ParamIDs::lowcutFreq);
}
