/*
 * Exercises EqChain mostly through one cycle: write to its public settings, end the ramps with
 * snapSmoothers() or let them run, push audio through process(), then read back coefficients,
 * orders, weights and smoothed values or examine the samples. What process() derives is visible
 * only after a block has run, so tests that need numbers alone feed it silence. Sound is judged in
 * three ways: bit for bit against a second chain with equal settings, against filters written out
 * here independently, or by sine measurements compared with analog formulas. A prepared chain
 * ramps its changes over 20 ms and an unprepared one applies them at once; several tests rely on
 * that difference.
 */
#include "dsp/EqChain.h"
#include "JuceCompat.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Feeds `input` through the chain in blocks of `blockSize`, returning the output.
juce::AudioBuffer<float> processInBlocks (EqChain& chain, const juce::AudioBuffer<float>& input, int blockSize)
{
    // Copying a buffer that owns its samples duplicates them, so callers can still compare the
    // untouched input with the result.
    juce::AudioBuffer<float> output (input);

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left: 3000 samples in blocks of 333 make nine full blocks
        // and one of 3.
        const int n = std::min (blockSize, output.getNumSamples() - start);
        // This constructor refers to existing memory from offset `start` on and copies nothing, so
        // process() writes straight into `output`.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        chain.process (block);
    }

    return output;
}

// Compares bytes, not values: 0.0f and -0.0f differ here, while two NaNs with the same bits match.
// The lengths are compared first, so memcmp never reads past the shorter buffer.
bool bitIdentical (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return a.getNumSamples() == b.getNumSamples()
           && std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                           sizeof (float) * static_cast<size_t> (a.getNumSamples()))
                  == 0;
}

// A busy setting: every band active, both cuts at 72 dB/oct.
void setBusy (EqChain::Settings& s)
{
    // Each gain is well beyond 0.1 dB, under which a band becomes a unit filter, so no band drops
    // out. The Q values run from 0.8 for band 0 to 2.8 for band 5.
    const float gains[] { 5.0f, -4.0f, 3.0f, -6.0f, 4.5f, 2.0f };

    for (int i = 0; i < EqChain::numBands; ++i)
    {
        s.gainDb[i] = gains[i];
        s.qFactor[i] = 0.8f + 0.4f * static_cast<float> (i);
    }

    // Shelves are set on the outermost bands only: band 0 becomes a low shelf and band 5 a high
    // shelf.
    s.shelfMode[0] = true;
    s.shelfMode[5] = true;
    s.lowCutEnabled = true;
    s.lowCutFrequencyHz = 40.0f;
    s.lowCutSlope = 10.0f;
    s.highCutEnabled = true;
    s.highCutFrequencyHz = 15000.0f;
    s.highCutSlope = 10.0f;
}

class EqChainTest : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        chain.prepare (rate);
        chain.reset();
    }

    // Makes the chain derive its orders, weights and coefficients from the settings when the sound
    // itself is of no interest. The default 64 samples are far shorter than the 959-sample ramp at
    // 48 kHz, so a changed value is still moving afterwards unless it was snapped.
    void processSilence (int numChannels = 1, int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        chain.process (buffer);
    }

    EqChain chain;
};

//==============================================================================
TEST_F (EqChainTest, SlopeCodesGiveTheirNumberOfSections)
{
    // The codes are not section counts: 1.0 still gives one section, 1.09 already two, and 10.0
    // gives six. Codes outside the range are held at its ends, 25.0 at six sections and -3.0 at
    // one.
    const struct
    {
        float code;
        int sections;
    } cases[] { { 0.1f, 1 },  { 0.707f, 1 }, { 1.0f, 1 },  { 1.09f, 2 }, { 1.1f, 2 },  { 2.0f, 2 }, { 2.08f, 2 },
                { 4.06f, 3 }, { 6.04f, 4 },  { 8.02f, 5 }, { 10.0f, 6 }, { 25.0f, 6 }, { -3.0f, 1 } };

    // Both cuts must be on, because a cut that is off reports order 0 whatever its slope.
    chain.settings.lowCutEnabled = true;
    chain.settings.highCutEnabled = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        chain.settings.lowCutSlope = c.code;
        chain.settings.highCutSlope = c.code;
        processSilence();

        EXPECT_EQ (chain.getLowCutOrder(), c.sections);
        EXPECT_EQ (chain.getHighCutOrder(), c.sections);
        // The static function must agree with what process() chose, so code that only needs the
        // count can call it without running audio.
        EXPECT_EQ (EqChain::cutSectionsForSlope (c.code), c.sections);
    }

    chain.settings.lowCutEnabled = false;
    chain.settings.highCutEnabled = false;
    processSilence();
    EXPECT_EQ (chain.getLowCutOrder(), 0);
    EXPECT_EQ (chain.getHighCutOrder(), 0);
}

