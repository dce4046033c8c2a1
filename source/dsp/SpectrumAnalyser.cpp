/*
 * Queues mono samples in a ring, and once 4096 are waiting, windows and transforms them and blends
 * the result into one atomic magnitude per bin. All of that runs inside the caller's push. Reading
 * is separate: it copies the magnitudes and turns them into decibels without touching the ring or
 * the FFT buffer.
 */
#include "dsp/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

SpectrumAnalyser::SpectrumAnalyser()
{
    // Symmetric Hann, in single precision: 0 at both ends.
    for (int j = 0; j < fftSize; ++j)
        window[(size_t) j] =
            0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) j / (float) (fftSize - 1)));

    // Before C++20 a default-constructed std::atomic holds no defined value, so each bin needs
    // this store.
    for (auto& magnitude : magnitudes)
        magnitude.store (0.0f, std::memory_order_relaxed);
}

// Must not overlap a push, which uses the same ring and FFT buffer. The frame count carries on.
void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fifo.reset();
    fftData.fill (0.0f);

    for (auto& magnitude : magnitudes)
        magnitude.store (0.0f, std::memory_order_relaxed);
}

void SpectrumAnalyser::pushSamples (const float* samples, int numSamples)
{
    if (samples == nullptr || numSamples <= 0)
        return;

    // When the ring is full the newest samples are the ones dropped.
    const auto numToWrite = juce::jmin (numSamples, fifo.getFreeSpace());

    if (numToWrite > 0)
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (numToWrite, start1, size1, start2, size2);
        std::copy (samples, samples + size1, fifoBuffer.begin() + start1);
        std::copy (samples + size1, samples + size1 + size2, fifoBuffer.begin() + start2);
        fifo.finishedWrite (size1 + size2);
    }

    // One frame per push is enough: AbstractFifo keeps one slot free, so at most 8191 samples wait
    // and at most 4095 remain afterwards.
    if (fifo.getNumReady() >= fftSize)
        processFrame();
}

void SpectrumAnalyser::processFrame()
{
    if (fifo.getNumReady() < fftSize)
        return;

    int start1, size1, start2, size2;
    fifo.prepareToRead (fftSize, start1, size1, start2, size2);

    for (int j = 0; j < size1; ++j)
        fftData[(size_t) j] = fifoBuffer[(size_t) (start1 + j)] * window[(size_t) j];

    // The window index carries on from size1, so the frame stays continuous across the ring's
    // wrap.
    for (int j = 0; j < size2; ++j)
        fftData[(size_t) (size1 + j)] = fifoBuffer[(size_t) (start2 + j)] * window[(size_t) (size1 + j)];

    fifo.finishedRead (size1 + size2);

    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData.data(), false);

    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        const auto previous = magnitudes[k].load (std::memory_order_relaxed);
        // The new frame weighs 85 %: a steady 100 after silence gives 85, then 97.75.
        auto merged = (1.0f - smoothing) * fftData[k] + smoothing * previous;

        // One block of NaN or infinite input would otherwise stay in the
        // smoothed magnitudes for good.
        if (! std::isfinite (merged))
            merged = 0.0f;

        magnitudes[k].store (merged, std::memory_order_relaxed);
    }

    // Load and store suffice without an atomic increment, as only one thread writes.
    numFramesProcessed.store (numFramesProcessed.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void SpectrumAnalyser::getSpectrum (std::vector<float>& out) const
{
    out.resize ((size_t) numBins);

    for (size_t k = 0; k < (size_t) numBins; ++k)
        out[k] = magnitudes[k].load (std::memory_order_relaxed);

    readOut (out.data(), out.data());
}

void SpectrumAnalyser::readOut (const float* linearMagnitudes, float* decibels) noexcept
{
    // This separate copy is what lets input and output share an array.
    std::array<float, numBins> levels;

    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        const auto m = linearMagnitudes[k];
        // The threshold equals -80 dB, so levels drop from there straight to -100; NaN also lands
        // on the floor.
        levels[k] = m > magnitudeThreshold ? 20.0f * std::log10 (m) : decibelFloor;
    }

    // The neighbourhood maximum is taken over the plain levels, never over
    // values already emphasised.
    for (int k = 0; k < numBins; ++k)
    {
        const auto lo = (size_t) juce::jmax (0, k - emphasisHalfWidth);
        const auto hi = (size_t) juce::jmin (numBins - 1, k + emphasisHalfWidth);
        const auto level = levels[(size_t) k];
        const auto peak =
            *std::max_element (levels.begin() + (std::ptrdiff_t) lo, levels.begin() + (std::ptrdiff_t) hi + 1);
        const auto gap = peak - level;

        // A local peak gains 6 dB, a bin 1 dB below it 4 dB, and one 3 dB or more below nothing.
        // Equal neighbours all count as peaks, so silence reads -94.
        decibels[k] = gap < emphasisThresholdDb ? level + emphasisFactor * (emphasisThresholdDb - gap) : level;
    }
}
