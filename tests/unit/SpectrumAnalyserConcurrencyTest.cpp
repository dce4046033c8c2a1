#include "dsp/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Run under ThreadSanitizer: the audio thread takes frame after frame while the
// message thread reads the spectrum as fast as it can.
TEST (SpectrumAnalyserConcurrency, ReadingWhileFramesAreTakenHasNoRace)
{
    constexpr int blockSize = 512;
    constexpr int numFrames = 300;

    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);

    std::atomic<bool> pushing { true };
    std::atomic<int> reads { 0 };

    std::thread audio (
        [&]
        {
            // A sweep, so every frame differs from the one before.
            std::vector<float> block (blockSize);
            double phase = 0.0;

            for (int b = 0; b < numFrames * (SpectrumAnalyser::fftSize / blockSize); ++b)
            {
                const auto increment = juce::MathConstants<double>::twoPi * (0.001 + 0.4 * (b % 97) / 97.0);

                for (auto& sample : block)
                {
                    sample = (float) std::sin (phase);
                    phase += increment;
                }

                analyser.pushSamples (block.data(), blockSize);

                // Keep the reader in the race even on a slow, instrumented build.
                if (b % 64 == 0)
                    while (reads.load() < b / 64 && reads.load() < 200)
                        std::this_thread::yield();
            }

            pushing.store (false);
        });

    // Bin values of a full-scale signal stay below 20·log10(2047.5) + 6 dB.
    std::vector<float> spectrum;
    int insane = 0;

    for (int i = 0; i < 100000 && (pushing.load() || i < 10); ++i)
    {
        analyser.getSpectrum (spectrum);
        ++reads;

        for (const auto value : spectrum)
            if (! std::isfinite (value) || value < -100.0f || value > 73.0f)
                ++insane;
    }

    audio.join();

    EXPECT_EQ (spectrum.size(), (size_t) SpectrumAnalyser::numBins);
    EXPECT_EQ (insane, 0);
    EXPECT_GE (reads.load(), 10);
    EXPECT_EQ (analyser.getNumFramesProcessed(), (juce::uint64) numFrames);
}
