/*
 * Pushes a buffer through a processor block by block and reduces audio to figures: RMS and peak
 * per channel, a count of non-finite samples and a printable decibel text.
 */
#include "OfflineRender.h"

#include <cmath>

void renderInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        auto numSamples = juce::jmin (blockSize, audio.getNumSamples() - start);
        // A view onto the caller's channels, not a copy, so processBlock overwrites the audio in
        // place; 1200 samples in blocks of 512 give 512, 512 and 176.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, numSamples);
        processor.processBlock (block, midi);
        // Events the processor emitted must not come back as input to the next block.
        midi.clear();
    }
}

std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
{
    std::vector<ChannelLevels> levels;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        levels.push_back ({ audio.getRMSLevel (channel, startSample, numSamples),
                            audio.getMagnitude (channel, startSample, numSamples) });

    return levels;
}

bool allSamplesFinite (const juce::AudioBuffer<float>& audio) { return countNonFiniteSamples (audio) == 0; }

int countNonFiniteSamples (const juce::AudioBuffer<float>& audio)
{
    int count = 0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            count += std::isfinite (audio.getSample (channel, i)) ? 0 : 1;

    return count;
}

juce::String formatDecibels (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 1) : juce::String ("-inf");
}
