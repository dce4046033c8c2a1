#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The raw values behind the parameters that the audio path reads, looked up
// by ID once so that no block ever searches the parameter tree.
struct ParameterRefs
{
    explicit ParameterRefs (juce::AudioProcessorValueTreeState& apvts);

    std::atomic<float>* bandGain[7] {}; // bands 1..7 at index 0..6
    std::atomic<float>* bandFreq[7] {};
    std::atomic<float>* qGlobal = nullptr;
    std::atomic<float>* gainGlobal = nullptr;
    std::atomic<float>* freqGlobal = nullptr;
    std::atomic<float>* tone = nullptr;
    std::atomic<float>* highcutEnabled = nullptr;
    std::atomic<float>* highcutFreq = nullptr;
    std::atomic<float>* lowcutEnabled = nullptr;
    std::atomic<float>* lowcutFreq = nullptr;
};
