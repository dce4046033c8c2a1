#include "processor/PluginProcessor.h"
#include "processor/StateBlock.h"

#include <cmath>
#include <optional>

namespace
{
const juce::Identifier band1IsShelfAttribute { "band1IsShelf" };
const juce::Identifier band6IsShelfAttribute { "band6IsShelf" };
const juce::Identifier band1RememberedQAttribute { "band1RememberedQ" };
const juce::Identifier band6RememberedQAttribute { "band6RememberedQ" };

juce::Identifier bandQAttribute (int index) { return "bandQ" + juce::String (index); }

// Every stored Q, slope code and remembered Q comes from "q_global", so a
// legitimate block never holds one outside its range; a value beyond it would
// make an unstable filter.
constexpr float lowestQ = 0.03f;
constexpr float highestQ = 20.0f;

// A stored Q the block carries, or nothing when it is missing or not a number.
std::optional<float> readQ (const juce::XmlElement& xml, const juce::Identifier& name)
{
    if (! xml.hasAttribute (name.toString()))
        return std::nullopt;

    const auto value = xml.getDoubleAttribute (name);

    if (! std::isfinite (value))
        return std::nullopt;

    return juce::jlimit (lowestQ, highestQ, static_cast<float> (value));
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
// The parameter tree resets every parameter that a block does not name to its
// default; naming each missing one with its current value keeps it instead.
void keepParametersTheBlockDoesNotName (juce::ValueTree& state, juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || state.getChildWithProperty ("id", ranged->getParameterID()).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->getParameterID(), nullptr);
        child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        state.appendChild (child, nullptr);
    }
}

// The parameter tree leaves a parameter alone when the restored value equals
// its current one, and a switch a host set to 0.3 already reads as off; so each
// switch is given its exact 0 or 1, which is what hosts then read back.
void settleSwitches (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
            if (const auto exact = toggle->get() ? 1.0f : 0.0f; parameter->getValue() != exact)
                parameter->setValueNotifyingHost (exact);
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
    const auto xml = readStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (! state.isValid())
        return;

    dropNonFiniteParameterValues (state);
    keepParametersTheBlockDoesNotName (state, *this);
    apvts.replaceState (state);
    settleSwitches (*this);

    band1IsShelf.store (xml->getBoolAttribute (band1IsShelfAttribute, false));
    band6IsShelf.store (xml->getBoolAttribute (band6IsShelfAttribute, false));

    for (int i = 0; i < BandIndex::count; ++i)
        if (const auto value = readQ (*xml, bandQAttribute (i)))
            bandQ[static_cast<size_t> (i)].store (*value);

    band1RememberedQ.store (readQ (*xml, band1RememberedQAttribute).value_or (0.707f));
    band6RememberedQ.store (readQ (*xml, band6RememberedQAttribute).value_or (0.707f));
}
