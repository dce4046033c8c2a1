#include "support/AudioThreadScenario.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__has_feature)
  #if __has_feature(realtime_sanitizer)
    #define MIRVEL_UNDER_RTSAN 1
  #endif
#endif

// Under RealtimeSanitizer every function marked as audio-thread code aborts the
// process on any allocation, lock or blocking call; elsewhere this is a plain
// smoke test of the same host traffic.
TEST (RealtimeSafety, ProcessBlockStaysRealtimeSafeWhileTheHostChangesEverything)
{
    MIRVELAudioProcessor processor;
    AudioThreadScenario scenario (processor);
    scenario.run (3000, [] (auto&& stream) { stream(); });
    SUCCEED();
}

#if MIRVEL_UNDER_RTSAN
namespace
{
[[gnu::noinline]] void allocateOnTheAudioThread (std::vector<float>& v) MIRVEL_NONBLOCKING
{
    v.resize (v.size() + 1000);
}
} // namespace

// Proves the sanitizer is live in this build: a deliberate allocation dies.
TEST (RealtimeSafetyDeathTest, SanitizerCatchesAnAllocation)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    std::vector<float> v;
    EXPECT_DEATH (allocateOnTheAudioThread (v), "");
}

// And processBlock itself is checked: a block beyond the promised size makes
// it grow its scratch buffer, the one allocation it may make.
TEST (RealtimeSafetyDeathTest, SanitizerWatchesProcessBlock)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    MIRVELAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 8192);
    buffer.clear();
    juce::MidiBuffer midi;
    EXPECT_DEATH (processor.processBlock (buffer, midi), "");
}
#endif
