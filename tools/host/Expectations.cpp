/*
 * Turns a line-based text file into an Expectations value. The loader skips blank lines and those
 * starting with "#", splits the others at the first colon into a key and at "|" into trimmed
 * fields, and hands these to parseLine, which checks and stores them. The first line that cannot
 * be read ends the load with an error, and the partly filled value is dropped. No key is required:
 * what the file leaves out keeps the defaults of the struct.
 */
#include "Expectations.h"

#include <limits>

namespace
{
std::optional<juce::AudioChannelSet> channelSetFromName (const juce::String& name)
{
    if (name == "disabled")
        return juce::AudioChannelSet::disabled();
    if (name == "mono")
        return juce::AudioChannelSet::mono();
    if (name == "stereo")
        return juce::AudioChannelSet::stereo();
    if (name == "5.1")
        return juce::AudioChannelSet::create5point1();
    if (name == "7.1")
        return juce::AudioChannelSet::create7point1();

    return std::nullopt;
}

// An empty result means unreadable text, which is different from a result holding false. parseLine
// tests for presence first, so "midi-input: no" is accepted and stores false.
std::optional<bool> yesNo (const juce::String& text)
{
    if (text == "yes")
        return true;
    if (text == "no")
        return false;

    return std::nullopt;
}

// Looks only at which characters occur, so "nan" does not count as a number here and has a branch
// of its own in parseLine.
bool isNumber (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE"); }

// Applies one "key: fields" line; returns an error text, empty when the line is fine.
juce::String parseLine (Expectations& e, const juce::String& key, const juce::StringArray& f)
{
    // A wrong field count matches no branch and so ends in the error at the bottom. "text: Gain |
    // 0.5 | -6 dB" gives three fields and is stored with the value 0.5. List keys may repeat and
    // add up, while for single values the last line wins. A nan-parameter line with two fields
    // leaves switchedOn empty, because StringArray returns an empty string for an index past its
    // end.
    auto needs = [&] (int count) { return f.size() == count; };

    if (key == "name" && needs (1))
        e.name = f[0];
    else if (key == "manufacturer" && needs (1))
        e.manufacturer = f[0];
    else if (key == "version" && needs (1))
        e.version = f[0];
    else if (key == "category" && needs (1))
        e.categories.add (f[0]);
    else if (key == "midi-input" && needs (1) && yesNo (f[0]))
        e.acceptsMidi = *yesNo (f[0]);
    else if (key == "midi-output" && needs (1) && yesNo (f[0]))
        e.producesMidi = *yesNo (f[0]);
    else if (key == "parameter" && needs (1))
        e.parameters.add (f[0]);
    else if (key == "text" && needs (3) && f[1] == "default")
        e.texts.push_back ({ f[0], std::nullopt, f[2] });
    else if (key == "text" && needs (3) && isNumber (f[1]))
        e.texts.push_back ({ f[0], f[1].getFloatValue(), f[2] });
    else if (key == "text" && needs (3) && f[1] == "nan")
        e.texts.push_back ({ f[0], std::numeric_limits<float>::quiet_NaN(), f[2] });
    else if (key == "overflow-burst" && needs (2) && f[0].containsOnly ("0123456789") && isNumber (f[1]))
    {
        e.burstLength = f[0].getIntValue();
        e.burstValue = f[1].getFloatValue();
    }
    else if (key == "nan-parameter" && (needs (2) || needs (3)) && isNumber (f[1]))
        e.nanParameters.push_back ({ f[0], f[1].getFloatValue(), f[2] });
    else if (key == "layout" && needs (3) && channelSetFromName (f[0]) && channelSetFromName (f[1])
             && (f[2] == "accepted" || f[2] == "refused"))
        e.layouts.push_back (
            { f[0], f[1], *channelSetFromName (f[0]), *channelSetFromName (f[1]), f[2] == "accepted" });
    else if (key == "output-gain" && needs (2) && isNumber (f[0]) && isNumber (f[1]))
    {
        e.outputGain = f[0].getDoubleValue();
        e.outputGainTolerance = f[1].getDoubleValue();
    }
    else if (key == "program" && needs (1))
        e.programs.add (f[0]);
    else if (key == "program-text" && needs (3) && f[0].containsOnly ("0123456789"))
        e.programTexts.push_back ({ f[0].getIntValue(), f[1], f[2] });
    else if (key == "state-parameter" && needs (2) && isNumber (f[1]))
    {
        e.stateParameter = f[0];
        e.stateValue = f[1].getFloatValue();
    }
    else if (key == "automate" && needs (1))
        e.automatedParameter = f[0];
    else if (key == "editor-size" && needs (2) && f[0].containsOnly ("0123456789") && f[1].containsOnly ("0123456789"))
    {
        e.editorWidth = f[0].getIntValue();
        e.editorHeight = f[1].getIntValue();
    }
    else
        return "cannot read \"" + key + ": " + f.joinIntoString (" | ") + "\"";

    return {};
}
} // namespace

std::optional<Expectations> Expectations::load (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no expectations file at " + file.getFullPathName();
        return std::nullopt;
    }

    Expectations e;
    juce::StringArray lines;
    file.readLines (lines);

    for (int i = 0; i < lines.size(); ++i)
    {
        auto line = lines[i].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        juce::StringArray fields;

        // Splitting at the first colon alone lets a value contain more of them: "text: Ratio |
        // default | 4:1" keeps "4:1" whole. The empty last argument means that quotation marks do
        // not group anything. A line such as "name:" gives no fields at all and is refused.
        for (auto& field : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (":", false, false), "|", {}))
            fields.add (field.trim());

        auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        auto problem = line.containsChar (':') ? parseLine (e, key, fields) : juce::String ("expected \"key: value\"");

        if (problem.isNotEmpty())
        {
            // The index counts from 0, while text editors number lines from 1.
            error = file.getFullPathName() + ":" + juce::String (i + 1) + ": " + problem;
            return std::nullopt;
        }
    }

    return e;
}

juce::File Expectations::getDefaultFile() { return juce::File (HOST_DEFAULT_EXPECTATIONS_FILE); }
