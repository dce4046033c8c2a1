#include "support/AudioThreadScenario.h"

#include <gtest/gtest.h>

// Run under ThreadSanitizer: audio keeps streaming while the host switches
// programs, restores state, moves the focus and automates "q_global".
TEST (ProcessorConcurrency, HostTrafficDuringStreamingHasNoRace)
{
    MIRVELAudioProcessor processor;
    AudioThreadScenario scenario (processor);
    scenario.run (1500, [] (auto&& stream) { stream(); });

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_GT (state.getSize(), 8u);
}
