#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

struct ParameterSetting
{
    juce::String name;  // the parameter's title, as hosts show it
    float value = 0.0f; // normalised, 0..1
};

// `mirvel_host run`: plays a WAV file or the synthesised test programme through
// a plug-in and reports the levels going in and coming out.

struct AudioRunOptions
{
    juce::File input;                       // empty: the test programme
    juce::File output;                      // empty: write nothing
    int program = -1;                       // -1: leave the plug-in's current program alone
    double seconds = 0.0;                   // 0: the whole file, or 6 s of test programme
    std::vector<ParameterSetting> settings; // applied after the program, in order
};

int runAudio (juce::AudioPluginInstance& plugin, const AudioRunOptions& options);
