// Opens and closes the editor the way a host does while its audio thread streams
// and another thread automates "q_global" and switches programs. Run under the
// address and thread sanitizers, a callback that reaches a closed editor, a race
// or a leak shows up there.
#include "EditorTestAccess.h"

#include "processor/ParamIDs.h"
#include "support/OpenEditor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int blockSize = 256;
constexpr juce::uint32 runMilliseconds = 3000;

TEST (EditorStress, OpensAndClosesWhileAudioAndAutomationRun)
{
    MIRVELAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> automationSteps { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);

            while (running.load())
            {
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.4f * random.nextFloat() - 0.2f);

                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    std::thread automation (
        [&]
        {
            auto* q = processor.apvts.getParameter (ParamIDs::qGlobal);
            int step = 0;

            while (running.load())
            {
                if (step % 16 == 0)
                    processor.setCurrentProgram ((step / 16) % 6);
                else
                    q->setValueNotifyingHost (static_cast<float> (step % 97) / 96.0f);

                ++step;
                automationSteps.store (step);
                std::this_thread::yield();
            }
        });

    auto* messageManager = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounter() + runMilliseconds;
    int opened = 0;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // The wrapper's path: a new editor that the processor knows as its active one.
        auto editor = openEditor (processor);

        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            break;
        }

        ++opened;

        auto& timer = dynamic_cast<juce::Timer&> (*editor);
        for (int i = 0; i < 3; ++i)
            timer.timerCallback();

        // Now and then long enough for the editor's and the glow's own timers to fire.
        messageManager->runDispatchLoopUntil (opened % 4 == 0 ? 40 : 5);

        editor.reset();
        messageManager->runDispatchLoopUntil (1);
    }

    running.store (false);
    audio.join();
    automation.join();

    // Whatever was still queued for the last editor arrives now, with none open.
    processor.apvts.getParameter (ParamIDs::qGlobal)->setValueNotifyingHost (0.5f);
    messageManager->runDispatchLoopUntil (20);

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_GT (opened, 10);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (automationSteps.load(), 100);
}
} // namespace
