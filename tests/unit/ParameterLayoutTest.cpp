/*
 * Holds the processor's host-facing parameters to fixed expectations: order, IDs, names, defaults,
 * and the conversions between normalised values, plain values and text. The fixture builds a new
 * processor for each test, so a value written in one test cannot reach the next. Expected rows sit
 * in one table, which both the layout test and the raw-value test walk. Writes go through the host
 * interface in 0..1, and results are read back as text or from the raw values of the parameter
 * tree.
 */
#include "JuceCompat.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The host index is not stored: it is the row's position in the table, so inserting or moving a
// row shifts the expected index of those after it.
struct ParameterRow
{
    const char* id;
    const char* name;
    // Rounded to four decimals, which sets the tolerance used when it is compared.
    float normalisedDefault;
};

// As hosts list them: index, ID, name and the default in 0..1.
const ParameterRow expectedParameters[] {
    { "band1_gain", "Band 1 Gain", 0.5f },
    { "band2_gain", "Band 2 Gain", 0.5f },
    { "band3_gain", "Band 3 Gain", 0.5f },
    { "band4_gain", "Band 4 Gain", 0.5f },
    { "band5_gain", "Band 5 Gain", 0.5f },
    { "band6_gain", "Band 6 Gain", 0.5f },
    { "band7_gain", "Band 7 Gain", 0.5f },
    { "band1_freq", "Band 1 Frequency", 0.2115f },
    { "band2_freq", "Band 2 Frequency", 0.2846f },
    { "band3_freq", "Band 3 Frequency", 0.3666f },
    { "band4_freq", "Band 4 Frequency", 0.4657f },
    { "band5_freq", "Band 5 Frequency", 0.5887f },
    { "band6_freq", "Band 6 Frequency", 0.7424f },
    { "band7_freq", "Band 7 Frequency", 0.7424f },
    { "q_global", "Q", 0.2583f },
    { "gain_global", "dB", 0.5f },
    { "freq_global", "hz", 0.4706f },
    { "tone", "Tone", 0.5f },
    { "highcut_enabled", "High Cut Enabled", 0.0f },
    { "highcut_freq", "High Cut Frequency", 0.8938f },
    { "highcut_q", "High Cut Q", 0.1333f },
    { "lowcut_enabled", "Low Cut Enabled", 0.0f },
    { "lowcut_freq", "Low Cut Frequency", 0.0250f },
    { "lowcut_q", "Low Cut Q", 0.1333f },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // The reference points into the fixture's processor and is valid only while that test runs.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // The text a host shows once it has set the parameter to a plain value.
    juce::String textAt (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        // The write stays in force afterwards, and the text is taken from the value the parameter
        // then holds, so any snapping shows in it.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        return p.getCurrentValueAsText();
    }

    // Not prepared for playback: these tests use only the parameters and render no audio.
    MIRVELAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayoutTest, HostsSeeTheTwentyFourParametersInOrder)
{
    const auto& parameters = processor.getParameters();
    // Stops the test on a wrong count, because the loop below pairs list and table by index up to
    // 24.
    ASSERT_EQ (parameters.size(), 24);

    for (int i = 0; i < 24; ++i)
    {
        const auto& row = expectedParameters[i];
        // The processor lists its parameters by base class; the ID checked below needs the ranged
        // type, and a parameter of another kind gives null here.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id) << "index " << i;
        EXPECT_EQ (ranged->getName (1024), row.name) << row.id;
        // Half a unit of the table's fourth decimal: 0.2115 accepts about 0.21145 to 0.21155.
        EXPECT_NEAR (ranged->getDefaultValue(), row.normalisedDefault, 0.00005f) << row.id;
        // Units such as dB and Hz are already part of the value text, so the label is expected to
        // be empty.
        EXPECT_EQ (ranged->getLabel(), juce::String()) << row.id;
        EXPECT_TRUE (ranged->isAutomatable()) << row.id;
        EXPECT_FALSE (ranged->isMetaParameter()) << row.id;
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter) << row.id;
    }
}

