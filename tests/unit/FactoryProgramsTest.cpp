/*
 * Loads each of the six factory programs through setCurrentProgram and checks what it leaves in
 * the parameters, the per-band Q values, the shelf flags and the focused band. A table holds the
 * expected end states; the tests compare the fixture's processor with it, or with hand-set values
 * that a program must leave alone. Where order matters, a listener on the parameters notes each
 * write together with the focus at that moment. The last test loads from a second thread with an
 * editor open, so the message loop has to run before the editor can react.
 */
#include "support/OpenEditor.h"
#include "support/ProcessorFixture.h"

#include <thread>

namespace
{
struct ProgramExpectation
{
    int index;
    // Only the listed ids are compared, so a shorter list, as for programs 2 to 4, says nothing
    // about the ids it omits.
    std::vector<std::pair<const char*, float>> parameters;
    // Entry 0 is band 1, while the processor's own bandQ is indexed by the band number. The 4.0 at
    // entry 4 of program 1 is therefore read back from processor.bandQ[5].
    float bandQ[6];
    // -1 stands for no focused band, the state after programs 0 and 5.
    int focusedBand;
    bool band1IsShelf, band6IsShelf;
};

// In programs 1 to 4 the global values repeat those of the focused band and have to be changed
// together with them. Program 1 focuses band 5, so gain_global is -3, freq_global 3100 and
// q_global 4, matching band5_gain, band5_freq and the fifth Q.
const ProgramExpectation programs[] {
    { 0,
      { { "band1_gain", 0 },     { "band2_gain", 0 },     { "band3_gain", 0 },      { "band4_gain", 0 },
        { "band5_gain", 0 },     { "band6_gain", 0 },     { "band1_freq", 60 },     { "band2_freq", 151 },
        { "band3_freq", 381 },   { "band4_freq", 960 },   { "band5_freq", 2420 },   { "band6_freq", 6090 },
        { "lowcut_enabled", 0 }, { "lowcut_freq", 25 },   { "highcut_enabled", 0 }, { "highcut_freq", 16000 },
        { "gain_global", 0 },    { "freq_global", 1000 }, { "q_global", 0.707f },   { "tone", 0.5f } },
      { 0.707f, 0.707f, 0.707f, 0.707f, 0.707f, 0.707f },
      -1,
      false,
      false },
    { 1,
      { { "tone", 0.5f },
        { "lowcut_enabled", 1 },
        { "lowcut_freq", 130 },
        { "highcut_enabled", 0 },
        { "band1_freq", 40 },
        { "band1_gain", 0 },
        { "band2_freq", 77 },
        { "band2_gain", 0 },
        { "band3_freq", 550 },
        { "band3_gain", 1.8f },
        { "band4_freq", 1200 },
        { "band4_gain", 0 },
        { "band5_freq", 3100 },
        { "band5_gain", -3 },
        { "band6_freq", 9000 },
        { "band6_gain", 1.5f },
        { "gain_global", -3 },
        { "freq_global", 3100 },
        { "q_global", 4 } },
      { 0.707f, 0.707f, 1.3f, 1.3f, 4.0f, 3.2f },
      5,
      false,
      true },
    { 2,
      { { "lowcut_enabled", 1 },
        { "lowcut_freq", 130 },
        { "band1_freq", 40 },
        { "band2_freq", 77 },
        { "band3_freq", 425 },
        { "band3_gain", 2 },
        { "band4_freq", 1300 },
        { "band5_freq", 3000 },
        { "band5_gain", -3 },
        { "band6_freq", 7000 },
        { "band6_gain", 3.6f },
        { "gain_global", 3.6f },
        { "freq_global", 7000 },
        { "q_global", 2.9f } },
      { 0.707f, 0.707f, 1.0f, 0.707f, 3.4f, 2.9f },
      6,
      false,
      true },
    { 3,
      { { "lowcut_freq", 55 },
        { "band1_freq", 30 },
        { "band2_freq", 130 },
        { "band3_freq", 260 },
        { "band3_gain", -5 },
        { "band4_freq", 604 },
        { "band4_gain", 2.3f },
        { "band5_freq", 2500 },
        { "band6_freq", 7500 },
        { "band6_gain", 3.5f },
        { "gain_global", 3.5f },
        { "freq_global", 7500 },
        { "q_global", 2.7f } },
      { 0.707f, 0.707f, 1.0f, 1.0f, 0.707f, 2.7f },
      6,
      false,
      true },
    { 4,
      { { "lowcut_freq", 55 },
        { "band1_freq", 25 },
        { "band2_freq", 120 },
        { "band2_gain", 1 },
        { "band3_freq", 250 },
        { "band3_gain", -2 },
        { "band4_freq", 650 },
        { "band4_gain", 2.5f },
        { "band5_freq", 4500 },
        { "band6_freq", 7000 },
        { "band6_gain", 3.5f },
        { "gain_global", 3.5f },
        { "freq_global", 7000 },
        { "q_global", 4 } },
      { 0.707f, 1.0f, 1.0f, 0.7f, 0.707f, 4.0f },
      6,
      false,
      true },
    { 5,
      { { "tone", 0.5f },
        { "band1_gain", 0 },
        { "band6_gain", 0 },
        { "band1_freq", 60 },
        { "band6_freq", 6090 },
        { "lowcut_enabled", 1 },
        { "lowcut_freq", 500 },
        { "highcut_enabled", 1 },
        { "highcut_freq", 3000 },
        { "q_global", 0.707f } },
      { 0.707f, 0.707f, 0.707f, 0.707f, 0.707f, 0.707f },
      -1,
      false,
      false },
};

class FactoryProgramsTest : public ProcessorFixture
{
protected:
    // Everything no program writes, set away from its default.
    void setUntouchables()
    {
        set ("band7_gain", 4.5f);
        set ("band7_freq", 777.0f);
        set ("highcut_q", 1.5f);
        set ("lowcut_q", 1.2f);
        // Slots 0 and 7 border the slots 1 to 6 that a program fills, so a band loop running one
        // step too far at either end would overwrite them.
        processor.bandQ[0].store (6.04f);
        processor.bandQ[7].store (8.02f);
        processor.band1RememberedQ.store (1.25f);
        processor.band6RememberedQ.store (2.5f);
    }