TEST (EqChainShelfQ, MapsBandQOntoTheShelfRange)
{
    // The map is linear from band Q 0.1..10 onto shelf Q 0.2..2.5 and clamped outside. For Q 1.5:
    // 0.2 + (1.5 - 0.1) * 2.3 / 9.9 = 0.52525, the value the low shelf case further down uses
    // again.
    const struct
    {
        float q;
        double shelfQ;
    } cases[] { { 0.1f, 0.2 }, { 0.707f, 0.34102 }, { 1.5f, 0.52525 }, { 10.0f, 2.5 }, { 20.0f, 2.5 }, { 0.03f, 0.2 } };

    for (const auto& c : cases)
        EXPECT_NEAR (EqChain::shelfQ (c.q), c.shelfQ, 1.0e-5) << "q " << c.q;
}

TEST_F (EqChainTest, OverlappingActiveBandsShareTheirBoost)
{
    // Two bands at the same frequency get 0.7 each, half an octave apart 0.85, and from one octave
    // on the full 1.0. That is linear in octaves: 0.7 + 0.3 * 0.5 = 0.85. A band at 0.4 dB does
    // not count as active while one at 0.5 dB does, and neither the sign of the gain nor which
    // band lies higher matters.
    const struct
    {
        float gainA, frequencyA, gainB, frequencyB, weightA, weightB;
    } cases[] {
        { 6.0f, 1000.0f, 6.0f, 1000.0f, 0.7f, 0.7f },  { 6.0f, 1000.0f, 6.0f, 1414.2f, 0.85f, 0.85f },
        { 6.0f, 1000.0f, 6.0f, 2000.0f, 1.0f, 1.0f },  { 0.4f, 1000.0f, 6.0f, 1000.0f, 1.0f, 1.0f },
        { -6.0f, 1000.0f, 0.5f, 1000.0f, 0.7f, 0.7f }, { 6.0f, 2000.0f, -6.0f, 1414.2f, 0.85f, 0.85f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.gainA << " dB at " << c.frequencyA << " Hz, " << c.gainB << " dB at "
                                         << c.frequencyB << " Hz");
        chain.settings.gainDb[1] = c.gainA;
        chain.settings.frequencyHz[1] = c.frequencyA;
        chain.settings.gainDb[2] = c.gainB;
        chain.settings.frequencyHz[2] = c.frequencyB;
        // After the snap the smoothed values equal the settings, so the weights belong to the
        // exact gains and frequencies of the case, not to a point on a ramp from the previous one.
        chain.snapSmoothers();
        processSilence();

        EXPECT_NEAR (chain.getBandWeight (1), c.weightA, 1.0e-4);
        EXPECT_NEAR (chain.getBandWeight (2), c.weightB, 1.0e-4);

        // Bands outside the pair must keep exactly 1, so the comparison has no tolerance.
        for (int band : { 0, 3, 4, 5 })
            EXPECT_EQ (chain.getBandWeight (band), 1.0f);
    }
}

TEST (EqChainRamp, LengthIsTwentyMillisecondsRoundedDown)
{
    EqChain chain;
    // A ramp length of zero before prepare() is why an unprepared chain follows its settings
    // without delay.
    EXPECT_EQ (chain.getRampLengthInSamples(), 0);

    chain.prepare (44100.0);
    // Twenty milliseconds are nominally 882 samples here and 960 at 48 kHz; the chain's lengths
    // are one less, 881 and 959. The ramp tests below divide by 959, so a change of the length
    // must be carried over to them.
    EXPECT_EQ (chain.getRampLengthInSamples(), 881);
    EXPECT_EQ (chain.getSampleRate(), 44100.0f);

    chain.prepare (48000.0);
    EXPECT_EQ (chain.getRampLengthInSamples(), 959);
}

// Peaking b0 of the cookbook, written out here on its own.
double peakB0 (double gainDb, double frequency, double q, double sampleRate)
{
    // Dividing by 40 instead of 20 makes A the square root of the linear gain, since A appears in
    // both numerator and denominator. For 6 dB, A is about 1.413 and the gain at the centre is A *
    // A, about 1.995.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (2.0 * pi * frequency / sampleRate) / (2.0 * q);
    // b0 is divided by a0 = 1 + alpha / A, because the chain's coefficients are normalised to a0 =
    // 1.
    return (1.0 + alpha * A) / (1.0 + alpha / A);
}

TEST_F (EqChainTest, GainStepRampsOverTwentyMillisecondsInBlockSteps)
{
    chain.settings.gainDb[3] = 6.0f;
    processSilence (2, 512);

    // The ramp advances by a whole block and one filter is designed from the value at its end, so
    // after 512 of 959 samples the gain stands at 512 / 959 of 6 dB.
    const double firstBlockGain = 6.0 * 512.0 / 959.0; // 3.2033 dB
    EXPECT_NEAR (chain.getSmoothedGainDb (3), firstBlockGain, 1.0e-4);
    // 1200 Hz and Q 1.5 are band 3's default settings. The tolerance is wider than for the
    // finished ramp below, because the smoothed gain on the way is a rounded float while the
    // expected one is computed in double.
    EXPECT_NEAR (chain.getBandCoefficients (3).b0, peakB0 (firstBlockGain, 1200.0, 1.5, rate), 1.0e-6);
    EXPECT_TRUE (chain.isSmoothing());

    processSilence (2, 512);
    // 1024 samples exceed the 959 of the ramp, which must land on the target exactly and not
    // merely near it.
    EXPECT_EQ (chain.getSmoothedGainDb (3), 6.0f);
    EXPECT_NEAR (chain.getBandCoefficients (3).b0, peakB0 (6.0, 1200.0, 1.5, rate), 1.0e-12);
    EXPECT_FALSE (chain.isSmoothing());

    processSilence (2, 512);
    EXPECT_EQ (chain.getSmoothedGainDb (3), 6.0f);
}