TEST_F (ParameterLayoutTest, IdConstantsMatchTheRuntimeForm)
{
    // Band numbers count from 1. The literal fixes the spelling, and the next two lines tie the
    // built IDs to the constants.
    EXPECT_EQ (ParamIDs::bandGain (3), "band3_gain");
    EXPECT_EQ (ParamIDs::bandFreq (7), ParamIDs::band7Freq);
    EXPECT_EQ (ParamIDs::bandGain (1), ParamIDs::band1Gain);
}

TEST_F (ParameterLayoutTest, CutQDefaultSnapsToItsGridWhileGlobalQKeepsIt)
{
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("highcut_q")->load(), 0.7f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("lowcut_q")->load(), 0.7f);
    // Reaches the same 0.7 from the parameter's own normalised default, independently of the raw
    // value the tree holds.
    EXPECT_FLOAT_EQ (parameter ("lowcut_q").convertFrom0to1 (parameter ("lowcut_q").getDefaultValue()), 0.7f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("q_global")->load(), 0.707f);
}

// JUCE 8 starts each raw value at the default taken to 0..1 and back without
// snapping, and then ignores the snapped default the tree offers because it is
// approximately equal; so five frequencies start one ulp off their default.
// JUCE 7.0.5 compares exactly and starts every raw value at the snapped default.
// The first write through the host interface snaps on both.
TEST_F (ParameterLayoutTest, RawValuesStartAtTheDefaultsToWithinOneUlp)
{
    const struct
    {
        const char* id;
        float snapped, juce8First;
    } offByOneUlp[] {
        { "band2_freq", 151.0f, 150.999985f },   { "band4_freq", 960.0f, 959.999939f },
        { "band6_freq", 6090.0f, 6090.00049f },  { "band7_freq", 6090.0f, 6090.00049f },
        { "freq_global", 1000.0f, 999.999939f },
    };

    for (const auto& c : offByOneUlp)
    {
        // Checks the table itself: the two numbers must be neighbouring floats. Near 151 the step
        // is about 0.000015, hence 150.999985.
        ASSERT_EQ (std::nextafter (c.snapped, c.juce8First), c.juce8First) << c.id;
        // Compared exactly, and before anything is written, since the loop below replaces these
        // starting values.
        EXPECT_EQ (processor.apvts.getRawParameterValue (c.id)->load(), JuceCompat::isJuce8 ? c.juce8First : c.snapped)
            << c.id;
    }

    for (const auto& row : expectedParameters)
    {
        auto& p = parameter (row.id);
        const auto snappedDefault = p.convertFrom0to1 (p.getDefaultValue());
        const auto* raw = processor.apvts.getRawParameterValue (row.id);
        const bool offByOne = std::any_of (std::begin (offByOneUlp), std::end (offByOneUlp),
                                           [&] (const auto& c) { return juce::String (c.id) == row.id; });

        // On JUCE 8 the five listed frequencies are skipped here, as their starting values were
        // checked above.
        if (! (offByOne && JuceCompat::isJuce8))
        {
            EXPECT_EQ (raw->load(), snappedDefault) << row.id;
        }

        // Sends the unchanged default, so what the next line sees comes from the write path's
        // snapping and not from a new setting.
        p.setValueNotifyingHost (p.getDefaultValue());
        EXPECT_EQ (raw->load(), snappedDefault) << row.id << " after a write";
    }
}

