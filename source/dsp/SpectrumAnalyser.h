#pragma once

#include "dsp/RealtimeAttributes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

// Turns a stream of mono samples into 2048 smoothed FFT magnitudes, written on
// the audio thread and read for display on the message thread.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int fifoCapacity = 2 * fftSize;

    static constexpr float magnitudeThreshold = 0.0001f;
    static constexpr float decibelFloor = -100.0f;
    static constexpr int emphasisHalfWidth = 3;
    static constexpr float emphasisThresholdDb = 3.0f;
    static constexpr float emphasisFactor = 2.0f;

    SpectrumAnalyser();

    void prepare (double newSampleRate);
    void pushSamples (const float* samples, int numSamples) MIRVEL_NONBLOCKING;
    void getSpectrum (std::vector<float>& out) const;

    // The display read-out of numBins linear magnitudes: decibels with the peaks
    // emphasised. getSpectrum applies it to the current magnitudes; the two
    // pointers may be the same array.
    static void readOut (const float* linearMagnitudes, float* decibels) noexcept;

    // Read-outs for the audio thread's side (or a thread that is not pushing).
    float getMagnitude (int bin) const noexcept { return magnitudes[(size_t) bin].load (std::memory_order_relaxed); }
    int getNumSamplesWaiting() const noexcept { return fifo.getNumReady(); }
    juce::uint64 getNumFramesProcessed() const noexcept { return numFramesProcessed.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void processFrame() MIRVEL_NONBLOCKING;

    juce::dsp::FFT fft { fftOrder };
    std::array<float, 2 * fftSize> fftData {};
    juce::AbstractFifo fifo { fifoCapacity };
    std::vector<float> fifoBuffer = std::vector<float> ((size_t) fifoCapacity, 0.0f);
    std::array<float, fftSize> window {};

    // One atomic per bin: the reader never sees a torn value and the writer
    // never waits; a read may mix bins of two consecutive frames.
    std::array<std::atomic<float>, numBins> magnitudes;
    static_assert (std::atomic<float>::is_always_lock_free, "the hand-over must not take a lock");

    float smoothing = 0.15f;
    double sampleRate = 44100.0;
    std::atomic<juce::uint64> numFramesProcessed { 0 }; // written by the audio thread alone
    static_assert (std::atomic<juce::uint64>::is_always_lock_free, "the frame count must not take a lock");

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
    JUCE_DECLARE_NON_MOVEABLE (SpectrumAnalyser)
};
