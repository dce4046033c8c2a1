/*
 * Checks the processor as a host meets it: the state of a new instance, the channel layouts it
 * accepts, the prepared flag and the creation of editors. Each test builds its own processor, so
 * none depends on an earlier prepare or program change.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (ProcessorTest, FreshInstanceStartsAtItsDefaults)
{
    MIRVELAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "MIRVEL");
    EXPECT_EQ (processor.focusedBand.load(), -1);
    for (const auto& q : processor.bandQ)
        EXPECT_FLOAT_EQ (q.load(), 0.707f);
    EXPECT_FALSE (processor.band1IsShelf.load());
    EXPECT_FALSE (processor.band6IsShelf.load());
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 0.707f);
    EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), 0.707f);
    EXPECT_FALSE (processor.isPrepared.load());
    EXPECT_FALSE (processor.signalPresent.load());
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());

    // One bus each way is asserted first, because the checks below dereference bus 0 in both
    // directions.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (processor.apvts.state.getType().toString(), "Parameters");
}

TEST (ProcessorTest, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    MIRVELAudioProcessor processor;

    // Input and output must match and be mono or stereo. Matching alone is not enough: 5.1 on both
    // sides and disabled on both sides are refused.
    const struct
    {
        Set in, out;
        bool supported;
    } cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // JUCE compares the number of buses before it asks about channel sets, so the layout gets
        // exactly one bus each way.
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorTest, PreparedFlagFollowsPrepareAndRelease)
{
    MIRVELAudioProcessor processor;

    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.isPrepared.load());
    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared.load());
    // Preparing again after a release, at another rate and block size, must set the flag once
    // more.
    processor.prepareToPlay (44100.0, 256);
    EXPECT_TRUE (processor.isPrepared.load());
}

TEST (ProcessorTest, EachCreateEditorCallGivesANewEditorOfTheSameProcessor)
{
    MIRVELAudioProcessor processor;

    // createEditor() hands over ownership. The pointers are declared after the processor, so both
    // editors are destroyed before it, as JUCE editors need since they refer to their processor.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getAudioProcessor(), &processor);
    EXPECT_EQ (second->getAudioProcessor(), &processor);
}
