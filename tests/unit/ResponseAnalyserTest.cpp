/*
 * Checks the EQ curve computed from a set of filter settings. Settings holds a flat starting point
 * and passes it on in the argument order the analyser expects; a test prepares the analyser with a
 * sample rate, applies settings, and then asks for the curve between two frequencies. The curve is
 * a list of frequency and decibel pairs, which levelNear() searches by frequency. Both a rate and
 * settings must be in place before a curve has points.
 */
#include "editor/ResponseAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float floorDb = -200.0f;

// The defaults give 0 dB everywhere: gains are zero-initialised, shelves are off and both cuts are
// disabled. A test changes only the fields it is about.
struct Settings
{
    float gains[6] {};
    float frequencies[6] { 60.0f, 151.0f, 381.0f, 960.0f, 2420.0f, 6090.0f };
    float qs[6] { 0.707f, 0.707f, 0.707f, 0.707f, 0.707f, 0.707f };
    bool shelves[6] {};
    bool lowCutEnabled = false;
    float lowCutFrequency = 25.0f;
    float lowCutSlope = 0.1f;
    bool highCutEnabled = false;
    float highCutFrequency = 16000.0f;
    float highCutSlope = 0.1f;

    void applyTo (ResponseAnalyser& analyser) const
    {
        analyser.setEqSettings (gains, frequencies, qs, shelves, lowCutEnabled, lowCutFrequency, lowCutSlope,
                                highCutEnabled, highCutFrequency, highCutSlope);
    }
};

std::vector<ResponseAnalyser::Point> flatResponse (double sampleRate)
{
    ResponseAnalyser analyser;
    analyser.prepare (sampleRate);
    Settings {}.applyTo (analyser);
    return analyser.getMagnitudeResponse (20.0f, 20000.0f);
}

// Level at the point nearest to a frequency.
float levelNear (const std::vector<ResponseAnalyser::Point>& points, float frequency)
{
    // Needs at least one point. Distance is measured on the ratio of frequencies, which suits log
    // spacing: 500 and 2000 Hz are equally far from 1000. On a tie the earlier point stays.
    const auto* best = &points.front();

    for (const auto& p : points)
        if (std::abs (std::log (p.first / frequency)) < std::abs (std::log (best->first / frequency)))
            best = &p;

    return best->second;
}
} // namespace

TEST (ResponseAnalyserTest, NoCurveBeforePrepareOrAtRateZero)
{
    ResponseAnalyser unprepared;
    Settings {}.applyTo (unprepared);
    EXPECT_TRUE (unprepared.getMagnitudeResponse (20.0f, 20000.0f).empty());

    EXPECT_TRUE (flatResponse (0.0).empty());
}

TEST (ResponseAnalyserTest, FlatChainGivesZeroDecibelsOnRisingLogSpacedFrequencies)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto points = flatResponse (rate);
        ASSERT_EQ (points.size(), static_cast<size_t> (ResponseAnalyser::numPoints));

        EXPECT_NEAR (points.front().first, 20.0f, 1.0e-3f);
        EXPECT_NEAR (points.back().first, 20000.0f, 0.5f);

        for (size_t k = 0; k < points.size(); ++k)
        {
            EXPECT_GE (points[k].first, 20.0f);
            EXPECT_LE (points[k].first, 20000.0f);
            EXPECT_NEAR (points[k].second, 0.0f, 1.0e-4f) << "at " << points[k].first << " Hz";

            if (k > 0)
            {
                EXPECT_GT (points[k].first, points[k - 1].first);
                // The span from 20 Hz to 20 kHz is a factor of 1000, which steps of about 1.0175
                // cover in roughly 399 steps.
                EXPECT_NEAR (points[k].first / points[k - 1].first, 1.0175f, 1.0e-4f);
            }
        }
    }
}

TEST (ResponseAnalyserTest, AtThirtyTwoKilohertzTheTopPointsLieOnTheFloorFrom15999Hz)
{
    const auto points = flatResponse (32000.0);
    ASSERT_EQ (points.size(), static_cast<size_t> (ResponseAnalyser::numPoints));

    // Half of 32 kHz is 16 kHz, so the requested range runs past what the rate can represent. The
    // points there must still be returned, at the floor level, to keep the curve at its full
    // length.
    int onFloor = 0;

    for (const auto& [frequency, level] : points)
    {
        // Bin 16383, the last one interpolated, lies at 15999.02 Hz.
        if (frequency >= 15999.02f)
        {
            EXPECT_EQ (level, floorDb) << frequency;
            ++onFloor;
        }
        else
        {
            EXPECT_NEAR (level, 0.0f, 1.0e-4f) << frequency;
        }
    }

    // 16248 Hz up to 20 kHz.
    EXPECT_EQ (onFloor, 13);
}

TEST (ResponseAnalyserTest, NewSettingsShowAtOnceAndRepeatCallsAgreeExactly)
{
    ResponseAnalyser analyser;
    analyser.prepare (48000.0);
    Settings {}.applyTo (analyser);
    // Computes and discards a flat curve so that the analyser has earlier settings that could leak
    // into the next one.
    analyser.getMagnitudeResponse (20.0f, 20000.0f);

    Settings boosted;
    boosted.gains[3] = 12.0f;
    boosted.frequencies[3] = 1000.0f;
    boosted.qs[3] = 1.0f;
    boosted.applyTo (analyser);

    const auto first = analyser.getMagnitudeResponse (20.0f, 20000.0f);
    ASSERT_EQ (first.size(), static_cast<size_t> (ResponseAnalyser::numPoints));
    // No ramp from the flat settings: the full boost is there on the first curve.
    EXPECT_NEAR (levelNear (first, 1000.0f), 12.0f, 0.1f);
    // A bell at 1 kHz with Q 1 has almost no effect this far down, so only the boosted area may
    // move.
    EXPECT_NEAR (levelNear (first, 20.0f), 0.0f, 0.1f);

    Settings busy = boosted;
    busy.gains[0] = -8.0f;
    busy.shelves[0] = true;
    busy.lowCutEnabled = true;
    busy.lowCutSlope = 6.04f;
    busy.highCutEnabled = true;
    busy.highCutFrequency = 9000.0f;
    busy.applyTo (analyser);

    const auto second = analyser.getMagnitudeResponse (20.0f, 20000.0f);
    // Compares every pair exactly, so a call may leave nothing behind that alters the next, even
    // with a shelf and both cuts active.
    EXPECT_EQ (analyser.getMagnitudeResponse (20.0f, 20000.0f), second);
    EXPECT_LT (levelNear (second, 20000.0f), -20.0f);
}
