#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MIRVELAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MIRVELAudioProcessorEditor (MIRVELAudioProcessor& processorToEdit);
    ~MIRVELAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    MIRVELAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIRVELAudioProcessorEditor)
};