    // Repeats the numbers from setUntouchables, which has to run before the program is loaded;
    // both must change together.
    void expectUntouchablesKept()
    {
        EXPECT_FLOAT_EQ (value ("band7_gain"), 4.5f);
        EXPECT_FLOAT_EQ (value ("band7_freq"), 777.0f);
        EXPECT_FLOAT_EQ (value ("highcut_q"), 1.5f);
        EXPECT_FLOAT_EQ (value ("lowcut_q"), 1.2f);
        EXPECT_FLOAT_EQ (processor.bandQ[0].load(), 6.04f);
        EXPECT_FLOAT_EQ (processor.bandQ[7].load(), 8.02f);
        EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 1.25f);
        EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), 2.5f);
    }
};

// Records every parameter write with the focus seen at that moment.
struct WriteRecorder : juce::AudioProcessorParameter::Listener
{
    explicit WriteRecorder (MIRVELAudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~WriteRecorder() override
    {
        // The processor outlives the recorder, so without this the parameters would go on calling
        // a destroyed listener.
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        // JUCE calls the listener from inside the write, on the writing thread, so the focus read
        // here is the one in force for that very parameter and not the final one.
        writes.push_back ({ ranged->getParameterID(), processor.focusedBand.load() });
    }

    void parameterGestureChanged (int, bool) override { ++gestures; }

    MIRVELAudioProcessor& processor;
    std::vector<std::pair<juce::String, int>> writes;
    int gestures = 0;
};
} // namespace

// The programs run in sequence on one processor, so each also has to replace what the one before
// it left. Program 5, for example, must clear the band 6 shelf flag that program 4 set.
TEST_F (FactoryProgramsTest, EveryProgramWritesItsValues)
{
    for (const auto& program : programs)
    {
        SCOPED_TRACE ("program " + std::to_string (program.index));
        setUntouchables();
        // No program ends with focus 3 or with band 1 as a shelf, so these two starting values
        // make a program that forgets to write either one fail.
        processor.focusedBand.store (3);
        processor.band1IsShelf.store (true);

        processor.setCurrentProgram (program.index);

        EXPECT_EQ (processor.getCurrentProgram(), program.index);
        for (const auto& [id, expected] : program.parameters)
            EXPECT_NEAR (value (id), expected, 1.0e-4f) << id;
        for (int band = 1; band <= 6; ++band)
            EXPECT_FLOAT_EQ (processor.bandQ[static_cast<size_t> (band)].load(), program.bandQ[band - 1]) << band;
        EXPECT_EQ (processor.focusedBand.load(), program.focusedBand);
        EXPECT_EQ (processor.band1IsShelf.load(), program.band1IsShelf);
        EXPECT_EQ (processor.band6IsShelf.load(), program.band6IsShelf);
        expectUntouchablesKept();
    }
}

// Program 4 first moves parameters off their defaults. The comparison uses normalised values from
// 0 to 1, so one tolerance suits gains, frequencies and switches alike.
TEST_F (FactoryProgramsTest, InitBringsEveryWrittenParameterBackToItsDefault)
{
    processor.setCurrentProgram (4);
    processor.setCurrentProgram (0);

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();
        // No program writes these four, so init makes no promise about them.
        if (id == "band7_gain" || id == "band7_freq" || id == "highcut_q" || id == "lowcut_q")
            continue;
        EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1.0e-6f) << id;
    }
}

