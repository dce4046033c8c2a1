#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

void setPlain (MIRVELAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::AudioBuffer<float> render (MIRVELAudioProcessor& processor, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }

    return output;
}

// Where the first non-finite sample is, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (c, i)))
                return i;

    return -1;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// The settings hostile input meets: each one's filters hold the input longest
// where it overflows first.
struct Setting
{
    const char* name;
    int numChannels;
    void (*apply) (MIRVELAudioProcessor&);
    bool flat = false; // every filter passes the input unchanged: only the trim overflows
};

const Setting settings[] {
    { "default", 2, [] (MIRVELAudioProcessor&) {}, true },
    { "low cut 72 dB/oct", 2,
      [] (MIRVELAudioProcessor& p)
      {
          setPlain (p, ParamIDs::lowcutEnabled, 1.0f);
          p.bandQ[0].store (20.0f);
      } },
    { "high cut 72 dB/oct", 2,
      [] (MIRVELAudioProcessor& p)
      {
          setPlain (p, ParamIDs::highcutEnabled, 1.0f);
          p.bandQ[7].store (20.0f);
      } },
    { "tone dark", 2, [] (MIRVELAudioProcessor& p) { setPlain (p, ParamIDs::tone, 0.0f); } },
    { "tone bright", 2, [] (MIRVELAudioProcessor& p) { setPlain (p, ParamIDs::tone, 1.0f); } },
    { "band 3 at +18 dB", 2, [] (MIRVELAudioProcessor& p) { setPlain (p, ParamIDs::band3Gain, 18.0f); } },
    { "mono", 1, [] (MIRVELAudioProcessor&) {}, true },
};
} // namespace

// Whatever a host feeds in, the output stays finite, and once the input is
// ordinary again every filter follows it as if the bad samples had been silence.
TEST (HostileInput, OverflowingOrNonFiniteSamplesNeverReachTheOutputAndTheFiltersRecover)
{
    const struct
    {
        const char* name;
        float value;
        int count;
        bool alternating, bothChannels;
    } inputs[] {
        { "NaN", notANumber, 100, false, true },
        { "+inf", inf, 100, false, true },
        { "-inf", -inf, 3, false, false },
        { "burst of +-3e38", 3.0e38f, 100, true, true },
        { "FLT_MAX alone", FLT_MAX, 1, false, false },
    };

    // Three seconds: the 25 Hz low cut rings longest after a burst near float's limit.
    const int numSamples = 3 * static_cast<int> (rate);
    const int badStart = 2 * blockSize + 100;
    const int compareFrom = numSamples - static_cast<int> (rate) / 2;

    for (const auto& setting : settings)
    {
        const auto signal = noise (setting.numChannels, numSamples, 17, 0.25f);

        for (const auto& bad : inputs)
        {
            SCOPED_TRACE (std::string (bad.name) + " with " + setting.name);

            auto hostile = signal;
            auto cleaned = signal;

            for (int c = 0; c < (bad.bothChannels ? setting.numChannels : 1); ++c)
                for (int i = 0; i < bad.count; ++i)
                {
                    hostile.setSample (c, badStart + i, bad.alternating && i % 2 == 1 ? -bad.value : bad.value);
                    cleaned.setSample (c, badStart + i, 0.0f);
                }

            MIRVELAudioProcessor processor, reference;

            for (auto* p : { &processor, &reference })
            {
                p->prepareToPlay (rate, blockSize);
                setting.apply (*p);
            }

            const auto output = render (processor, hostile);
            const auto expected = render (reference, cleaned);

            ASSERT_EQ (firstNonFinite (output), -1);

            // Non-finite samples are read as silence, and with flat filters a
            // trimmed sample beyond float's range is written as silence: nothing
            // else differs.
            if (! std::isfinite (bad.value) || setting.flat)
            {
                EXPECT_TRUE (bitIdentical (output, expected));
                continue;
            }

            for (int c = 0; c < setting.numChannels; ++c)
                for (int i = compareFrom; i < numSamples; ++i)
                    ASSERT_NEAR (output.getSample (c, i), expected.getSample (c, i), 1.0e-5f)
                        << "channel " << c << ", sample " << i;
        }
    }
}

