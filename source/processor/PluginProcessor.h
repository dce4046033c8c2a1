#pragma once

#include "dsp/EqChain.h"
#include "dsp/RealtimeAttributes.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/ToneFilter.h"
#include "processor/BandIndex.h"
#include "processor/ParameterRefs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class MIRVELAudioProcessor : public juce::AudioProcessor
{
public:
    MIRVELAudioProcessor();
    ~MIRVELAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) MIRVEL_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void applyToneFilter (juce::AudioBuffer<float>& buffer) MIRVEL_NONBLOCKING;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> signalPresent { false };

private:
    EqChain eqChain;

public:
    SpectrumAnalyser inputAnalyser;
    SpectrumAnalyser outputAnalyser;

private:
    std::unique_ptr<ToneFilter> toneFilter;

public:
    std::atomic<int> focusedBand { BandIndex::none };
    std::atomic<bool> isPrepared { false };
    // The rate of the last prepareToPlay, for the editor: JUCE's getSampleRate()
    // is a plain field that the host's thread writes. 0 until the first prepare.
    std::atomic<double> preparedSampleRate { 0.0 };
    std::array<std::atomic<float>, BandIndex::count> bandQ {};
    std::atomic<bool> band1IsShelf { false };
    std::atomic<bool> band6IsShelf { false };
    std::atomic<float> band1RememberedQ { 0.707f };
    std::atomic<float> band6RememberedQ { 0.707f };

private:
    // The audio thread owns the chain; only the tests look into it, between blocks.
    friend struct ProcessorTestAccess;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The parameters whose values one block reads once, in this order.
    struct ParameterSnapshot
    {
        float band1Freq, band1Gain, band6Freq, band6Gain;
        float qGlobal, gainGlobal, freqGlobal;
        float lowcutEnabled, highcutEnabled;
    };

    // Audio thread: folds the parameters, the Q store, the shelf switches and
    // the focus into the equaliser's settings block.
    void updateDspParameters() MIRVEL_NONBLOCKING;
    ParameterSnapshot readParameterSnapshot() const noexcept MIRVEL_NONBLOCKING;
    // Clears the shelf switches once the key parameters are back at their defaults.
    void resetShelvesAtDefaults (const ParameterSnapshot& snapshot) noexcept MIRVEL_NONBLOCKING;
    void pushMonoMix (const juce::AudioBuffer<float>& buffer, SpectrumAnalyser& analyser) MIRVEL_NONBLOCKING;
    void ensureMonoMixCapacity (int numSamples);

    void loadFactoryPreset (int index);
    void setParameterPlainValue (const juce::String& parameterID, float plainValue);
    void requestEditorRepaint();

    // Brings a repaint request from any thread to the active editor on the
    // message thread, and never after the editor has gone.
    struct EditorRepaintRequest : private juce::AsyncUpdater
    {
        explicit EditorRepaintRequest (juce::AudioProcessor& owner)
            : processor (owner)
        {
        }
        ~EditorRepaintRequest() override { cancelPendingUpdate(); }
        void trigger() { triggerAsyncUpdate(); }

    private:
        void handleAsyncUpdate() override;
        juce::AudioProcessor& processor;
    };

    std::atomic<int> currentProgram { 0 };

    ParameterRefs params;
    std::vector<float> monoMix;
    EditorRepaintRequest editorRepaintRequest { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIRVELAudioProcessor)
};
