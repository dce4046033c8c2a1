/*
 * Synthesises a short piece by adding tones and noise bursts into one cleared stereo buffer, then
 * scaling the whole to a fixed peak. Events are placed on a grid of 2 s bars and may overlap,
 * since each is added to what is already there. The two noise generators run on from burst to
 * burst, so the order of the bursts affects the samples. Their fixed seeds make the result
 * repeatable.
 */
#include "TestProgramme.h"

#include <array>
#include <cmath>

namespace
{
constexpr double beatSeconds = 0.5;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Note 69 is 440 Hz and 12 semitones double it, so note 57 gives 220 Hz.
double noteToHz (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

// Constant-power gains for a pan position from -1 (left) to +1 (right).
std::array<float, 2> panGains (float pan)
{
    // Maps the pan to an angle from 0 to a quarter turn. The centre gives about 0.707 on each
    // side, and the squares of the two gains add up to 1.
    auto angle = (pan + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    return { std::cos (angle), std::sin (angle) };
}

// 10 ms attack, exponential decay over the note and a 5 ms release against clicks.
double envelope (double t, double length)
{
    // Expects t from 0 up to a length above zero. The decay alone falls to about 5% by the end.
    return std::min (1.0, t / 0.01) * std::exp (-3.0 * t / length) * std::min (1.0, (length - t) / 0.005);
}

void addTone (juce::AudioBuffer<float>& out, double sampleRate, double start, double length, double frequency,
              float level, float pan, int numHarmonics)
{
    auto first = (int) (start * sampleRate);
    // Cuts the event at the end of the buffer. One that starts beyond it gets a negative count, so
    // the loop doesn't run: in 3.2 s at 48 kHz, a start at 3.25 s gives 153600 - 156000.
    auto count = std::min ((int) (length * sampleRate), out.getNumSamples() - first);
    auto gains = panGains (pan);

    for (int i = 0; i < count; ++i)
    {
        auto t = i / sampleRate;
        double sample = 0.0;

        // Stops below half the sample rate, 21600 Hz at 48 kHz, so that no harmonic aliases.
        for (int h = 1; h <= numHarmonics && frequency * h < 0.45 * sampleRate; ++h)
            sample += std::sin (twoPi * frequency * h * t) / h;

        auto value = (float) (sample * envelope (t, length)) * level;
        out.addSample (0, first + i, value * gains[0]);
        out.addSample (1, first + i, value * gains[1]);
    }
}

// White noise through Paul Kellett's economy pinking filter.
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed)
        : random (seed)
    {
    }

    float next()
    {
        auto white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return (b0 + b1 + b2 + white * 0.1848f) * 0.25f;
    }

private:
    juce::Random random;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};

// The generators are passed by reference so that successive bursts differ, and one per channel
// keeps left and right independent.
void addNoiseBurst (juce::AudioBuffer<float>& out, double sampleRate, double start, double length, float level,
                    std::array<PinkNoise, 2>& noise)
{
    auto first = (int) (start * sampleRate);
    auto count = std::min ((int) (length * sampleRate), out.getNumSamples() - first);

    for (int i = 0; i < count; ++i)
    {
        auto gain = (float) envelope (i / sampleRate, length) * level;

        for (int channel = 0; channel < 2; ++channel)
            out.addSample (channel, first + i, noise[(size_t) channel].next() * gain);
    }
}
} // namespace

juce::AudioBuffer<float> makeTestProgramme (double sampleRate, double seconds)
{
    // A minor, F, C, G: one chord per bar, with its root two octaves down as the bass.
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    const int bassRoots[4] = { 33, 29, 36, 31 };
    // Semitones above the bar's bass root: 7 is a fifth and 12 an octave.
    const int bassSteps[8] = { 0, 0, 12, 0, 7, 0, 12, 7 };

    juce::AudioBuffer<float> out (2, juce::jmax (1, (int) (seconds * sampleRate)));
    out.clear();
    std::array<PinkNoise, 2> noise { PinkNoise (1), PinkNoise (2) };

    // Any bar that starts in time is written, even if it gets cut: 3.2 s holds bar 0 and the first
    // 1.2 s of bar 1.
    for (int bar = 0; bar * 4 * beatSeconds < seconds; ++bar)
    {
        auto barStart = bar * 4 * beatSeconds;
        auto& chord = chords[bar % 4];

        // Stabs fall on the first and third beats, 1 s apart, with the three notes panned to -0.5,
        // 0 and 0.5.
        for (int stab = 0; stab < 2; ++stab)
            for (int note = 0; note < 3; ++note)
                addTone (out, sampleRate, barStart + stab * 2 * beatSeconds, 0.9, noteToHz (chord[note]), 0.12f,
                         (float) (note - 1) * 0.5f, 6);

        for (int eighth = 0; eighth < 8; ++eighth)
        {
            auto start = barStart + eighth * 0.5 * beatSeconds;
            addTone (out, sampleRate, start, 0.22, noteToHz (bassRoots[bar % 4] + bassSteps[eighth]), 0.3f, 0.0f, 8);
            addNoiseBurst (out, sampleRate, start, 0.06, eighth % 2 == 1 ? 0.15f : 0.08f, noise);
        }

        for (int backBeat : { 1, 3 })
            addNoiseBurst (out, sampleRate, barStart + backBeat * beatSeconds, 0.15, 0.25f, noise);
    }

    // The test avoids dividing by zero on a silent buffer, such as one made for zero seconds.
    if (auto peak = out.getMagnitude (0, out.getNumSamples()); peak > 0.0f)
        out.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);

    return out;
}