// JUCE 8's smoother leaves a running ramp alone for a target approximately equal
// to its current target; JUCE 7.0.5 does so only for an exactly equal one and
// starts a new ramp of the full length for a target one ulp away.
TEST_F (EqChainTest, TargetWithinRoundingOfTheRunningOneLeavesTheRampAlone)
{
    const struct
    {
        const char* what;
        // The last target differs by 0.001 dB, far more than rounding, so it starts a new ramp
        // under either JUCE version; only the one-ulp case depends on the version.
        float target;
        bool restarts;
    } cases[] {
        { "the same target", 6.0f, false },
        { "one ulp above", std::nextafter (6.0f, 7.0f), ! JuceCompat::isJuce8 },
        { "0.001 dB above", 6.001f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Snapping at 0 dB gives each case the same start, whatever the case before left in the
        // smoother.
        chain.settings.gainDb[3] = 0.0f;
        chain.snapSmoothers();
        chain.settings.gainDb[3] = 6.0f;
        processSilence (1, 512);
        const float midway = chain.getSmoothedGainDb (3);

        chain.settings.gainDb[3] = c.target;
        processSilence (1, 512);

        if (c.restarts)
        {
            // A restarted ramp sets out from where the gain stood and takes the full length again.
            // For 6.001 dB: 3.2033 + 2.7977 * 512 / 959 = about 4.697 dB, where an undisturbed
            // ramp would have arrived at 6.
            EXPECT_NEAR (chain.getSmoothedGainDb (3), midway + (c.target - midway) * 512.0f / 959.0f, 1.0e-4f);
            EXPECT_TRUE (chain.isSmoothing());
        }
        else
        {
            EXPECT_EQ (chain.getSmoothedGainDb (3), 6.0f); // the first ramp has arrived
            EXPECT_FALSE (chain.isSmoothing());
        }
    }
}

TEST (EqChainRamp, WithoutPrepareChangesTakeEffectAtOnce)
{
    EqChain chain;
    chain.settings.gainDb[3] = 6.0f;
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    chain.process (buffer);

    EXPECT_EQ (chain.getSmoothedGainDb (3), 6.0f);
    // The expected value uses 44100 Hz, the rate an unprepared chain designs its filters for.
    EXPECT_NEAR (chain.getBandCoefficients (3).b0, peakB0 (6.0, 1200.0, 1.5, 44100.0), 1.0e-12);
}

TEST_F (EqChainTest, SnapSmoothersEndsEveryRamp)
{
    setBusy (chain.settings);
    // setBusy() leaves the band frequencies at their defaults, so one is moved here to have a
    // frequency ramp running too.
    chain.settings.frequencyHz[2] = 800.0f;
    processSilence();
    ASSERT_TRUE (chain.isSmoothing());

    chain.snapSmoothers();
    EXPECT_FALSE (chain.isSmoothing());
    // A snap ends the running ramps but keeps the length, so later changes are still smoothed.
    EXPECT_EQ (chain.getRampLengthInSamples(), 959);

    // process() takes its targets from the settings in each block, so one block is not enough to
    // show that unchanged settings start no new ramp.
    for (int block = 0; block < 3; ++block)
    {
        processSilence();

        for (int i = 0; i < EqChain::numBands; ++i)
        {
            EXPECT_EQ (chain.getSmoothedGainDb (i), chain.settings.gainDb[i]);
            EXPECT_EQ (chain.getSmoothedFrequencyHz (i), chain.settings.frequencyHz[i]);
            EXPECT_EQ (chain.getSmoothedQ (i), chain.settings.qFactor[i]);
        }

        EXPECT_EQ (chain.getSmoothedLowCutFrequencyHz(), 40.0f);
        EXPECT_EQ (chain.getSmoothedHighCutFrequencyHz(), 15000.0f);
    }
}

//==============================================================================
TEST_F (EqChainTest, FlatSettingsPassSamplesBitForBit)
{
    // Each gain is below 0.1 dB in magnitude, -0.0999 only just. Such bands must pass samples
    // unaltered, whatever their Q and shelf mode, which are set to other values below to show it.
    const float gains[] { 0.09f, -0.09f, 0.0f, 0.05f, -0.0999f, 0.0f };

    for (int i = 0; i < EqChain::numBands; ++i)
    {
        chain.settings.gainDb[i] = gains[i];
        chain.settings.qFactor[i] = 0.3f + static_cast<float> (i);
    }

    chain.settings.shelfMode[0] = true;
    chain.settings.lowCutSlope = 10.0f; // read only when enabled
    chain.snapSmoothers();

    for (int channels : { 1, 2 })
    {
        const auto input = noise (channels, 3000, 7 + channels, 0.5f);
        const auto output = processInBlocks (chain, input, 333);

        for (int c = 0; c < channels; ++c)
            EXPECT_TRUE (bitIdentical (input, c, output, c)) << "channels " << channels << ", channel " << c;
    }
}

TEST_F (EqChainTest, GainsBelowATenthOfADecibelGiveUnitBands)
{
    // The limit belongs to the active side: 0.09 dB gives a unit filter, while 0.1 and -0.1 dB are
    // designed as real ones.
    chain.settings.gainDb[2] = 0.09f;
    chain.settings.gainDb[3] = 0.1f;
    chain.settings.gainDb[4] = -0.1f;
    chain.snapSmoothers();
    processSilence();

    // With b0 = 1 and the rest 0 the difference equation reduces to y = x, so the band adds no
    // rounding of its own.
    const auto& unit = chain.getBandCoefficients (2);
    EXPECT_EQ (unit.b0, 1.0);
    EXPECT_EQ (unit.b1, 0.0);
    EXPECT_EQ (unit.b2, 0.0);
    EXPECT_EQ (unit.a1, 0.0);
    EXPECT_EQ (unit.a2, 0.0);

    // 0.1f is passed on as a float on purpose: it widens to the very value the chain works from,
    // which the double 0.1 would miss by a little.
    EXPECT_NEAR (chain.getBandCoefficients (3).b0, peakB0 (0.1f, 1200.0, 1.5, rate), 1.0e-12);
    EXPECT_NEAR (chain.getBandCoefficients (4).b0, peakB0 (-0.1f, 2900.0, 1.5, rate), 1.0e-12);
    EXPECT_NE (chain.getBandCoefficients (3).a1, 0.0);

    // These gains are filtered but lie below the 0.5 dB that already counts as active for the
    // weights, so no band gives up any boost.
    for (int band = 0; band < EqChain::numBands; ++band)
        EXPECT_EQ (chain.getBandWeight (band), 1.0f);
}

//==============================================================================
// Magnitude of the cookbook filters from their analog prototypes: the cookbook
// designs are bilinear transforms prewarped at w0, so the digital response at
// f is the prototype's at s = j tan(pi f / fs) / tan(pi f0 / fs).
struct Prototype
{
    enum Kind
    {
        peak,
        lowShelf,
        highShelf,
        highPass,
        lowPass
    };

    Kind kind;
    double f0, gainDb, q;

    double magnitude (double f, double fs) const
    {
        using C = std::complex<double>;
        // Frequency is normalised so that s = j at f = f0. There the peak formula reduces to (A /
        // q) / (1 / (A * q)) = A * A, the full band gain.
        const C s (0.0, std::tan (pi * f / fs) / std::tan (pi * f0 / fs));
        const double A = std::pow (10.0, gainDb / 40.0);
        const double rootA = std::sqrt (A);

        // The shelves can be checked at their ends: with s = 0 the low shelf gives A * A and the
        // high shelf 1, and for very large s the other way round. A cut section has magnitude q at
        // f0, so 0.707 means 3 dB down per section.
        switch (kind)
        {
            case peak: return std::abs ((s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0));
            case lowShelf: return std::abs (A * (s * s + (rootA / q) * s + A) / (A * s * s + (rootA / q) * s + 1.0));
            case highShelf: return std::abs (A * (A * s * s + (rootA / q) * s + 1.0) / (s * s + (rootA / q) * s + A));
            case highPass: return std::abs (s * s / (s * s + s / q + 1.0));
            case lowPass: return std::abs (1.0 / (s * s + s / q + 1.0));
        }

        return 0.0;
    }
};

// Steady-state gain of a sine that fits the measuring window a whole number of times.
double measuredGain (EqChain& chain, double frequency, double fs)
{
    // One second at 48 kHz lets the filters' start-up transient fade before anything is measured.
    constexpr int settle = 48000;
    // 4800 samples are 0.1 s at 48 kHz, so multiples of 10 Hz complete whole cycles: 50 Hz makes
    // five. A frequency that does not fit would leave a remainder in the sums and falsify the
    // gain.
    constexpr int window = 4800;
    juce::AudioBuffer<float> buffer (1, settle + window);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, static_cast<float> (0.5 * std::sin (2.0 * pi * frequency * i / fs)));

    // Clears the memory left by the previous frequency; the smoothed settings survive a reset, so
    // the snapped values stay in force.
    chain.reset();
    const auto output = processInBlocks (chain, buffer, 512);
    double re = 0.0, im = 0.0;

    for (int i = settle; i < settle + window; ++i)
    {
        // Correlating with both cosine and sine makes the result independent of the phase shift
        // the filters add.
        const double phase = 2.0 * pi * frequency * i / fs;
        re += output.getSample (0, i) * std::cos (phase);
        im += output.getSample (0, i) * std::sin (phase);
    }

    // A sine of amplitude a adds up to a * window / 2, hence the factor 2 / window; the last
    // division removes the input's amplitude of 0.5. With gain 2 the amplitude is 1, the sum's
    // magnitude 2400, and 2 * 2400 / 4800 / 0.5 = 2.
    return 2.0 * std::sqrt (re * re + im * im) / window / 0.5;
}

