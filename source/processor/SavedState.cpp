#include "processor/PluginProcessor.h"

#include <cmath>
#include <optional>

namespace
{
const juce::Identifier band1IsShelfAttribute { "band1IsShelf" };
const juce::Identifier band6IsShelfAttribute { "band6IsShelf" };
const juce::Identifier band1RememberedQAttribute { "band1RememberedQ" };
const juce::Identifier band6RememberedQAttribute { "band6RememberedQ" };

juce::Identifier bandQAttribute (int index) { return "bandQ" + juce::String (index); }

// A number the block carries, or nothing when it is missing or not finite.
std::optional<float> readNumber (const juce::XmlElement& xml, const juce::Identifier& name)
{
    if (! xml.hasAttribute (name.toString()))
        return std::nullopt;

    const auto value = static_cast<float> (xml.getDoubleAttribute (name));
    return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
}

// A parameter value that is not a finite number would pass the range clamp
// unharmed; such entries are dropped, so the parameter keeps what it had.
void dropNonFiniteParameterValues (juce::ValueTree& state)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto value = state.getChild (i).getProperty ("value");

        if (! value.isVoid() && ! std::isfinite (static_cast<double> (value)))
            state.removeChild (i, nullptr);
    }
}
} // namespace

void MIRVELAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    std::unique_ptr<juce::XmlElement> xml (state.createXml());

    xml->setAttribute (band1IsShelfAttribute, band1IsShelf.load() ? 1 : 0);
    xml->setAttribute (band6IsShelfAttribute, band6IsShelf.load() ? 1 : 0);

    for (int i = 0; i < BandIndex::count; ++i)
        xml->setAttribute (bandQAttribute (i), static_cast<double> (bandQ[static_cast<size_t> (i)].load()));

    xml->setAttribute (band1RememberedQAttribute, static_cast<double> (band1RememberedQ.load()));
    xml->setAttribute (band6RememberedQAttribute, static_cast<double> (band6RememberedQ.load()));

    copyXmlToBinary (*xml, destData);
}

void MIRVELAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (! state.isValid())
        return;

    dropNonFiniteParameterValues (state);
    apvts.replaceState (state);

    band1IsShelf.store (xml->getBoolAttribute (band1IsShelfAttribute, false));
    band6IsShelf.store (xml->getBoolAttribute (band6IsShelfAttribute, false));

    for (int i = 0; i < BandIndex::count; ++i)
        if (const auto value = readNumber (*xml, bandQAttribute (i)))
            bandQ[static_cast<size_t> (i)].store (*value);

    band1RememberedQ.store (readNumber (*xml, band1RememberedQAttribute).value_or (0.707f));
    band6RememberedQ.store (readNumber (*xml, band6RememberedQAttribute).value_or (0.707f));
}
