/*
 * Filters a block of mono or stereo audio in place: a low cut, then bell or shelf bands in
 * parallel, then a high cut. process() moves the parameter smoothers on by one block, designs
 * coefficients from the values they reach and then filters, so coefficients stay constant within a
 * block. Filter memory lives in the band and cut states between calls; filterBlock() works on
 * local copies and writes them back at its end. The lane types let the same templates run one
 * channel or two. prepare() supplies the sample rate and ramp length the designs and smoothers
 * need, so it comes before process().
 */
#include "dsp/EqChain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #include <emmintrin.h>
  // Selects the __m128d version of StereoLanes and lets mono cascades run their sections in pairs.
  // Without it a scalar StereoLanes offers the same arithmetic in the same order.
  #define MIRVEL_EQ_SSE2 1
#else
  #define MIRVEL_EQ_SSE2 0
#endif

// The sections are bit-exact only if every product is rounded before its sum.
#if defined(__clang__)
  #pragma clang fp contract(off)
#endif

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float rampSeconds = 0.02f;
// A band whose gain is closer to 0 dB than this gets unit coefficients instead of a design.
constexpr float unitBandLimitDb = 0.1f;
// Overlap weighting counts bands with at least this much boost or cut. Quieter bands neither lose
// weight nor take any from others.
constexpr float activeBandLimitDb = 0.5f;
// Twice a cut section's Q, so Q is 0.707 and each section is about 3 dB down at the cutoff.
// Sections in series add up: a cut of four is about 12 dB down there.
constexpr double cutQTimesTwo = 1.414;

// Frequencies at or above half the rate would give unstable designs.
constexpr double topDesignFraction = 0.4999;

// The smallest magnitude that rounds to infinity as a float.
constexpr double floatOverflow = 0x1.ffffffp127;

constexpr BandCoefficients unitBand() noexcept { return { 0.0, 0.0, 1.0, 0.0, 0.0 }; }
// b0 = 1 and the rest 0 gives y = x. designCut() pairs it with order 0, for which no section is
// run at all.
constexpr CutCoefficients unitCut() noexcept { return { 1.0, 0.0, 0.0, 0.0, 0.0 }; }

//==============================================================================
// One value per channel: a double for mono, a pair of doubles for stereo so
// that both channels' independent sections run side by side.
struct MonoLanes
{
    double v;

    static MonoLanes splat (double d) noexcept { return { d }; }
    // Drops the right value, so shared code can pass both channels' states whatever the lane
    // count.
    static MonoLanes gather (double left, double) noexcept { return { left }; }
    // Leaves the second target as it was, so a mono block does not disturb the right channel's
    // stored filter memory.
    void scatter (double& left, double&) const noexcept { left = v; }

    static MonoLanes load (const float* left, const float*, int i) noexcept
    {
        return { static_cast<double> (left[i]) };
    }

    void store (float* left, float*, int i) const noexcept { left[i] = static_cast<float> (fittingFloat().v); }

    MonoLanes roundedToFloat() const noexcept
    {
        // Narrowing and widening again gives the value a later stage would have read back from a
        // float buffer.
        return { static_cast<double> (static_cast<float> (fittingFloat().v)) };
    }

    // The value where a float can hold it, else +0 (NaN included). Every store and
    // rounding goes through it, so a result beyond float's range becomes silence.
    MonoLanes fittingFloat() const noexcept { return { std::abs (v) < floatOverflow ? v : 0.0 }; }

    // Zero, subnormal, infinite and NaN values become +0.
    MonoLanes normalOrZero() const noexcept
    {
        const double magnitude = std::abs (v);
        // Comparisons with NaN are false, so NaN takes the zero branch without a test of its own.
        return { (magnitude >= DBL_MIN && magnitude <= DBL_MAX) ? v : 0.0 };
    }

    bool isFinite() const noexcept { return std::abs (v) <= DBL_MAX; }

    friend MonoLanes operator+ (MonoLanes a, MonoLanes b) noexcept { return { a.v + b.v }; }
    friend MonoLanes operator- (MonoLanes a, MonoLanes b) noexcept { return { a.v - b.v }; }
    friend MonoLanes operator* (MonoLanes a, MonoLanes b) noexcept { return { a.v * b.v }; }
};

#if MIRVEL_EQ_SSE2
// Lane 0, the low half, is the left channel and lane 1 the right. The member v exists in this
// version but not in the scalar one, so code that reads it from a StereoLanes has to sit inside an
// SSE2 block.
struct StereoLanes
{
    __m128d v;

    static StereoLanes splat (double d) noexcept { return { _mm_set1_pd (d) }; }
    // _mm_set_pd takes the high lane first, hence the swapped arguments.
    static StereoLanes gather (double left, double right) noexcept { return { _mm_set_pd (right, left) }; }

    void scatter (double& left, double& right) const noexcept
    {
        _mm_storel_pd (&left, v);
        _mm_storeh_pd (&right, v);
    }