TEST_F (EqChainTest, BandAndCutResponsesMatchTheCookbookPrototypes)
{
    const struct
    {
        const char* name;
        // For shelves the expected Q is the mapped one, not the setting: 1.5 becomes 0.52525, and
        // 12 is held at 2.5. The cuts use 0.707 in each section.
        Prototype expected;
        int sections;
        std::function<void (EqChain::Settings&)> apply;
    } cases[] {
        { "peak +9 dB",
          { Prototype::peak, 1000.0, 9.0, 1.5 },
          1,
          [] (auto& s)
          {
              s.gainDb[2] = 9.0f;
              s.frequencyHz[2] = 1000.0f;
              s.qFactor[2] = 1.5f;
          } },
        { "peak -12 dB narrow",
          { Prototype::peak, 3000.0, -12.0, 6.0 },
          1,
          [] (auto& s)
          {
              s.gainDb[3] = -12.0f;
              s.frequencyHz[3] = 3000.0f;
              s.qFactor[3] = 6.0f;
          } },
        { "low shelf -6 dB",
          { Prototype::lowShelf, 200.0, -6.0, 0.52525 },
          1,
          [] (auto& s)
          {
              s.gainDb[0] = -6.0f;
              s.frequencyHz[0] = 200.0f;
              s.qFactor[0] = 1.5f;
              s.shelfMode[0] = true;
          } },
        { "high shelf +8 dB",
          { Prototype::highShelf, 5000.0, 8.0, 2.5 },
          1,
          [] (auto& s)
          {
              s.gainDb[5] = 8.0f;
              s.frequencyHz[5] = 5000.0f;
              s.qFactor[5] = 12.0f;
              s.shelfMode[5] = true;
          } },
        { "low cut 36 dB/oct",
          { Prototype::highPass, 300.0, 0.0, 0.707 },
          3,
          [] (auto& s)
          {
              s.lowCutEnabled = true;
              s.lowCutFrequencyHz = 300.0f;
              s.lowCutSlope = 4.06f;
          } },
        { "high cut 24 dB/oct",
          { Prototype::lowPass, 4000.0, 0.0, 0.707 },
          2,
          [] (auto& s)
          {
              s.highCutEnabled = true;
              s.highCutFrequencyHz = 4000.0f;
              s.highCutSlope = 2.08f;
          } },
    };

    const double frequencies[] { 50.0, 200.0, 700.0, 1000.0, 2500.0, 4000.0, 9000.0, 16000.0 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts again from the defaults so that no band or cut of the previous case stays active.
        chain.settings = {};
        c.apply (chain.settings);
        chain.snapSmoothers();

        for (double f : frequencies)
        {
            // Identical sections in series multiply their magnitudes, hence the power of
            // `sections`.
            const double expectedDb = 20.0 * std::log10 (std::pow (c.expected.magnitude (f, rate), c.sections));
            const double measuredDb = 20.0 * std::log10 (measuredGain (chain, f, rate));

            // Far down in a stop band only an upper bound is checked. The 36 dB/oct low cut at 300
            // Hz, for instance, should be about 93 dB down at 50 Hz, where tiny residues would
            // upset a 0.01 dB comparison.
            if (expectedDb > -60.0)
                EXPECT_NEAR (measuredDb, expectedDb, 0.01) << f << " Hz";
            else
                EXPECT_LT (measuredDb, -55.0) << f << " Hz";
        }
    }
}