TEST_F (FactoryProgramsTest, ProgramIndicesOutsideTheListAreIgnored)
{
    processor.setCurrentProgram (5);
    // Program 5 itself writes 500 here. If a rejected index reloaded the current program, 321
    // would turn back into 500.
    set ("lowcut_freq", 321.0f);

    // 6 is the first index past the last program, -1 lies just below the first. A rejected index
    // leaves the current program at 5, yet asking for its name gives that of program 0.
    for (const int index : { 6, -1, 1000 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 5);
        EXPECT_FLOAT_EQ (value ("lowcut_freq"), 321.0f);
        EXPECT_EQ (processor.getProgramName (index), "init");
    }

    EXPECT_EQ (processor.getNumPrograms(), 6);
    const char* names[] { "init", "high", "mid-high", "mid-low", "low", "telephone" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (processor.getProgramName (i), names[i]);

    // Renaming is accepted as a call but has no effect, since the names are fixed.
    processor.changeProgramName (1, "mine");
    EXPECT_EQ (processor.getProgramName (1), "high");
}

// Choosing the program that is already current is not a no-op: the edited gain returns from -12 to
// 1.8 and the focus from 2 to 5.
TEST_F (FactoryProgramsTest, SettingTheSameProgramAgainReloadsIt)
{
    processor.setCurrentProgram (1);
    set ("band3_gain", -12.0f);
    processor.focusedBand.store (2);

    processor.setCurrentProgram (1);
    EXPECT_NEAR (value ("band3_gain"), 1.8f, 1.0e-5f);
    EXPECT_EQ (processor.focusedBand.load(), 5);
    EXPECT_FLOAT_EQ (processor.bandQ[5].load(), 4.0f);
    EXPECT_FLOAT_EQ (value ("q_global"), 4.0f);
}

TEST_F (FactoryProgramsTest, ShapedProgramsLeaveTheHighCutFrequencyAndTelephoneTheGlobals)
{
    // Programs 1 to 4 do not touch this frequency, so one value set up front must survive all four
    // loads.
    set ("highcut_freq", 9000.0f);
    for (int index = 1; index <= 4; ++index)
    {
        processor.setCurrentProgram (index);
        EXPECT_FLOAT_EQ (value ("highcut_freq"), 9000.0f) << index;
    }

    set ("gain_global", 12.0f);
    set ("freq_global", 555.0f);
    processor.setCurrentProgram (5);
    EXPECT_FLOAT_EQ (value ("gain_global"), 12.0f);
    EXPECT_FLOAT_EQ (value ("freq_global"), 555.0f);
}

TEST_F (FactoryProgramsTest, WritesHappenInTheirOrderWithTheFocusOfThatMoment)
{
    // Band 2 differs from the band 5 that program 1 focuses, which makes the moment of the change
    // visible in the recorded writes.
    processor.focusedBand.store (2);
    WriteRecorder recorder (processor);
    processor.setCurrentProgram (1);

    // Writes that change nothing are expected too: tone is listed although program 0 gives it the
    // same 0.5.
    const std::vector<juce::String> expectedOrder {
        "tone",       "lowcut_enabled", "lowcut_freq", "highcut_enabled", "band1_freq", "band1_gain", "band2_freq",
        "band2_gain", "band3_freq",     "band3_gain",  "band4_freq",      "band4_gain", "band5_freq", "band5_gain",
        "band6_freq", "band6_gain",     "gain_global", "freq_global",     "q_global",
    };

    // Stops the test here on a length mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ (recorder.writes.size(), expectedOrder.size());
    for (size_t i = 0; i < expectedOrder.size(); ++i)
    {
        EXPECT_EQ (recorder.writes[i].first, expectedOrder[i]);
        // Programs 1 to 4 focus their band before the global slots are written.
        EXPECT_EQ (recorder.writes[i].second, i >= 16 ? 5 : 2) << expectedOrder[i];
    }
    EXPECT_EQ (recorder.gestures, 0);

    // Telephone writes "q_global" while the old focus still stands.
    recorder.writes.clear();
    // The focus is still 5 from program 1, so the final write has to see 5 even though the program
    // ends at -1.
    processor.setCurrentProgram (5);
    ASSERT_FALSE (recorder.writes.empty());
    EXPECT_EQ (recorder.writes.back().first, "q_global");
    EXPECT_EQ (recorder.writes.back().second, 5);
    EXPECT_EQ (processor.focusedBand.load(), -1);

    // Init clears the focus before its first write.
    processor.focusedBand.store (4);
    recorder.writes.clear();
    processor.setCurrentProgram (0);
    ASSERT_FALSE (recorder.writes.empty());
    for (const auto& write : recorder.writes)
        EXPECT_EQ (write.second, -1) << write.first;
}

// Joining each thread before going on makes its writes visible here and fixes the order of the two
// loads.
TEST_F (FactoryProgramsTest, LoadingFromAnotherThreadReachesTheEditorOnlyOnTheMessageThread)
{
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);

    std::thread host ([this] { processor.setCurrentProgram (3); });
    host.join();
    // Gives the message thread 50 ms to deliver what the load posted for the editor.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // A request still pending when the editor goes must find no editor.
    std::thread again ([this] { processor.setCurrentProgram (2); });
    again.join();
    // Destroying the editor before the loop runs again is the point of this step: whatever the
    // second load posted is delivered only afterwards.
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // 425 belongs to program 2, where program 3 had 260, so the second load took effect without an
    // editor.
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (value ("band3_freq"), 425.0f);
}