// A host's NaN or out-of-range normalised value, as JUCE's VST3 wrapper hands it
// to the parameter: NaN leaves the last finite value in force (the default
// before any), anything beyond 0..1 counts as the nearer end. The audio and the
// value text both follow that rule.
TEST (HostileInput, WildParameterValuesActAsTheirLastFiniteOrNearestLegalValue)
{
    const struct
    {
        const char* id;
        std::optional<float> earlier; // a finite value sent before, normalised
        float wild;
        std::optional<float> inForce; // normalised; empty: the value before the wild one
        int focus = -1;
        bool cutsOn = false;
    } cases[] {
        { "band3_gain", 0.6f, notANumber, {} },
        { "band3_gain", {}, notANumber, {} },
        { "band3_gain", 0.6f, inf, 1.0f },
        { "band3_gain", 0.6f, -inf, 0.0f },
        { "band3_gain", 0.6f, 1.5f, 1.0f },
        { "band3_freq", 0.3f, notANumber, {} },
        { "band3_freq", 0.3f, -0.5f, 0.0f },
        { "highcut_freq", 0.7f, notANumber, {}, -1, true },
        { "highcut_freq", 0.7f, inf, 1.0f, -1, true },
        { "lowcut_freq", 0.2f, notANumber, {}, -1, true },
        { "lowcut_freq", {}, notANumber, {}, -1, true },
        { "lowcut_freq", 0.2f, -inf, 0.0f, -1, true },
        { "gain_global", 0.8f, notANumber, {}, 3 },
        { "freq_global", 0.4f, notANumber, {}, 3 },
        { "freq_global", 0.4f, notANumber, {}, 0, true },
        { "q_global", 0.5f, notANumber, {}, 3 },
        { "q_global", 0.5f, 2.0f, 1.0f, 3 },
        { "tone", 0.9f, notANumber, {} },
        { "tone", 0.9f, -inf, 0.0f },
        { "band7_gain", 0.9f, notANumber, {} },
    };

    const auto signal = noise (2, 24 * blockSize, 23, 0.25f);
    juce::AudioBuffer<float> before (2, 4 * blockSize);
    before.clear();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " set to " + std::to_string (c.wild)
                      + (c.earlier ? " after " + std::to_string (*c.earlier) : " first"));

        MIRVELAudioProcessor processor, reference;

        for (auto* p : { &processor, &reference })
        {
            p->prepareToPlay (rate, blockSize);
            p->focusedBand.store (c.focus);

            // Band 3 boosted whether in focus or not, so that its frequency and Q count.
            setPlain (*p, ParamIDs::band3Gain, 6.0f);
            setPlain (*p, ParamIDs::gainGlobal, 6.0f);

            if (c.cutsOn)
            {
                setPlain (*p, ParamIDs::lowcutEnabled, 1.0f);
                setPlain (*p, ParamIDs::highcutEnabled, 1.0f);
            }

            if (c.earlier)
                p->apvts.getParameter (c.id)->setValueNotifyingHost (*c.earlier);

            render (*p, before);
        }

        auto& wild = *processor.apvts.getParameter (c.id);
        auto& legal = *reference.apvts.getParameter (c.id);
        const auto textBefore = wild.getCurrentValueAsText();

        wild.setValueNotifyingHost (c.wild);
        if (c.inForce)
            legal.setValueNotifyingHost (*c.inForce);

        EXPECT_EQ (wild.getCurrentValueAsText(), legal.getCurrentValueAsText());
        EXPECT_EQ (wild.getText (c.wild, 1024), legal.getCurrentValueAsText());

        if (! c.inForce)
        {
            EXPECT_EQ (wild.getCurrentValueAsText(), textBefore);
        }

        const auto output = render (processor, signal);
        ASSERT_EQ (firstNonFinite (output), -1);
        EXPECT_TRUE (bitIdentical (output, render (reference, signal)));
    }
}
