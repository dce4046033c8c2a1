#pragma once

#include "CheckReport.h"
#include "Expectations.h"

#include <juce_audio_processors/juce_audio_processors.h>

// `mirvel_host editor`: opens and closes the plug-in's editor in a real window,
// again and again, while one thread streams audio through the plug-in and
// another automates a parameter, as happens in a DAW during playback.
class EditorCycler
{
public:
    EditorCycler (juce::AudioPluginInstance& plugin, const Expectations& expectations, CheckReport& report);

    void run (int numCycles);

    // Opens the editor once and leaves it alone for `seconds` while a 1 kHz sine
    // plays: the state in which to measure what an open, idle editor costs.
    void holdOpen (double seconds);

    // Whether a window can be shown at all (an X display on Linux).
    static bool canShowWindows();

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int openMilliseconds = 400;

private:
    class AudioThread;
    class AutomationThread;

    void runCycle (int cycle, AudioThread& audio, AutomationThread& automation);

    juce::AudioPluginInstance& plugin;
    const Expectations& expected;
    CheckReport& report;
};