    static StereoLanes load (const float* left, const float* right, int i) noexcept
    {
        // The channels are separate buffers, so one float is loaded from each, the two are
        // interleaved as (left, right) and both are widened in a single conversion.
        return { _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i))) };
    }

    void store (float* left, float* right, int i) const noexcept
    {
        // The conversion puts both floats in the lower half of f, so the right one has to be
        // shuffled down to element 0 before it can be stored.
        const __m128 f = _mm_cvtpd_ps (fittingFloat().v);
        _mm_store_ss (left + i, f);
        _mm_store_ss (right + i, _mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    StereoLanes roundedToFloat() const noexcept { return { _mm_cvtps_pd (_mm_cvtpd_ps (fittingFloat().v)) }; }

    StereoLanes fittingFloat() const noexcept
    {
        // -0.0 has just its sign bit set, so the and-not clears that bit and leaves the absolute
        // value.
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
        // The comparison fills a lane with ones or zeros, zeros for NaN. The AND then keeps v's
        // bits or leaves +0, with no branch and independently for each channel.
        return { _mm_and_pd (v, _mm_cmplt_pd (magnitude, _mm_set1_pd (floatOverflow))) };
    }

    StereoLanes normalOrZero() const noexcept
    {
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
        const __m128d isNormal = _mm_and_pd (_mm_cmpge_pd (magnitude, _mm_set1_pd (DBL_MIN)),
                                             _mm_cmple_pd (magnitude, _mm_set1_pd (DBL_MAX)));
        return { _mm_and_pd (v, isNormal) };
    }

    bool isFinite() const noexcept
    {
        const __m128d difference = _mm_sub_pd (v, v); // NaN unless finite
        // The mask has one bit per lane, so 3 means both are finite. One bad lane makes the whole
        // pair count as not finite.
        return _mm_movemask_pd (_mm_cmpord_pd (difference, difference)) == 3;
    }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
};
#else
struct StereoLanes
{
    double l, r;

    static StereoLanes splat (double d) noexcept { return { d, d }; }
    static StereoLanes gather (double left, double right) noexcept { return { left, right }; }
    void scatter (double& left, double& right) const noexcept
    {
        left = l;
        right = r;
    }

    static StereoLanes load (const float* left, const float* right, int i) noexcept
    {
        return { static_cast<double> (left[i]), static_cast<double> (right[i]) };
    }

    void store (float* left, float* right, int i) const noexcept
    {
        // MonoLanes ignores its right pointer, so null will do, and each channel is passed as that
        // struct's left.
        MonoLanes { l }.store (left, nullptr, i);
        MonoLanes { r }.store (right, nullptr, i);
    }

    StereoLanes roundedToFloat() const noexcept
    {
        return { MonoLanes { l }.roundedToFloat().v, MonoLanes { r }.roundedToFloat().v };
    }

    StereoLanes normalOrZero() const noexcept
    {
        return { MonoLanes { l }.normalOrZero().v, MonoLanes { r }.normalOrZero().v };
    }

    bool isFinite() const noexcept { return MonoLanes { l }.isFinite() && MonoLanes { r }.isFinite(); }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { a.l * b.l, a.r * b.r }; }
};
#endif

template <int numLanes>
using Lanes = std::conditional_t<numLanes == 2, StereoLanes, MonoLanes>;

// Memory of one second-order section: x1 and y1 are the latest input and output, x2 and y2 the
// ones before. Inside a two-sample step the roles are swapped for a moment, so the names hold
// again after an even number of samples.
template <typename V>
struct Section
{
    V x1, x2, y1, y2;
};

// Coefficients already divided by a0. The feedback terms a1 and a2 are subtracted in the
// recurrence, so they keep the sign they have in the denominator.
template <typename V>
struct Coefficients
{
    V b0, b1, b2, a1, a2;
};

// Direct form I. The new input and output overwrite the oldest ones, so two
// successive samples swap the roles of (x1, x2) and of (y1, y2) instead of
// moving every value along.
template <typename V>
inline V runSection (const Coefficients<V>& c, V x, const V& x1, V& x2, const V& y1, V& y2) noexcept
{
    // The old x2 and y2 are read here before the next two lines overwrite them. The terms are
    // summed from left to right, and the other overload has to keep the same order to round alike.
    const V y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    // After this the slot called x2 holds the newest input. For the next sample the caller must
    // pass it as x1 and the former x1 as x2, and likewise for y.
    x2 = x;
    y2 = y;
    return y;
}

