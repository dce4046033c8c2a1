/*
 * Checks that streaming through the whole processor allocates nothing on the audio thread while a
 * second thread keeps changing it, and that the counter does notice allocations.
 */
#include "alloc/AllocationCounter.h"
#include "support/AudioThreadScenario.h"

#include <gtest/gtest.h>

TEST (ProcessorAllocation, ProcessBlockNeverAllocatesWhileTheHostChangesEverything)
{
    MIRVELAudioProcessor processor;
    AudioThreadScenario scenario (processor);
    std::size_t allocations = 0;

    scenario.run (3000,
                  [&] (auto&& stream)
                  {
                      // Counting is per thread, so the scope has to open on the audio thread
                      // itself; what the host thread allocates meanwhile stays out.
                      ScopedAllocationCounter counter;
                      stream();
                      allocations = counter.count();
                  });

    EXPECT_EQ (allocations, 0u);
}

TEST (ProcessorAllocation, CounterSeesMallocAndNew)
{
    // Writing the pointers to a volatile keeps the compiler from optimising the two allocations
    // away.
    static void* volatile sink = nullptr;
    ScopedAllocationCounter counter;

    juce::HeapBlock<float> block (1000);
    sink = block.get();
    std::vector<float> vector (1000);
    sink = vector.data();

    EXPECT_EQ (counter.count(), 2u);
}