//==============================================================================
TEST_F (EqChainTest, NonNormalInputIsFilteredAsSilenceOnBothChannels)
{
    setBusy (chain.settings);
    chain.snapSmoothers();
    EqChain reference;
    reference.prepare (rate);
    reference.settings = chain.settings;
    reference.snapSmoothers();

    auto input = noise (2, 2048, 3, 0.5f);
    auto cleaned = input;
    // Besides NaN and infinity, 1.0e-40f stands for subnormal numbers, which lie below float's
    // smallest normal value of about 1.18e-38 and are treated as zero too.
    const float bad[] { nan, inf, -inf, 1.0e-40f, -nan };

    for (int k = 0; k < 5; ++k)
        for (int c = 0; c < 2; ++c)
        {
            // The channels are hit seven samples apart, so a bad sample in one that disturbed the
            // other would show. The last position is 1307, inside the 2048 samples.
            const int i = 100 + 300 * k + 7 * c;
            input.setSample (c, i, bad[k]);
            cleaned.setSample (c, i, 0.0f);
        }

    const auto output = processInBlocks (chain, input, 512);
    const auto expected = processInBlocks (reference, cleaned, 512);

    // Identical bits over the whole length show that a bad sample leaves nothing behind in the
    // filter memory either.
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (bitIdentical (output, c, expected, c)) << "channel " << c;
}