// Shifts the history along instead, so the names are right after a single sample. It suits places
// that cannot work in twos: the ends of a cascade and the one-section cuts inside the mono band
// loop.
template <typename V>
inline V runSection (Section<V>& s, const Coefficients<V>& c, V x) noexcept
{
    const V y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

#if MIRVEL_EQ_SSE2
inline double lane (__m128d v, int index) noexcept { return _mm_cvtsd_f64 (index == 0 ? v : _mm_unpackhi_pd (v, v)); }

// The steady part of a mono cascade, where every section runs at every step:
// sections 2j and 2j + 1 share a pair of lanes, each lane doing exactly what
// the one-section-at-a-time loop does. An odd order leaves the last lane
// filtering a copy nobody reads. Returns the first step it did not take.
template <int order>
int runSteadyStepsInPairs (Section<MonoLanes>* s, MonoLanes* pipe, const Coefficients<MonoLanes>& c, MonoLanes* samples,
                           int i, int numSamples) noexcept
{
    // Order 4 gives two pairs with the final output in pair 1, lane 1. Order 3 also gives two
    // pairs, but the final output is in pair 1, lane 0, and lane 1 is the spare.
    constexpr int numPairs = (order + 1) / 2;
    constexpr int lastPair = (order - 1) / 2;
    constexpr int lastLane = (order - 1) % 2;

    // All sections of a cut are identical, so both lanes of each pair get the same coefficients.
    const Coefficients<StereoLanes> pc { StereoLanes::splat (c.b0.v), StereoLanes::splat (c.b1.v),
                                         StereoLanes::splat (c.b2.v), StereoLanes::splat (c.a1.v),
                                         StereoLanes::splat (c.a2.v) };
    Section<StereoLanes> p[static_cast<size_t> (numPairs)];
    __m128d out[static_cast<size_t> (numPairs)]; // out[j]: the latest outputs of sections 2j and 2j + 1

    for (int j = 0; j < numPairs; ++j)
    {
        const int a = 2 * j, b = 2 * j + 1;
        const Section<MonoLanes> spare {};
        const auto& sb = b < order ? s[b] : spare;
        p[j] = { StereoLanes::gather (s[a].x1.v, sb.x1.v), StereoLanes::gather (s[a].x2.v, sb.x2.v),
                 StereoLanes::gather (s[a].y1.v, sb.y1.v), StereoLanes::gather (s[a].y2.v, sb.y2.v) };
        // Picks up the outputs that the lead-in steps left in pipe, as the first paired step takes
        // them as its inputs.
        out[j] = _mm_set_pd (b < order ? pipe[b].v : 0.0, pipe[a].v);
    }

    // Each pair's input is the previous step's outputs one section down.
    auto step = [&] (int index, auto swapped) noexcept
    {
        constexpr bool swap = decltype (swapped)::value;

        // Runs from the last pair down, because pair j needs the outputs pair j - 1 made at the
        // previous step. Going upwards would feed it this step's outputs and drop the delay
        // between sections.
        for (int j = numPairs - 1; j >= 0; --j)
        {
            // Lane 0 of pair j takes section 2j - 1's output and lane 1 takes section 2j's, which
            // is what the shuffle picks from the two neighbours. In pair 0 the new sample stands
            // in for the missing section below.
            const __m128d in = j == 0 ? _mm_unpacklo_pd (_mm_set_sd (samples[index].v), out[0])
                                      : _mm_shuffle_pd (out[j - 1], out[j], 1);
            auto& q = p[j];
            out[j] = (swap ? runSection (pc, StereoLanes { in }, q.x2, q.x1, q.y2, q.y1)
                           : runSection (pc, StereoLanes { in }, q.x1, q.x2, q.y1, q.y2))
                         .v;
        }

        // The last section lags the first by order - 1 samples. The slot written here was already
        // read by section 0, at an earlier step, so working in place loses no input.
        samples[index - (order - 1)] = { lane (out[lastPair], lastLane) };
    };

    // Whole pairs of steps leave the history names in their normal roles. With order 4 and 256
    // samples, steps 3 to 254 run here and 255 is returned for the caller to finish.
    for (; i + 1 < numSamples; i += 2)
    {
        step (i, std::false_type {});
        step (i + 1, std::true_type {});
    }

    // Hands the memory and latest outputs back to the scalar arrays for the lead-out steps. With
    // an odd order the last sb is scratch and is dropped.
    for (int j = 0; j < numPairs; ++j)
    {
        const int a = 2 * j, b = 2 * j + 1;
        Section<MonoLanes> sb;
        p[j].x1.scatter (s[a].x1.v, sb.x1.v);
        p[j].x2.scatter (s[a].x2.v, sb.x2.v);
        p[j].y1.scatter (s[a].y1.v, sb.y1.v);
        p[j].y2.scatter (s[a].y2.v, sb.y2.v);
        pipe[a].v = lane (out[j], 0);

        if (b < order)
        {
            s[b] = sb;
            pipe[b].v = lane (out[j], 1);
        }
    }

    return i;
}
#endif

// Runs `order` identical sections over the block in place. At step i section k
// filters sample i - k, taking the output section k - 1 produced at step i - 1,
// so the sections' recurrences overlap instead of waiting on one another.
template <int order, typename V>
void runCascade (Section<V>* sections, const Coefficients<V>& coefficients, V* samples, int numSamples) noexcept
{
    const Coefficients<V> c = coefficients; // a local copy cannot alias the samples
    Section<V> s[static_cast<size_t> (order)];
    V pipe[static_cast<size_t> (order)] {}; // pipe[k]: the latest output of section k

    // Just the first `order` sections are loaded and later written back; those above keep the
    // memory they had.
    for (int k = 0; k < order; ++k)
        s[k] = sections[k];

    // Runs one step while some sections have no sample, at either end of the block. Section k
    // needs 0 <= i - k < numSamples: with order 4 and 256 samples, step 1 runs sections 0 and 1,
    // and step 257 runs 2 and 3. The limits also cover blocks shorter than the cascade.
    auto partialStep = [&] (int i) noexcept
    {
        const int first = std::max (0, i - numSamples + 1);
        const int last = std::min (order - 1, i);

        // Counts down so that pipe[k - 1] still holds the previous step's output when section k
        // reads it.
        for (int k = last; k >= first; --k)
            pipe[k] = runSection (s[k], c, k == 0 ? samples[i] : pipe[k - 1]);

        // The last section has nothing to deliver until step order - 1, when it produces sample 0.
        if (last == order - 1)
            samples[i - (order - 1)] = pipe[order - 1];
    };

    // The final sample enters section 0 at step numSamples - 1 and takes order - 1 more steps to
    // come out of the last section.
    const int numSteps = numSamples + order - 1;
    int i = 0;

    for (; i < order - 1; ++i)
        partialStep (i);

#if MIRVEL_EQ_SSE2
    // A single section has no partner to share lanes with, so order 1 stays with the scalar loop.
    if constexpr (std::is_same_v<V, MonoLanes> && order > 1)
        if (i + 1 < numSamples)
            i = runSteadyStepsInPairs<order> (s, pipe, c, samples, i, numSamples);
#endif

    // Every section runs: two steps at a time, the second with the roles swapped back.
    for (; i + 1 < numSamples; i += 2)
    {
        for (int k = order - 1; k > 0; --k)
            pipe[k] = runSection (c, pipe[k - 1], s[k].x1, s[k].x2, s[k].y1, s[k].y2);

        pipe[0] = runSection (c, samples[i], s[0].x1, s[0].x2, s[0].y1, s[0].y2);
        samples[i - (order - 1)] = pipe[order - 1];

        for (int k = order - 1; k > 0; --k)
            pipe[k] = runSection (c, pipe[k - 1], s[k].x2, s[k].x1, s[k].y2, s[k].y1);

        pipe[0] = runSection (c, samples[i + 1], s[0].x2, s[0].x1, s[0].y2, s[0].y1);
        samples[i + 1 - (order - 1)] = pipe[order - 1];
    }

    // Lead-out, which also takes the one full step left over when the steady steps were odd in
    // number.
    for (; i < numSteps; ++i)
        partialStep (i);

    for (int k = 0; k < order; ++k)
        sections[k] = s[k];
}

// Turns the run-time order into a template argument, so the inner loops have fixed lengths. An
// order without a case leaves the samples unfiltered, so a larger section limit needs new cases
// here.
template <typename V>
void runCascade (Section<V>* sections, int order, const Coefficients<V>& c, V* samples, int numSamples) noexcept
{
    switch (order)
    {
        case 1: runCascade<1> (sections, c, samples, numSamples); break;
        case 2: runCascade<2> (sections, c, samples, numSamples); break;
        case 3: runCascade<3> (sections, c, samples, numSamples); break;
        case 4: runCascade<4> (sections, c, samples, numSamples); break;
        case 5: runCascade<5> (sections, c, samples, numSamples); break;
        case 6: runCascade<6> (sections, c, samples, numSamples); break;
        default: break;
    }
}

template <typename V>
Coefficients<V> splat (const CutCoefficients& c) noexcept
{
    return { V::splat (c.b0), V::splat (c.b1), V::splat (c.b2), V::splat (c.a1), V::splat (c.a2) };
}

// Copies by field name, as the band and cut coefficients are separate types. Both channels share
// one design, so each value fills every lane.
template <typename V>
Coefficients<V> splat (const BandCoefficients& c) noexcept
{
    return { V::splat (c.b0), V::splat (c.b1), V::splat (c.b2), V::splat (c.a1), V::splat (c.a2) };
}

// Loads all sections, including those above the current order, so that scatterCascade() can write
// the full set back and leave the idle ones unchanged.
template <typename V>
void gatherCascade (const CascadeState (&states)[2], Section<V>* sections) noexcept
{
    for (int k = 0; k < EqChain::maxCutSections; ++k)
        sections[k] = { V::gather (states[0].x1[k], states[1].x1[k]), V::gather (states[0].x2[k], states[1].x2[k]),
                        V::gather (states[0].y1[k], states[1].y1[k]), V::gather (states[0].y2[k], states[1].y2[k]) };
}

template <typename V>
void scatterCascade (const Section<V>* sections, CascadeState (&states)[2]) noexcept
{
    for (int k = 0; k < EqChain::maxCutSections; ++k)
    {
        sections[k].x1.scatter (states[0].x1[k], states[1].x1[k]);
        sections[k].x2.scatter (states[0].x2[k], states[1].x2[k]);
        sections[k].y1.scatter (states[0].y1[k], states[1].y1[k]);
        sections[k].y2.scatter (states[0].y2[k], states[1].y2[k]);
    }
}

bool isFinite (double v) noexcept { return std::abs (v) <= DBL_MAX; }
} // namespace

