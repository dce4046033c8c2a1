#pragma once

#include "dsp/RealtimeAttributes.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Memory of one second-order section (direct form I).
struct BiquadState
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// Memory of up to six cascaded sections.
struct CascadeState
{
    double x1[6] {}, x2[6] {}, y1[6] {}, y2[6] {};
};

// Normalised by a0.
struct BandCoefficients
{
    double a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

// Normalised by a0; shared by every section of one cut.
struct CutCoefficients
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Six parallel bands between a low-cut and a high-cut cascade. The owner writes
// target values into `settings`; the chain ramps towards them and redesigns
// every filter once per block.
class EqChain
{
public:
    static constexpr int numBands = 6;
    static constexpr int maxCutSections = 6;

    // Entry i of each array belongs to band i + 1.
    struct Settings
    {
        float gainDb[numBands] { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        float qFactor[numBands] { 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f };
        float frequencyHz[numBands] { 75.0f, 190.0f, 490.0f, 1200.0f, 2900.0f, 7000.0f };
        bool shelfMode[numBands] {};
        bool lowCutEnabled = false;
        float lowCutFrequencyHz = 33.0f;
        float lowCutSlope = 0.1f; // read only while the cut is enabled
        bool highCutEnabled = false;
        float highCutFrequencyHz = 16000.0f;
        float highCutSlope = 0.1f; // read only while the cut is enabled
    };

    EqChain();

    void prepare (double newSampleRate);
    void reset();
    void snapSmoothers();
    void process (juce::AudioBuffer<float>& buffer) MIRVEL_NONBLOCKING;

    Settings settings;

    // Sections a cut runs for a slope code: 12 dB per octave each, 1 to 6.
    static int cutSectionsForSlope (float slopeCode) noexcept;

    // The shelf's own Q for a band Q: 0.1..10 maps linearly onto 0.2..2.5.
    static double shelfQ (float q) noexcept;

    // Read-outs of the state the last block left behind.
    float getSampleRate() const noexcept { return sampleRate; }
    int getLowCutOrder() const noexcept { return lowCutOrder; }
    int getHighCutOrder() const noexcept { return highCutOrder; }
    const BandCoefficients& getBandCoefficients (int band) const noexcept { return bandCoefficients[band]; }
    const CutCoefficients& getLowCutCoefficients() const noexcept { return lowCutCoefficients; }
    const CutCoefficients& getHighCutCoefficients() const noexcept { return highCutCoefficients; }
    float getBandWeight (int band) const noexcept { return static_cast<float> (bandWeights[band]); }
    int getRampLengthInSamples() const noexcept { return rampLength; }
    float getSmoothedGainDb (int band) const noexcept { return gainSmoothers[band].getCurrentValue(); }
    float getSmoothedFrequencyHz (int band) const noexcept { return frequencySmoothers[band].getCurrentValue(); }
    float getSmoothedQ (int band) const noexcept { return qSmoothers[band].getCurrentValue(); }
    float getSmoothedLowCutFrequencyHz() const noexcept { return lowCutSmoother.getCurrentValue(); }
    float getSmoothedHighCutFrequencyHz() const noexcept { return highCutSmoother.getCurrentValue(); }
    bool isSmoothing() const noexcept;

private:
    BandCoefficients makePeakCoefficients (float frequencyHz, float gainDb, float q) const noexcept;
    BandCoefficients makeBandCoefficients (int band, float frequencyHz, float gainDb, float q) const noexcept;
    void designCut (bool enabled, float slopeCode, float frequencyHz, bool isHighPass, int& order,
                    CutCoefficients& coefficients) const noexcept;
    double designFrequency (float frequencyHz) const noexcept;
    void advanceSmoothers (int numSamples) noexcept;
    void designFilters() noexcept;

    template <int numLanes>
    void filterBlock (float* left, float* right, int numSamples) noexcept;

    float sampleRate = 44100.0f;
    int rampLength = 0;

    juce::SmoothedValue<float> gainSmoothers[numBands];
    juce::SmoothedValue<float> frequencySmoothers[numBands];
    juce::SmoothedValue<float> qSmoothers[numBands];
    juce::SmoothedValue<float> lowCutSmoother;
    juce::SmoothedValue<float> highCutSmoother;

    BiquadState bandStates[2][numBands];
    CascadeState lowCutStates[2];
    CascadeState highCutStates[2];
    int lowCutOrder = 1;
    int highCutOrder = 1;

    BandCoefficients bandCoefficients[numBands];
    CutCoefficients lowCutCoefficients;
    CutCoefficients highCutCoefficients;
    double bandWeights[numBands] { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };

    JUCE_LEAK_DETECTOR (EqChain)
};