TEST_F (EqChainTest, BandMemoryRecoversFromANonFiniteBlock)
{
    EqChain unprepared; // no ramps, so a NaN setting lasts exactly one block
    EqChain reference;

    for (auto* c : { &unprepared, &reference })
    {
        c->settings.gainDb[2] = 8.0f;
        c->settings.gainDb[4] = -5.0f;
    }

    const auto input = noise (2, 512, 11, 0.5f);
    auto history = input;
    // The output is dropped on purpose; the call fills the filter memory, so the NaN block meets
    // filters that are already running.
    processInBlocks (unprepared, history, 512);

    // The input stays finite here: the NaN enters through the gain and so through the filter
    // design, a path that checking input samples cannot cover.
    unprepared.settings.gainDb[2] = nan;
    auto poisoned = processInBlocks (unprepared, input, 512);
    EXPECT_EQ (poisoned.getSample (0, 0), 0.0f) << "a NaN result is written as silence";
    unprepared.settings.gainDb[2] = 8.0f;

    const auto signal = noise (2, 8192, 12, 0.5f);
    const auto output = processInBlocks (unprepared, signal, 512);
    const auto expected = processInBlocks (reference, signal, 512);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << "channel " << c << ", sample " << i;

        // Different histories die away: the filters are the same.
        for (int i = 4096; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), expected.getSample (c, i), 1.0e-5f) << "sample " << i;
    }
}

TEST_F (EqChainTest, ResultsBeyondFloatsRangeAreWrittenAsSilenceAndTheCutsRecover)
{
    for (const bool highCut : { false, true })
        for (const int numChannels : { 1, 2 })
        {
            SCOPED_TRACE ((highCut ? "high cut, " : "no cut, ") + std::to_string (numChannels) + " channels");
            EqChain boosted, reference; // unprepared: no ramps

            for (auto* c : { &boosted, &reference })
            {
                c->settings.gainDb[5] = 18.0f; // a high shelf: the burst dies away soon
                c->settings.shelfMode[5] = true;
                c->settings.frequencyHz[5] = 2000.0f;
                c->settings.highCutEnabled = highCut;
                c->settings.highCutSlope = 10.0f;
            }

            const auto input = noise (numChannels, 8192, 13, 0.25f);
            auto hostile = input;
            auto cleaned = input;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 1000; i < 1100; ++i)
                {
                    // Close to float's largest value, about 3.4e38, and alternating in sign, which
                    // is a tone at half the sample rate. The high shelf raises it by 18 dB, a
                    // factor of about 7.9, to some 2.4e39.
                    hostile.setSample (c, i, i % 2 == 0 ? 3.0e38f : -3.0e38f);
                    cleaned.setSample (c, i, 0.0f);
                }

            const auto output = processInBlocks (boosted, hostile, 512);
            const auto expected = processInBlocks (reference, cleaned, 512);
            int silenced = 0;

            for (int c = 0; c < numChannels; ++c)
            {
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << "channel " << c << ", sample " << i;

                // Counts exact zeros inside the burst, the mark of results that did not fit into a
                // float.
                for (int i = 1000; i < 1100; ++i)
                    silenced += output.getSample (c, i) == 0.0f ? 1 : 0;

                // Some 5000 samples after the burst its remains must have faded, so the chain
                // matches one that heard silence in its place. Had an infinity or NaN stayed in
                // the memory, the two would never meet again.
                for (int i = 6144; i < output.getNumSamples(); ++i)
                    ASSERT_NEAR (output.getSample (c, i), expected.getSample (c, i), 1.0e-5f) << "sample " << i;
            }

            // Required only without the high cut, since a low pass strongly attenuates an
            // alternation at half the sample rate and overflow is then not certain.
            if (! highCut)
            {
                EXPECT_GT (silenced, 0) << "the boost takes the burst beyond float's range";
            }
        }
}

TEST_F (EqChainTest, MonoBlocksLeaveTheSecondChannelAlone)
{
    setBusy (chain.settings);
    chain.snapSmoothers();
    EqChain reference;
    reference.prepare (rate);
    reference.settings = chain.settings;
    reference.snapSmoothers();

    const auto first = noise (2, 1000, 21, 0.5f);
    // Both chains get the same stereo history, so the mono block that follows in only one of them
    // is their sole difference.
    processInBlocks (chain, first, 256);
    processInBlocks (reference, first, 256);

    const auto mono = noise (1, 700, 22, 0.5f);
    const auto monoOut = processInBlocks (chain, mono, 256);
    // Makes sure the mono block really was filtered; otherwise an untouched second channel would
    // prove nothing.
    EXPECT_FALSE (bitIdentical (mono, 0, monoOut, 0));

    const auto second = noise (2, 1000, 23, 0.5f);
    const auto output = processInBlocks (chain, second, 256);
    const auto expected = processInBlocks (reference, second, 256);

    // Channel 1 carries on from its memory as if the mono block had not happened, while channel 0
    // must differ because its memory moved on with it.
    EXPECT_TRUE (bitIdentical (output, 1, expected, 1));
    EXPECT_FALSE (bitIdentical (output, 0, expected, 0));
}

