#include "editor/PluginEditor.h"

MIRVELAudioProcessorEditor::MIRVELAudioProcessorEditor (MIRVELAudioProcessor& p)
    : AudioProcessorEditor (p), audioProcessor (p)
{
    setSize (694, 606);
    setResizable (false, false);
}

MIRVELAudioProcessorEditor::~MIRVELAudioProcessorEditor() = default;

void MIRVELAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff0ebe5));
}

void MIRVELAudioProcessorEditor::resized() {}
