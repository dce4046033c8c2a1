#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

// What one particular plug-in should show a host, read from a small text file so
// that the host's code stays generic. The line format is described in
// mirvel-expectations.txt.
struct Expectations
{
    struct TextCase
    {
        juce::String parameter;
        std::optional<float> normalisedValue; // empty: the value of a new instance; may be NaN
        juce::String text;
    };

    struct LayoutCase
    {
        juce::String inputName, outputName;
        juce::AudioChannelSet input, output;
        bool accepted = false;
    };

    struct ProgramCase
    {
        int program = 0;
        juce::String parameter, text;
    };

    juce::String name, manufacturer, version;
    juce::StringArray categories;
    bool acceptsMidi = false, producesMidi = false;
    juce::StringArray parameters;
    std::vector<TextCase> texts;
    std::vector<LayoutCase> layouts;
    double outputGain = 1.0, outputGainTolerance = 0.01;
    juce::StringArray programs;
    std::vector<ProgramCase> programTexts;
    juce::String stateParameter;
    float stateValue = 0.5f;
    int burstLength = 0; // samples of +-burstValue early in a render at the defaults
    float burstValue = 0.0f;
    struct NanCase
    {
        juce::String parameter;
        float valueBefore = 0.5f; // normalised, set before both renders
        juce::String switchedOn;  // a switch turned on for both renders, or empty
    };

    std::vector<NanCase> nanParameters; // each set to NaN for a render
    juce::String automatedParameter;
    int editorWidth = 0, editorHeight = 0;

    // Reads a file; on failure returns nothing and sets `error` to the file and line at fault.
    static std::optional<Expectations> load (const juce::File& file, juce::String& error);

    // The file next to the sources, unless --expect names another.
    static juce::File getDefaultFile();
};