TEST_F (EqChainTest, ChannelsAndBlockSizesDoNotChangeTheResult)
{
    setBusy (chain.settings);
    // Needed for the comparison: coefficients follow the ramps in block steps, so with ramps
    // running the result would depend on the block size.
    chain.snapSmoothers();
    const auto input = noise (2, 5000, 31, 0.5f);
    const auto stereo = processInBlocks (chain, input, 512);

    for (int blockSize : { 1, 7, 255, 256, 257, 5000 })
    {
        SCOPED_TRACE (blockSize);
        EqChain other;
        other.prepare (rate);
        other.settings = chain.settings;
        other.snapSmoothers();

        juce::AudioBuffer<float> left (1, input.getNumSamples());
        left.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
        // The left channel on its own must equal the left channel of the stereo run, which ties
        // mono and stereo processing together bit for bit.
        EXPECT_TRUE (bitIdentical (processInBlocks (other, left, blockSize), 0, stereo, 0));

        // The mono run has filled channel 0's memory; without clearing it the stereo run would not
        // start from silence.
        other.reset();
        const auto again = processInBlocks (other, input, blockSize);
        EXPECT_TRUE (bitIdentical (again, 0, stereo, 0));
        EXPECT_TRUE (bitIdentical (again, 1, stereo, 1));
    }
}

//==============================================================================
// Cut sections written out one by one, with the chain's own coefficients.
class CascadeModel
{
public:
    float process (float input, const CutCoefficients& c, int order)
    {
        double x = input;

        // Only the first `order` sections run. The others keep their state untouched, which is the
        // rule the chain is tested for; with order 0 the input comes back unchanged.
        for (int k = 0; k < order; ++k)
        {
            auto& s = sections[k];
            const double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
            // The right side is built completely before it is assigned, so the old x1 and y1 move
            // into the second delay places before the new values replace them.
            s = { x, s.x1, y, s.y1 };
            x = y;
        }

        // The signal stays double between sections and is rounded to float once, at the end.
        // Rounding after each section would break the exact comparison with the chain.
        return static_cast<float> (x);
    }

private:
    BiquadState sections[EqChain::maxCutSections];
};

TEST_F (EqChainTest, ChangingACutsOrderKeepsEverySectionsMemory)
{
    for (bool highCut : { false, true })
    {
        SCOPED_TRACE (highCut ? "high cut" : "low cut");
        chain.settings = {};
        chain.reset();
        // References let one body drive either cut: writing to `enabled` and `slope` changes the
        // chain's own settings.
        auto& enabled = highCut ? chain.settings.highCutEnabled : chain.settings.lowCutEnabled;
        auto& slope = highCut ? chain.settings.highCutSlope : chain.settings.lowCutSlope;
        (highCut ? chain.settings.highCutFrequencyHz : chain.settings.lowCutFrequencyHz) = 700.0f;
        chain.snapSmoothers();
        CascadeModel model;

        // 2, 4, 2, 4 sections, then off, then 6, 4, 3, 5, 1 and 6.
        const struct
        {
            bool on;
            float code;
            // Orders go down and up again so that parked sections return: after 4, 2, 4 the third
            // and fourth sections must resume with the memory of the second block, and the
            // six-section blocks after the cut was off bring back older states still.
            int order;
        } blocks[] { { true, 2.08f, 2 },  { true, 6.04f, 4 }, { true, 2.08f, 2 }, { true, 6.04f, 4 },
                     { false, 6.04f, 0 }, { true, 10.0f, 6 }, { true, 6.04f, 4 }, { true, 4.06f, 3 },
                     { true, 8.02f, 5 },  { true, 0.1f, 1 },  { true, 10.0f, 6 } };

        int seed = 40;

        for (const auto& b : blocks)
        {
            enabled = b.on;
            slope = b.code;
            auto block = noise (1, 300, ++seed, 0.5f);
            const auto input = block;
            chain.process (block);
            ASSERT_EQ (highCut ? chain.getHighCutOrder() : chain.getLowCutOrder(), b.order);

            // Read after process(), so these are the coefficients the block was just filtered
            // with.
            const auto& c = highCut ? chain.getHighCutCoefficients() : chain.getLowCutCoefficients();

            // Exact equality is possible because the default bands are flat and pass samples bit
            // for bit, leaving the cut as the only filter at work.
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_EQ (block.getSample (0, i), model.process (input.getSample (0, i), c, b.order))
                    << "order " << b.order << ", sample " << i;
        }
    }
}