//==============================================================================
EqChain::EqChain() { reset(); }

// Sets the rate and ramp length and puts the smoothers straight on the current settings, so the
// next block does not glide in from older values. Filter memory is left to reset().
void EqChain::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    // The float 0.02 is a little below 0.02, so at 48 kHz the product is just under 960 and the
    // ramp is 959 steps long.
    const double steps = std::floor (newSampleRate * static_cast<double> (rampSeconds));
    // A NaN rate fails the comparison and gives 0, as does a rate too low for one step; changes
    // then jump at once. The upper limit keeps the cast within int.
    rampLength = steps >= 1.0 ? static_cast<int> (std::min (steps, 1.0e9)) : 0;

    auto prepareSmoother = [this] (juce::SmoothedValue<float>& smoother, float value)
    {
        smoother.reset (rampLength);
        smoother.setCurrentAndTargetValue (value);
    };

    for (int i = 0; i < numBands; ++i)
    {
        prepareSmoother (gainSmoothers[i], settings.gainDb[i]);
        prepareSmoother (frequencySmoothers[i], settings.frequencyHz[i]);
        prepareSmoother (qSmoothers[i], settings.qFactor[i]);
    }

    prepareSmoother (lowCutSmoother, settings.lowCutFrequencyHz);
    prepareSmoother (highCutSmoother, settings.highCutFrequencyHz);
}

// Silences the filters by clearing their memory. The coefficients and orders set here do not reach
// the audio through process(), which designs new ones before it filters. Smoothers are not
// touched, so a running ramp goes on.
void EqChain::reset()
{
    for (auto& channel : bandStates)
        for (auto& state : channel)
            state = {};

    for (int c = 0; c < 2; ++c)
    {
        lowCutStates[c] = {};
        highCutStates[c] = {};
    }

    for (auto& c : bandCoefficients)
        c = {};

    lowCutCoefficients = {};
    highCutCoefficients = {};
    lowCutOrder = 1;
    highCutOrder = 1;
}

// Ends any ramp at the present settings, so the next block is designed from them directly. Unlike
// prepare(), it leaves the ramp length alone.
void EqChain::snapSmoothers()
{
    for (int i = 0; i < numBands; ++i)
    {
        gainSmoothers[i].setCurrentAndTargetValue (settings.gainDb[i]);
        frequencySmoothers[i].setCurrentAndTargetValue (settings.frequencyHz[i]);
        qSmoothers[i].setCurrentAndTargetValue (settings.qFactor[i]);
    }

    lowCutSmoother.setCurrentAndTargetValue (settings.lowCutFrequencyHz);
    highCutSmoother.setCurrentAndTargetValue (settings.highCutFrequencyHz);
}

