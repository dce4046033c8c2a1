#pragma once

#include "CheckReport.h"
#include "Expectations.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The checks of `mirvel_host check`: everything a host can see of a loaded
// plug-in through its VST3 interface, compared with the expectations.
class PluginChecks
{
public:
    PluginChecks (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description,
                  const Expectations& expectations, CheckReport& report);

    // Runs every group in an order that keeps each one's starting state known:
    // texts and processing see a new instance's defaults.
    void runAll();

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

private:
    void checkIdentity();
    void checkParameterList();
    void checkTexts();
    void checkBusLayouts();
    void checkProcessing();
    void checkHostileInput();
    void checkPrograms();
    void checkState();

    juce::AudioProcessorParameter* parameterOrFail (const juce::String& name, const juce::String& checkName);
    void resyncHostValues();
    std::vector<float> snapshotValues() const;
    juce::String describeDifferences (const std::vector<float>& before) const;

    juce::AudioPluginInstance& plugin;
    const juce::PluginDescription& description;
    const Expectations& expected;
    CheckReport& report;
};
