#include "PluginLoader.h"

#include "JuceCompat.h"

PluginLoader::PluginLoader()
{
    // The formats compiled into this host; the bundle is only ever scanned as VST3.
    JuceCompat::addDefaultFormats (formatManager);
}

PluginLoader::LoadedPlugin PluginLoader::load (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin result;

    if (! bundle.exists())
    {
        result.error = "no such file: " + bundle.getFullPathName();
        return result;
    }

    juce::OwnedArray<juce::PluginDescription> types;

    for (auto* format : formatManager.getFormats())
        if (format->getName() == juce::VST3PluginFormat::getFormatName())
            format->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        result.error = "no VST3 plug-in class found in " + bundle.getFullPathName();
        return result;
    }

    result.description = *types.getFirst();
    result.instance = formatManager.createPluginInstance (result.description, sampleRate, blockSize, result.error);

    if (result.instance == nullptr && result.error.isEmpty())
        result.error = "the plug-in could not be instantiated";

    return result;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

juce::File resolvePath (const juce::String& path)
{
    // File keeps ".." parts inside a path, and a VST3 bundle's binary is found from
    // the bundle's own name, so fold them away one part at a time from the root.
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto resolved = file;

    while (resolved.getParentDirectory() != resolved)
        resolved = resolved.getParentDirectory();

    auto rest = file.getFullPathName().substring (resolved.getFullPathName().length());

    for (auto& part : juce::StringArray::fromTokens (rest, juce::File::getSeparatorString(), {}))
        if (part.isNotEmpty())
            resolved = resolved.getChildFile (part);

    return resolved;
}
