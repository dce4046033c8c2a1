// Run under ThreadSanitizer: a host thread changes the rate and prepares the
// processor again and again while the message thread paints the open graph.
#include "editor/EQGraphComponent.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int graphWidth = 485;
constexpr int graphHeight = 217;

juce::Image renderOf (EQGraphComponent& graph)
{
    juce::Image image (juce::Image::ARGB, graphWidth, graphHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    graph.paint (g);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST (EQGraphConcurrency, PaintsWhileTheHostChangesItsRate)
{
    constexpr double rates[] { 44100.0, 96000.0, 48000.0 };
    constexpr int numPrepares = 60;

    MIRVELAudioProcessor processor;
    EQGraphComponent graph (processor);
    graph.setSize (graphWidth, graphHeight);

    std::atomic<int> prepares { 0 };
    std::atomic<int> paints { 0 };

    std::thread host (
        [&]
        {
            for (int i = 0; i < numPrepares; ++i)
            {
                const double rate = rates[i % 3];
                processor.setRateAndBufferSizeDetails (rate, 512);
                processor.prepareToPlay (rate, 512);
                prepares.store (i + 1);

                // Keep the painter in the race even on a slow, instrumented build.
                while (paints.load() < i / 4)
                    std::this_thread::yield();
            }
        });

    while (prepares.load() < numPrepares)
    {
        renderOf (graph);
        ++paints;
    }

    host.join();

    // The last prepare was at 48 kHz: the graph draws what one opened now draws.
    EQGraphComponent openedNow (processor);
    openedNow.setSize (graphWidth, graphHeight);
    EXPECT_TRUE (samePixels (renderOf (graph), renderOf (openedNow)));
    EXPECT_GE (paints.load(), numPrepares / 4);
}
} // namespace
