/*
 * Gives each test a processor of its own, with helpers to set and read parameters, save and
 * restore state and stream silence. GoogleTest builds a new fixture object for every test, so no
 * setting carries over from one to the next.
 */
#pragma once

#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

// A processor plus the small verbs the processor tests speak in.
class ProcessorFixture : public ::testing::Test
{
protected:
    // Returns the value in the parameter's own units, not 0..1; id must name an existing
    // parameter.
    float value (const juce::String& id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body
        // carries on.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restoreState (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    void processBlocks (int numBlocks, int numChannels = 2, int numSamples = 512)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            // Processing works in place, so the buffer is silenced again before each block.
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    MIRVELAudioProcessor processor;
};
