#include "processor/GuardedFloatParameter.h"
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
constexpr double lowestQ = 0.03;
constexpr double highestQ = 20.0;

// A stored Q the block carries, or nothing when it is missing or not a finite
// number. Limited in double: a double beyond float's range has no float.
std::optional<float> readQ (const juce::XmlElement& xml, const juce::Identifier& name)
{
    const auto value = readStateNumber (xml.getStringAttribute (name));

    if (! value)
        return std::nullopt;

    return static_cast<float> (juce::jlimit (lowestQ, highestQ, *value));
}

// The parameter tree reads each entry's value with JUCE's number reader, which
// overflows on a long exponent, and narrows it to float. So every value the tree
// will read is read here instead and handed on as a number within its
// parameter's range. An entry whose value is not a finite number is dropped, so
// its parameter keeps what it had; entries naming no parameter are left alone.
void readParameterValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& apvts)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto entry = state.getChild (i);
        const auto* parameter = apvts.getParameter (entry.getProperty ("id").toString());
        const auto& value = entry.getProperty ("value");

        if (parameter == nullptr || value.isVoid())
            continue;

        const auto number = value.isString() ? readStateNumber (value.toString()) : std::nullopt;

        if (! number)
        {
            state.removeChild (i, nullptr);
            continue;
        }

        const auto& range = parameter->getNormalisableRange();
        entry.setProperty ("value",
                           juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), *number),
                           nullptr);
    }
}

// A host may have set a parameter to NaN; the value in force is what is saved.
void saveValuesInForce (juce::ValueTree& state, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto entry : state)
    {
        const auto* parameter =
            dynamic_cast<GuardedFloatParameter*> (apvts.getParameter (entry.getProperty ("id").toString()));
        const auto& value = entry.getProperty ("value");

        if (parameter != nullptr && value.isDouble() && ! std::isfinite (static_cast<double> (value)))
            entry.setProperty ("value", parameter->getLastFiniteValue().load(), nullptr);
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
    saveValuesInForce (state, apvts);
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

    readParameterValues (state, apvts);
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
