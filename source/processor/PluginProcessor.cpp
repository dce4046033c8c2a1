/*
 * Builds the processor, answers the host's questions about it and brings repaint requests to the
 * open editor.
 */
#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"

// Members are built in the order the class declares them, and apvts must stay ahead of params,
// which looks up its pointers there.
MIRVELAudioProcessor::MIRVELAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout()),
      params (apvts)
{
    // Covers all eight slots, including the two that serve the cuts.
    for (auto& q : bandQ)
        q.store (0.707f);

    toneFilter = std::make_unique<ToneFilter>();

    // Enough for the usual block sizes even if a host streams before preparing.
    monoMix.resize (4096);
}

MIRVELAudioProcessor::~MIRVELAudioProcessor() = default;

const juce::String MIRVELAudioProcessor::getName() const { return "MIRVEL"; }

double MIRVELAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MIRVELAudioProcessor::acceptsMidi() const { return false; }
bool MIRVELAudioProcessor::producesMidi() const { return false; }
bool MIRVELAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* MIRVELAudioProcessor::createEditor() { return new MIRVELAudioProcessorEditor (*this); }

bool MIRVELAudioProcessor::hasEditor() const { return true; }

bool MIRVELAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // Processing happens in place in one buffer, so both sides need the same channels. Two
    // disabled buses are equal but fail the next test.
    if (in != out)
        return false;

    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void MIRVELAudioProcessor::EditorRepaintRequest::handleAsyncUpdate()
{
    // The editor may have closed since the request, so it is looked up only now.
    if (auto* editor = processor.getActiveEditor())
        editor->repaint();
}

void MIRVELAudioProcessor::requestEditorRepaint()
{
    // Components are touched on the message thread only; from anywhere else the
    // request travels there and finds whichever editor is open by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* editor = getActiveEditor())
            editor->repaint();
    }
    else
    {
        // Requests made before the callback runs merge into a single repaint.
        editorRepaintRequest.trigger();
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new MIRVELAudioProcessor(); }
