#pragma once

#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"

#include <atomic>
#include <limits>
#include <thread>

// A host in miniature: one thread streams blocks through the processor while
// another switches programs, restores state and automates "q_global".
class AudioThreadScenario
{
public:
    explicit AudioThreadScenario (MIRVELAudioProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
        processor.getStateInformation (savedState);
    }

    // Runs `numBlocks` blocks on a fresh audio thread; `eachBlock` runs there
    // before every block, `aroundAudio` wraps the whole streaming loop.
    template <typename AroundAudio>
    void run (int numBlocks, AroundAudio&& aroundAudio)
    {
        std::atomic<bool> streaming { true };

        std::thread host (
            [this, &streaming]
            {
                int step = 0;
                while (streaming.load())
                    hostStep (step++);
            });

        std::thread audio (
            [this, numBlocks, &aroundAudio]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                juce::Random random (1);

                aroundAudio (
                    [&]
                    {
                        for (int b = 0; b < numBlocks; ++b)
                        {
                            for (int c = 0; c < 2; ++c)
                                for (int i = 0; i < blockSize; ++i)
                                    buffer.setSample (c, i, 0.5f * random.nextFloat() - 0.25f);

                            // Now and then a sample that overflows the filters.
                            if (b % 50 == 7)
                                buffer.setSample (0, 10, 3.0e38f);

                            processor.processBlock (buffer, midi);
                        }
                    });
            });

        audio.join();
        streaming.store (false);
        host.join();
    }

    static constexpr int blockSize = 256;

private:
    void hostStep (int step)
    {
        auto* q = processor.apvts.getParameter (ParamIDs::qGlobal);

        switch (step % 4)
        {
            case 0: processor.setCurrentProgram (step % 6); break;
            case 1:
                // Broken automation sends NaN now and then.
                q->setValueNotifyingHost (step % 20 == 1 ? std::numeric_limits<float>::quiet_NaN()
                                                         : static_cast<float> (step % 100) / 100.0f);
                break;
            case 2:
                processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
                break;
            default: processor.focusedBand.store (step % 9 - 1); break;
        }

        std::this_thread::yield();
    }

    // Held by reference, so the processor has to outlive the scenario.
    MIRVELAudioProcessor& processor;
    juce::MemoryBlock savedState;
};