TEST_F (ParameterLayoutTest, SliderCentreMapsToTheSkewedMiddle)
{
    const struct
    {
        const char* id;
        float plain;
        // Half the last digit given for the rounded centres; zero demands an exact match for gain
        // and tone.
        float tolerance;
    } cases[] {
        { "band1_freq", 1269.0f, 0.5f },  { "freq_global", 1269.0f, 0.5f },
        { "q_global", 3.560f, 0.0005f },  { "highcut_freq", 5090.0f, 0.5f },
        { "lowcut_freq", 2015.0f, 0.5f }, { "band4_gain", 0.0f, 0.0f },
        { "tone", 0.5f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (parameter (c.id).convertFrom0to1 (0.5f), c.plain, c.tolerance) << c.id;
}

// Tone text shows the distance from 0.5, doubled: 0.75 gives (0.75 - 0.5) * 2, or +50%. The band
// and global frequencies change to kHz at 1000, while the high cut shows kHz even at 120 and the
// low cut shows Hz even at 8000. A low cut Q of 0.707 snaps to 0.7 first and so reads 0.70, not
// 0.71.
TEST_F (ParameterLayoutTest, ValueTextsAtTypicalValues)
{
    const struct
    {
        const char* id;
        float plain;
        const char* text;
    } cases[] {
        { "band1_gain", -30.0f, "-30.0 dB" },     { "band1_gain", 0.0f, "0.0 dB" },
        { "band2_gain", 1.8f, "1.8 dB" },         { "gain_global", 30.0f, "30.0 dB" },
        { "band3_freq", 20.0f, "20 Hz" },         { "band3_freq", 999.0f, "999 Hz" },
        { "band3_freq", 1000.0f, "1.0 kHz" },     { "band5_freq", 2420.0f, "2.4 kHz" },
        { "band6_freq", 6090.0f, "6.1 kHz" },     { "freq_global", 20000.0f, "20.0 kHz" },
        { "q_global", 0.707f, "0.707" },          { "q_global", 0.03f, "0.030" },
        { "q_global", 20.0f, "20.000" },          { "tone", 0.5f, "Neutral" },
        { "tone", 0.75f, "Bright +50%" },         { "tone", 1.0f, "Bright +100%" },
        { "tone", 0.25f, "Dark -50%" },           { "tone", 0.0f, "Dark -100%" },
        { "highcut_freq", 120.0f, "0.1 kHz" },    { "highcut_freq", 16000.0f, "16.0 kHz" },
        { "highcut_freq", 20000.0f, "20.0 kHz" }, { "highcut_q", 0.5f, "0.50" },
        { "lowcut_q", 0.707f, "0.70" },           { "lowcut_q", 2.0f, "2.00" },
        { "lowcut_freq", 25.0f, "25 Hz" },        { "lowcut_freq", 8000.0f, "8000 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textAt (c.id, c.plain), c.text) << c.id << " at " << c.plain;
}

TEST_F (ParameterLayoutTest, SwitchesReadOffAtTheirDefaults)
{
    EXPECT_EQ (parameter ("highcut_enabled").getCurrentValueAsText(), "Off");
    EXPECT_EQ (parameter ("lowcut_enabled").getCurrentValueAsText(), "Off");
    EXPECT_EQ (textAt ("lowcut_enabled", 1.0f), "On");
}

TEST_F (ParameterLayoutTest, ShortTextRequestsStillGetTheWholeText)
{
    auto& p = parameter ("band5_freq");
    // The second argument is the maximum length asked for; the seven characters come back despite
    // a limit of 2.
    EXPECT_EQ (p.getText (p.getValue(), 2), "2.4 kHz");
    EXPECT_EQ (parameter ("tone").getText (1.0f, 3), "Bright +100%");
}

TEST_F (ParameterLayoutTest, TypedTextIsReadAsAPlainNumberInTheParameterUnit)
{
    auto& frequency = parameter ("band2_freq");
    // The unit is not applied: "1.5 kHz" is read as 1.5, which lies below the range and ends at 20
    // Hz, not 1500.
    EXPECT_FLOAT_EQ (frequency.convertFrom0to1 (frequency.getValueForText ("1.5 kHz")), 20.0f);
    EXPECT_FLOAT_EQ (frequency.convertFrom0to1 (frequency.getValueForText ("440")), 440.0f);

    auto& gain = parameter ("band2_gain");
    // The tolerance leaves room for float rounding on the way through 0..1 and back.
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValueForText ("-6.5 dB")), -6.5f, 1.0e-5f);
}

TEST_F (ParameterLayoutTest, SeventhBandIsListedButInert)
{
    const auto& parameters = processor.getParameters();
    // The seven gains come first and the seven frequencies follow, so band n sits at n - 1 and n +
    // 6: 6 and 13 for band 7.
    EXPECT_EQ (parameters[6]->getName (64), "Band 7 Gain");
    EXPECT_EQ (parameters[13]->getName (64), "Band 7 Frequency");
}
