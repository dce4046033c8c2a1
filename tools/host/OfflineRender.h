#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Runs a whole buffer through a prepared processor in place, in blocks of at
// most `blockSize` samples, as a host's audio callback would.
void renderInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

struct ChannelLevels
{
    float rms = 0.0f, peak = 0.0f;
};

std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& audio, int startSample, int numSamples);

bool allSamplesFinite (const juce::AudioBuffer<float>& audio);
int countNonFiniteSamples (const juce::AudioBuffer<float>& audio); // over all channels

// A level in dBFS with one decimal, "-inf" for silence.
juce::String formatDecibels (float gain);