// Reports ramps already under way. A setting changed since the last process() does not count yet,
// because the smoothers receive their targets there.
bool EqChain::isSmoothing() const noexcept
{
    for (int i = 0; i < numBands; ++i)
        if (gainSmoothers[i].isSmoothing() || frequencySmoothers[i].isSmoothing() || qSmoothers[i].isSmoothing())
            return true;

    return lowCutSmoother.isSmoothing() || highCutSmoother.isSmoothing();
}

int EqChain::cutSectionsForSlope (float slopeCode) noexcept
{
    // Maps codes 0.1 to 10 linearly to 12 to 72 dB per octave. Code 5 gives 4.9 * 60 / 9.9 + 12 =
    // 41.7 dB, and 41.7 / 12 = 3.47 rounds to three sections.
    float slope = ((slopeCode - 0.1f) * 60.0f) / 9.9f + 12.0f;

    if (! (slope >= 12.0f)) // NaN too
        slope = 12.0f;

    slope = std::min (slope, 72.0f);
    const int sections = static_cast<int> (std::round (slope / 12.0f));
    return juce::jlimit (1, maxCutSections, sections);
}

double EqChain::shelfQ (float q) noexcept
{
    // Squeezes the band's Q range of 0.1 to 10 into 0.2 to 2.5 for shelves. A Q of 0.707 becomes
    // 0.607 * 2.3 / 9.9 + 0.2 = 0.34.
    const double mapped = (static_cast<double> (q) - 0.1) * 2.3 / 9.9 + 0.2;
    return juce::jlimit (0.2, 2.5, mapped);
}

//==============================================================================
void EqChain::process (juce::AudioBuffer<float>& buffer)
{
    // Asks for subnormals to be flushed until process() returns. filterBlock() checks whether that
    // took effect and picks its loops to match.
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Leaves before the smoothers move, so an empty block does not advance a ramp, and the skip
    // below cannot get a negative count.
    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Order matters: the designs read the smoothers' current values, and the filters read the
    // designs.
    advanceSmoothers (numSamples);
    designFilters();

    float* left = buffer.getWritePointer (0);

    // Channels past the second are left as they are.
    if (numChannels >= 2)
        filterBlock<2> (left, buffer.getWritePointer (1), numSamples);
    else
        filterBlock<1> (left, nullptr, numSamples);
}

// Moves each smoother by exactly numSamples steps, so the block is filtered with the values at its
// end. For a gain going from 0 to 6 dB over 959 steps, a first block of 512 uses 6 * 512 / 959 =
// 3.2 dB and the second uses 6 dB.
void EqChain::advanceSmoothers (int numSamples) noexcept
{
    auto advance = [numSamples] (juce::SmoothedValue<float>& smoother, float target)
    {
        // Setting an unchanged target does not restart the ramp, so this can run on every block.
        smoother.setTargetValue (target);
        smoother.skip (numSamples - 1);
        smoother.getNextValue();
    };

    for (int i = 0; i < numBands; ++i)
        advance (gainSmoothers[i], settings.gainDb[i]);

    for (int i = 0; i < numBands; ++i)
        advance (frequencySmoothers[i], settings.frequencyHz[i]);

    for (int i = 0; i < numBands; ++i)
        advance (qSmoothers[i], settings.qFactor[i]);

    advance (lowCutSmoother, settings.lowCutFrequencyHz);
    advance (highCutSmoother, settings.highCutFrequencyHz);
}

// Rebuilds all coefficients and weights on every block. Gains, frequencies and Qs come from the
// smoothers, while the cut switches, slopes and shelf modes come straight from the settings and so
// change at a block boundary without a ramp.
void EqChain::designFilters() noexcept
{
    float gains[numBands], frequencies[numBands];

    for (int i = 0; i < numBands; ++i)
    {
        gains[i] = gainSmoothers[i].getCurrentValue();
        frequencies[i] = frequencySmoothers[i].getCurrentValue();
        bandCoefficients[i] = makeBandCoefficients (i, frequencies[i], gains[i], qSmoothers[i].getCurrentValue());
    }

    designCut (settings.lowCutEnabled, settings.lowCutSlope, lowCutSmoother.getCurrentValue(), true, lowCutOrder,
               lowCutCoefficients);
    designCut (settings.highCutEnabled, settings.highCutSlope, highCutSmoother.getCurrentValue(), false, highCutOrder,
               highCutCoefficients);

    // Bands that overlap share their boost: each gives up to 30 % when another
    // active band sits less than an octave away.
    for (int j = 0; j < numBands; ++j)
    {
        double weight = 1.0;

        if (std::abs (gains[j]) >= activeBandLimitDb)
        {
            for (int k = 0; k < numBands; ++k)
            {
                // Written as a negated comparison so that a neighbour whose gain is NaN is skipped
                // too.
                if (k == j || ! (std::abs (gains[k]) >= activeBandLimitDb))
                    continue;

                float ratio = frequencies[k] / frequencies[j];

                // Folds the ratio to 1 or more, so a neighbour counts the same above or below.
                if (ratio < 1.0f)
                    ratio = 1.0f / ratio;

                const float octaves = std::log2 (ratio);

                // Neighbours at 1000 and 1414 Hz are half an octave apart, so each gets 0.7 + 0.3
                // * 0.5 = 0.85; at equal frequencies both get 0.7. Taking the minimum lets the
                // nearest neighbour decide, so several do not add up. Weights stay between 0.7 and
                // 1, and filterBlock() relies on their being positive.
                if (octaves < 1.0f)
                    weight = std::min (weight, 0.7 + 0.3 * static_cast<double> (octaves));
            }
        }

        bandWeights[j] = weight;
    }
}

double EqChain::designFrequency (float frequencyHz) const noexcept
{
    const double hz = frequencyHz;
    const double rate = sampleRate;

    // At 48 kHz a request for 24000 Hz or more is designed at 23995.2 Hz. Infinite and NaN values
    // pass through unchanged, and designCut() then rejects what comes of them.
    if (hz >= 0.5 * rate && isFinite (hz))
        return topDesignFraction * rate;

    return hz;
}