TEST_F (EqChainTest, NonFiniteCutDesignTurnsTheCutOffForTheBlock)
{
    chain.settings.lowCutEnabled = true;
    chain.settings.lowCutSlope = 6.04f;
    chain.settings.highCutEnabled = true;
    chain.settings.highCutSlope = 10.0f;
    chain.settings.lowCutFrequencyHz = nan;
    chain.settings.highCutFrequencyHz = nan;
    // Puts the NaN into the smoothers at once, so the very next design sees it.
    chain.snapSmoothers();

    const auto input = noise (2, 512, 51, 0.5f);
    auto output = processInBlocks (chain, input, 512);

    // Order 0 despite slope codes that stand for four and six sections: a cut without a usable
    // design is bypassed with unit coefficients, so the block passes bit for bit.
    EXPECT_EQ (chain.getLowCutOrder(), 0);
    EXPECT_EQ (chain.getHighCutOrder(), 0);
    EXPECT_EQ (chain.getLowCutCoefficients().b0, 1.0);
    EXPECT_EQ (chain.getHighCutCoefficients().a1, 0.0);
    EXPECT_TRUE (bitIdentical (input, 0, output, 0));
    EXPECT_TRUE (bitIdentical (input, 1, output, 1));

    // Designed again as soon as the frequency is usable.
    chain.settings.lowCutFrequencyHz = 100.0f;
    chain.settings.highCutFrequencyHz = 9000.0f;
    // Replaces the NaN held by the smoothers straight away, so that no ramp has to start from it.
    chain.snapSmoothers();
    output = processInBlocks (chain, input, 512);
    EXPECT_EQ (chain.getLowCutOrder(), 4);
    EXPECT_EQ (chain.getHighCutOrder(), 6);
    EXPECT_FALSE (bitIdentical (input, 0, output, 0));
}

TEST_F (EqChainTest, FrequenciesAtOrAboveHalfTheRateStayStable)
{
    // Half the rate is now 16000 Hz, so band 4 sits exactly on it, and band 5 and the high cut lie
    // above it.
    chain.prepare (32000.0);
    chain.settings.gainDb[5] = 12.0f;
    chain.settings.frequencyHz[5] = 20000.0f;
    chain.settings.gainDb[4] = -9.0f;
    chain.settings.frequencyHz[4] = 16000.0f;
    chain.settings.highCutEnabled = true;
    chain.settings.highCutFrequencyHz = 20000.0f;
    chain.settings.highCutSlope = 10.0f;
    chain.snapSmoothers();

    const auto output = processInBlocks (chain, noise (2, 32000, 61, 0.5f), 512);

    // Looks at the second half of one second only: an unstable filter grows exponentially and
    // would have passed the limit by then, while the start-up transient is left out.
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (output.getMagnitude (c, 16000, 16000), 20.0f) << "channel " << c;

    // The cut stays at full order, so an excessive frequency is not handled like a NaN one, which
    // would switch the cut off.
    EXPECT_EQ (chain.getHighCutOrder(), 6);
}

TEST_F (EqChainTest, EmptyBlockChangesNothing)
{
    // Left unsnapped on purpose: the first block covers 300 of the 959 ramp samples, so the empty
    // blocks arrive while values are still moving.
    setBusy (chain.settings);
    EqChain reference;
    reference.prepare (rate);
    reference.settings = chain.settings;

    // Both mid-ramp, then a gap of zero samples in one of them only.
    const auto first = noise (2, 300, 71, 0.5f);
    processInBlocks (chain, first, 300);
    processInBlocks (reference, first, 300);

    juce::AudioBuffer<float> empty (2, 0);
    chain.process (empty);
    // No channels at all is a separate case from channels without samples, and process() has to
    // accept both.
    juce::AudioBuffer<float> noChannels;
    chain.process (noChannels);

    const auto second = noise (2, 2000, 72, 0.5f);
    const auto output = processInBlocks (chain, second, 300);
    const auto expected = processInBlocks (reference, second, 300);

    // These comparisons carry the test. By the end both ramps have long arrived, so only the
    // samples could show that an empty block had moved a ramp or touched the filter memory.
    EXPECT_TRUE (bitIdentical (output, 0, expected, 0));
    EXPECT_TRUE (bitIdentical (output, 1, expected, 1));
    EXPECT_EQ (chain.getSmoothedGainDb (0), reference.getSmoothedGainDb (0));
}

TEST_F (EqChainTest, ResetClearsFilterMemoryOnly)
{
    setBusy (chain.settings);
    chain.snapSmoothers();
    const auto input = noise (2, 1024, 81, 0.5f);
    const auto first = processInBlocks (chain, input, 256);

    chain.reset();
    // Until the next block the reported orders are 1 and the band coefficients zero, even though
    // both cuts are set to six sections. The smoothed gain keeps its 5 dB, so a reset starts no
    // ramp.
    EXPECT_EQ (chain.getLowCutOrder(), 1);
    EXPECT_EQ (chain.getHighCutOrder(), 1);
    EXPECT_EQ (chain.getBandCoefficients (2).b0, 0.0);
    EXPECT_EQ (chain.getSmoothedGainDb (0), 5.0f);

    const auto second = processInBlocks (chain, input, 256);
    // An identical second run shows that process() designs its filters again before using them;
    // the zeroed coefficients would otherwise silence the bands.
    EXPECT_TRUE (bitIdentical (first, 0, second, 0));
    EXPECT_TRUE (bitIdentical (first, 1, second, 1));
}
} // namespace
