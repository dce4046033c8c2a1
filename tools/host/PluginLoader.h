#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Finds and instantiates a VST3 bundle from disk the way a DAW does: through
// JUCE's plug-in format manager, seeing only what the VST3 interface exposes.
class PluginLoader
{
public:
    struct LoadedPlugin
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
    };

    PluginLoader();

    // Loads the first plug-in class found in the bundle; on failure `instance`
    // is empty and `error` says why.
    LoadedPlugin load (const juce::File& bundle, double sampleRate, int blockSize);

private:
    juce::AudioPluginFormatManager formatManager;

    JUCE_DECLARE_NON_COPYABLE (PluginLoader)
};

// Hosts see a VST3 plug-in's parameters by index and title only, so look-ups go by title.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

// Resolves a path given on the command line, relative or absolute, with any ".." parts removed.
juce::File resolvePath (const juce::String& path);