// Bell with a gain of A * A at its centre, which is why gainDb is divided by 40 and not 20: 6 dB
// gives A = 1.41 and a centre gain of about 2. Opposite gains swap numerator and denominator, so
// +6 dB and -6 dB cancel.
BandCoefficients EqChain::makePeakCoefficients (float frequencyHz, float gainDb, float q) const noexcept
{
    const double w0 = twoPi * designFrequency (frequencyHz) / static_cast<double> (sampleRate);
    const double c = std::cos (w0);
    const double A = std::pow (10.0, static_cast<double> (gainDb) / 40.0);
    const double alpha = std::sin (w0) / (2.0 * static_cast<double> (q));
    const double a0 = 1.0 + alpha / A;

    BandCoefficients r;
    r.b0 = (1.0 + alpha * A) / a0;
    r.b1 = (-2.0 * c) / a0;
    r.b2 = (1.0 - alpha * A) / a0;
    r.a1 = (-2.0 * c) / a0;
    r.a2 = (1.0 - alpha / A) / a0;
    return r;
}

// Picks the shape of one band. The flat test comes first and applies to shelves as well; after
// that only the first and last bands can be shelves, each by its own mode flag.
BandCoefficients EqChain::makeBandCoefficients (int band, float frequencyHz, float gainDb, float q) const noexcept
{
    if (std::abs (gainDb) < unitBandLimitDb)
        return unitBand();

    const bool lowShelf = band == 0 && settings.shelfMode[0];
    const bool highShelf = band == numBands - 1 && settings.shelfMode[numBands - 1];

    if (! lowShelf && ! highShelf)
        return makePeakCoefficients (frequencyHz, gainDb, q);

    const double w0 = twoPi * designFrequency (frequencyHz) / static_cast<double> (sampleRate);
    const double c = std::cos (w0);
    const double A = std::pow (10.0, static_cast<double> (gainDb) / 40.0);
    const double alpha = std::sin (w0) / (2.0 * shelfQ (q));
    const double beta = 2.0 * std::sqrt (A) * alpha;

    BandCoefficients r;

    // The low shelf reaches the gain A * A at 0 Hz and returns to 1 at half the sample rate.
    if (lowShelf)
    {
        const double a0 = (A + 1.0) + (A - 1.0) * c + beta;
        r.b0 = A * ((A + 1.0) - (A - 1.0) * c + beta) / a0;
        r.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0;
        r.b2 = A * ((A + 1.0) - (A - 1.0) * c - beta) / a0;
        r.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0;
        r.a2 = ((A + 1.0) + (A - 1.0) * c - beta) / a0;
    }
    else
    {
        // Mirror image of the low shelf in frequency: the sign of c is flipped throughout, and b1
        // and a1 change sign. Any edit to one branch needs its counterpart in the other.
        const double a0 = (A + 1.0) - (A - 1.0) * c + beta;
        r.b0 = A * ((A + 1.0) + (A - 1.0) * c + beta) / a0;
        r.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
        r.b2 = A * ((A + 1.0) + (A - 1.0) * c - beta) / a0;
        r.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
        r.a2 = ((A + 1.0) - (A - 1.0) * c - beta) / a0;
    }

    return r;
}

void EqChain::designCut (bool enabled, float slopeCode, float frequencyHz, bool isHighPass, int& order,
                         CutCoefficients& coefficients) const noexcept
{
    // Starts from the bypass, so each early return below leaves order 0, which filterBlock() takes
    // as no cut.
    order = 0;
    coefficients = unitCut();

    if (! enabled)
        return;

    const int sections = cutSectionsForSlope (slopeCode);
    const double w0 = twoPi * designFrequency (frequencyHz) / static_cast<double> (sampleRate);
    const double c = std::cos (w0);
    const double alpha = std::sin (w0) / cutQTimesTwo;
    const double a0 = 1.0 + alpha;

    // Numerator terms: outer serves as b0 and b2, middle as b1. For the high-pass they sum to
    // zero, which blocks 0 Hz; for the low-pass they cancel at half the sample rate.
    const double outer = (isHighPass ? (1.0 + c) : (1.0 - c)) * 0.5;
    const double middle = isHighPass ? -(1.0 + c) : (1.0 - c);
    const double feedback1 = -2.0 * c;
    const double feedback2 = 1.0 - alpha;

    // Catches NaN or infinity from the frequency or the rate. A rate of 0, for instance, makes w0
    // 0 / 0, and the cut is then bypassed.
    const bool usable = isFinite (a0) && isFinite (outer) && isFinite (middle) && isFinite (feedback1)
                        && isFinite (feedback2) && std::abs (a0) >= 1e-15;

    if (! usable)
        return;

    // One set of coefficients serves every section; the slope affects just how many of them run.
    coefficients = { outer / a0, middle / a0, outer / a0, feedback1 / a0, feedback2 / a0 };
    order = sections;
}

//==============================================================================
template <int numLanes>
void EqChain::filterBlock (float* left, float* right, int numSamples) noexcept
{
    using V = Lanes<numLanes>;

    // Working copies with the channels side by side; written back at the end.
    // All bands filter the same signal, so they share one input history.
    Section<V> low[maxCutSections], high[maxCutSections];
    gatherCascade (lowCutStates, low);
    gatherCascade (highCutStates, high);

    // The shared input history is read from band 0, which works because the end of this function
    // writes it to every band. Stored values that are not normal numbers start as 0.
    V x1 = V::gather (bandStates[0][0].x1, bandStates[1][0].x1).normalOrZero();
    V x2 = V::gather (bandStates[0][0].x2, bandStates[1][0].x2).normalOrZero();
    V y1[numBands], y2[numBands], weights[numBands];
    Coefficients<V> bandC[numBands];

    for (int k = 0; k < numBands; ++k)
    {
        y1[k] = V::gather (bandStates[0][k].y1, bandStates[1][k].y1).normalOrZero();
        y2[k] = V::gather (bandStates[0][k].y2, bandStates[1][k].y2).normalOrZero();
        bandC[k] = splat<V> (bandCoefficients[k]);
        weights[k] = V::splat (bandWeights[k]);
    }

    const auto lowC = splat<V> (lowCutCoefficients);
    const auto highC = splat<V> (highCutCoefficients);
    const int lowOrder = lowCutOrder;
    const int highOrder = highCutOrder;

    // Mono runs the bands two at a time in the lanes the stereo path gives the channels.
    using BandPair = StereoLanes;
    // Pairing needs an even number of bands, as an odd last one would be left out of the mono
    // path.
    constexpr int numBandPairs = numBands / 2;
    [[maybe_unused]] BandPair pairY1[numBandPairs], pairY2[numBandPairs], pairWeights[numBandPairs];
    [[maybe_unused]] Coefficients<BandPair> pairC[numBandPairs];

    if constexpr (numLanes == 1)
    {
        for (int j = 0; j < numBandPairs; ++j)
        {
            const int a = 2 * j, b = 2 * j + 1;
            pairY1[j] = BandPair::gather (y1[a].v, y1[b].v);
            pairY2[j] = BandPair::gather (y2[a].v, y2[b].v);
            pairWeights[j] = BandPair::gather (weights[a].v, weights[b].v);
            // Unlike in a paired cascade, the two lanes hold different bands and so carry
            // different coefficients.
            pairC[j] = { BandPair::gather (bandC[a].b0.v, bandC[b].b0.v),
                         BandPair::gather (bandC[a].b1.v, bandC[b].b1.v),
                         BandPair::gather (bandC[a].b2.v, bandC[b].b2.v),
                         BandPair::gather (bandC[a].a1.v, bandC[b].a1.v),
                         BandPair::gather (bandC[a].a2.v, bandC[b].a2.v) };
        }
    }

    // Applies to mono cuts of exactly one section. Steeper ones, and every stereo cut, run as a
    // separate cascade over the chunk.
    const bool lowCutInBandLoop = numLanes == 1 && lowOrder == 1;
    const bool highCutInBandLoop = numLanes == 1 && highOrder == 1;

    // Decides between two builds of the band loop: one that cleans band memory on every sample and
    // one that does so when an output stops being finite.
    const bool subnormalsFlushed = juce::FloatVectorOperations::areDenormalsDisabled();

    constexpr int chunkSize = 256;
    alignas (16) V samples[chunkSize];

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        // A block of 600 samples is taken as 256, 256 and 88. Filter memory carries over from
        // chunk to chunk, so the split does not restart anything.
        const int n = std::min (chunkSize, numSamples - start);
        float* l = left + start;
        float* r = numLanes == 2 ? right + start : nullptr;

        // Non-normal input, NaN and infinity included, is read as silence.
        for (int i = 0; i < n; ++i)
            samples[i] = V::load (l, r, i).normalOrZero();

        if (lowOrder > 0 && ! lowCutInBandLoop)
            runCascade (low, lowOrder, lowC, samples, n);

        // (newX1, oldX2) and (newY1, oldY2) name the history slots of this sample;
        // the new values overwrite the old ones.
        auto runBands = [&] (auto cleanEverySample, int i, const V& newX1, V& oldX2, const V* newY1, V* oldY2) noexcept
        {
            constexpr bool cleanAlways = decltype (cleanEverySample)::value;
            const V x = samples[i];

            auto runBand = [&] (int k) noexcept
            {
                const auto& c = bandC[k];
                const V y = c.b0 * x + c.b1 * newX1 + c.b2 * oldX2 - c.a1 * newY1[k] - c.a2 * oldY2[k];
                // The newest output takes the slot of the oldest, which the line above has just
                // read for the last time.
                oldY2[k] = cleanAlways ? y.normalOrZero() : y;
                return y;
            };

            // The bands run in parallel; each adds its weighted deviation from x.
            V out = (runBand (0) - x) * weights[0] + x;

            // With x = 1, a band output of 1.5 at weight 1 adds 0.5, and one of 0.8 at weight 0.85
            // takes away 0.17, giving 1.33. A flat band has y = x and adds nothing.
            for (int k = 1; k < numBands; ++k)
                out = out + (runBand (k) - x) * weights[k];

            // Band memory is kept normal, so a NaN or infinity lasts one sample.
            // With subnormals flushed the memory can only turn infinite or NaN,
            // and then so does `out`, as every weight is positive.
            if (cleanAlways || ! out.isFinite())
            {
                for (int k = 0; k < numBands; ++k)
                    oldY2[k] = oldY2[k].normalOrZero();

                // Written after all bands have run, since each of them still needs the old value
                // of this slot.
                oldX2 = x.normalOrZero();
            }
            else
            {
                oldX2 = x;
            }

            // With a high cut to follow, the result waits in samples, rounded to float precision;
            // otherwise it goes straight to the output.
            if (highOrder > 0)
                samples[i] = out.roundedToFloat();
            else
                out.store (l, r, i);
        };

        auto runBandsOverChunk = [&] (auto cleanEverySample) noexcept
        {
            int i = 0;

            for (; i + 1 < n; i += 2)
            {
                runBands (cleanEverySample, i, x1, x2, y1, y2);
                runBands (cleanEverySample, i + 1, x2, x1, y2, y1);
            }

            // Chunks are even in length except possibly the last. A single step leaves the roles
            // swapped, so the values are exchanged to make x1 and y1 the newest again before they
            // are stored.
            if (i < n)
            {
                runBands (cleanEverySample, i, x1, x2, y1, y2);
                std::swap (x1, x2);

                for (int k = 0; k < numBands; ++k)
                    std::swap (y1[k], y2[k]);
            }
        };

        if constexpr (numLanes == 1)
        {
            // Mono: bands 2j and 2j + 1 share a pair of lanes. Each lane does exactly
            // the sums above; only the weighted sum is taken one band at a time.
            // A single-section cut is one slow recurrence on its own, so it runs in
            // the same loop as the bands, where its latency overlaps theirs.
            auto runPairedBands = [&] (auto cleanEverySample, auto lowInLoop, auto highInLoop, int i, const V& newX1,
                                       V& oldX2, const BandPair* newY1, BandPair* oldY2) noexcept
            {
                constexpr bool cleanAlways = decltype (cleanEverySample)::value;
                // Whether a cut runs in this loop is part of the argument's type, so the choice is
                // made at compile time and not per sample.
                const V x = decltype (lowInLoop)::value ? runSection (low[0], lowC, samples[i]) : samples[i];
                const double xv = x.v;
                const BandPair xs = BandPair::splat (xv);
                const BandPair x1s = BandPair::splat (newX1.v);
                const BandPair x2s = BandPair::splat (oldX2.v);
                double deviations[numBands];

                for (int j = 0; j < numBandPairs; ++j)
                {
                    const auto& c = pairC[j];
                    const BandPair y = c.b0 * xs + c.b1 * x1s + c.b2 * x2s - c.a1 * newY1[j] - c.a2 * oldY2[j];
                    oldY2[j] = cleanAlways ? y.normalOrZero() : y;
                    ((y - xs) * pairWeights[j]).scatter (deviations[2 * j], deviations[2 * j + 1]);
                }

                V out { deviations[0] + xv };

                // Adds the bands one by one in the same order as the stereo path, because another
                // grouping could round differently.
                for (int k = 1; k < numBands; ++k)
                    out = out + V { deviations[k] };

                if (cleanAlways || ! out.isFinite())
                {
                    for (int j = 0; j < numBandPairs; ++j)
                        oldY2[j] = oldY2[j].normalOrZero();

                    oldX2 = x.normalOrZero();
                }
                else
                {
                    oldX2 = x;
                }

                // The high cut gets the float-rounded band sum here too, as it does when it runs
                // as a cascade, and its result goes directly to the output.
                if constexpr (decltype (highInLoop)::value)
                    runSection (high[0], highC, out.roundedToFloat()).store (l, r, i);
                else if (highOrder > 0)
                    samples[i] = out.roundedToFloat();
                else
                    out.store (l, r, i);
            };

            auto runPairedBandsOverChunk = [&] (auto cleanEverySample, auto lowInLoop, auto highInLoop) noexcept
            {
                int i = 0;

                for (; i + 1 < n; i += 2)
                {
                    runPairedBands (cleanEverySample, lowInLoop, highInLoop, i, x1, x2, pairY1, pairY2);
                    runPairedBands (cleanEverySample, lowInLoop, highInLoop, i + 1, x2, x1, pairY2, pairY1);
                }

                if (i < n)
                {
                    runPairedBands (cleanEverySample, lowInLoop, highInLoop, i, x1, x2, pairY1, pairY2);
                    std::swap (x1, x2);

                    for (int j = 0; j < numBandPairs; ++j)
                        std::swap (pairY1[j], pairY2[j]);
                }
            };

            // Makes the cut decisions once per chunk and calls the matching build of the loop.
            auto withCutsInLoop = [&] (auto cleanEverySample) noexcept
            {
                if (lowCutInBandLoop && highCutInBandLoop)
                    runPairedBandsOverChunk (cleanEverySample, std::true_type {}, std::true_type {});
                else if (lowCutInBandLoop)
                    runPairedBandsOverChunk (cleanEverySample, std::true_type {}, std::false_type {});
                else if (highCutInBandLoop)
                    runPairedBandsOverChunk (cleanEverySample, std::false_type {}, std::true_type {});
                else
                    runPairedBandsOverChunk (cleanEverySample, std::false_type {}, std::false_type {});
            };

            if (subnormalsFlushed)
                withCutsInLoop (std::false_type {});
            else
                withCutsInLoop (std::true_type {});
        }
        else
        {
            if (subnormalsFlushed)
                runBandsOverChunk (std::false_type {});
            else
                runBandsOverChunk (std::true_type {});
        }

        // In the other cases the band loop has already written the output, so samples needs no
        // further pass.
        if (highOrder > 0 && ! highCutInBandLoop)
        {
            runCascade (high, highOrder, highC, samples, n);

            for (int j = 0; j < n; ++j)
                samples[j].store (l, r, j);
        }
    }

    // Returns the paired memory to the per-band arrays, so the write-back below is the same for
    // mono and stereo.
    if constexpr (numLanes == 1)
    {
        for (int j = 0; j < numBandPairs; ++j)
        {
            pairY1[j].scatter (y1[2 * j].v, y1[2 * j + 1].v);
            pairY2[j].scatter (y2[2 * j].v, y2[2 * j + 1].v);
        }
    }

    scatterCascade (low, lowCutStates);
    scatterCascade (high, highCutStates);

    // Every band receives the same input history. In mono, scatter() writes the left channel's
    // states alone.
    for (int k = 0; k < numBands; ++k)
    {
        x1.scatter (bandStates[0][k].x1, bandStates[1][k].x1);
        x2.scatter (bandStates[0][k].x2, bandStates[1][k].x2);
        y1[k].scatter (bandStates[0][k].y1, bandStates[1][k].y1);
        y2[k].scatter (bandStates[0][k].y2, bandStates[1][k].y2);
    }
}
