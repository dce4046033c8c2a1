/*
 * Checks how the look-and-feel draws a rotary knob by rendering it into an off-screen image and
 * measuring the pixels. The fixture's draw() makes the picture, spreadOf() reduces it to an angle,
 * two distances and a pixel count, and angleBetween() compares angles across the wrap at 360
 * degrees. Two ways of drawing are covered: the turned indicator image, and the plain pointer that
 * appears once the test accessor has emptied that image.
 */
#include "editor/NeomorphicLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

// Works on the knobImage member itself: the getter returns a reference to it, and dropKnobImage()
// replaces it with a null image, so later draws take the pointer path.
struct NeomorphicLookAndFeelTestAccess
{
    static const juce::Image& knobImage (const NeomorphicLookAndFeel& l) { return l.knobImage; }
    static void dropKnobImage (NeomorphicLookAndFeel& l) { l.knobImage = {}; }
};

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float degrees = pi / 180.0f;

class NeomorphicLookAndFeelTest : public ::testing::Test
{
protected:
    // A 90 x 90 knob drawn into its own image, as the editor's knobs are.
    juce::Image draw (float sliderPos, float startAngle = 1.2f * pi, float endAngle = 2.8f * pi)
    {
        // The last argument clears the image to transparent, so pixels with any alpha afterwards
        // come from the drawing alone.
        juce::Image image (juce::Image::ARGB, 90, 90, true);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, 90, 90, sliderPos, startAngle, endAngle, slider);
        return image;
    }

    struct Spread
    {
        float angle;             // degrees clockwise from straight up, of the drawn pixels' centroid
        float nearest, farthest; // distances of drawn pixels from the knob's centre
        int pixels;
    };

    // Averages the positions of the clearly drawn pixels, weighted by alpha, to find which way the
    // mark points. Pixels below half alpha are skipped, which keeps faint anti-aliased edges out
    // of the distances. If nothing is drawn, weight stays 0 and the angle becomes NaN, which fails
    // an EXPECT_NEAR.
    static Spread spreadOf (const juce::Image& image)
    {
        double sx = 0, sy = 0, weight = 0;
        float nearest = 1.0e9f, farthest = 0.0f;
        int pixels = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();

                if (alpha < 128)
                    continue;

                // Distances run from the pixel's centre to the knob's centre at 45, hence the
                // half: column 44 lies at -0.5 and column 45 at +0.5.
                const float dx = static_cast<float> (x) + 0.5f - 45.0f;
                const float dy = static_cast<float> (y) + 0.5f - 45.0f;
                const float d = std::hypot (dx, dy);
                sx += dx * alpha;
                sy += dy * alpha;
                weight += alpha;
                nearest = std::min (nearest, d);
                farthest = std::max (farthest, d);
                ++pixels;
            }

        // Passing x first and negated y second makes up 0 degrees and clockwise positive, since
        // image y grows downwards. A centroid at dx 10, dy 0 gives 90.
        const float angle = static_cast<float> (std::atan2 (sx / weight, -sy / weight)) / degrees;
        return { angle, nearest, farthest, pixels };
    }

    // The remainder folds the difference into -180..180, so 144 and 504 degrees count as the same
    // direction.
    static float angleBetween (float a, float b) { return std::remainder (a - b, 360.0f); }

    NeomorphicLookAndFeel lookAndFeel;
    juce::Slider slider;
};

TEST_F (NeomorphicLookAndFeelTest, LoadsTheIndicatorAndSetsItsColours)
{
    const auto& image = NeomorphicLookAndFeelTestAccess::knobImage (lookAndFeel);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 111);
    EXPECT_EQ (image.getHeight(), 111);

    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId), juce::Colour (0xff696865));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId), juce::Colour (0xfff0ebe5));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff696865));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff696865));
}

// The indicator's tick lies 139 degrees anticlockwise from up in the image; the
// knob turns it by 1 degree at its start and 261 degrees at its end.
TEST_F (NeomorphicLookAndFeelTest, IndicatorTurnsFromOneTo261DegreesWhateverTheRotaryRange)
{
    const struct
    {
        float sliderPos;
        // These come to -138, -8 and 122 degrees clockwise from up.
        float tickAngle;
    } cases[] = { { 0.0f, -139.0f + 1.0f }, { 0.5f, -139.0f + 131.0f }, { 1.0f, -139.0f + 261.0f } };

    for (const auto& c : cases)
    {
        const auto image = draw (c.sliderPos);
        const auto spread = spreadOf (image);

        ASSERT_GT (spread.pixels, 10) << c.sliderPos;
        EXPECT_NEAR (angleBetween (spread.angle, c.tickAngle), 0.0f, 3.0f) << c.sliderPos;
        // Three-quarter size: the tick's 16..35 px become about 12..26 px.
        EXPECT_GT (spread.nearest, 9.0f) << c.sliderPos;
        EXPECT_LT (spread.farthest, 30.0f) << c.sliderPos;

        // A quite different rotary range must give identical pixels, because only sliderPos may
        // turn the indicator image.
        const auto otherRange = draw (c.sliderPos, 0.0f, 0.5f * pi);

        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x)
                ASSERT_EQ (otherRange.getPixelAt (x, y), image.getPixelAt (x, y)) << x << "," << y;
    }
}

TEST_F (NeomorphicLookAndFeelTest, IndicatorIsCentredOnTheKnobBounds)
{
    // Bounds 20 px further in give the same drawing 20 px further in.
    juce::Image shifted (juce::Image::ARGB, 130, 130, true);
    {
        // The inner block destroys the Graphics before the pixels are read.
        juce::Graphics g (shifted);
        lookAndFeel.drawRotarySlider (g, 20, 20, 90, 90, 0.3f, 0.0f, 1.0f, slider);
    }

    const auto image = draw (0.3f);

    // Equal up to the resampler's rounding.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x)
        {
            const auto a = shifted.getPixelAt (x + 20, y + 20);
            const auto b = image.getPixelAt (x, y);
            ASSERT_NEAR (a.getAlpha(), b.getAlpha(), 2) << x << "," << y;
            ASSERT_NEAR (a.getRed(), b.getRed(), 2) << x << "," << y;
            ASSERT_NEAR (a.getGreen(), b.getGreen(), 2) << x << "," << y;
            ASSERT_NEAR (a.getBlue(), b.getBlue(), 2) << x << "," << y;
        }
}

TEST_F (NeomorphicLookAndFeelTest, WithoutItsImageItDrawsAPointerAtTheRotaryAngle)
{
    NeomorphicLookAndFeelTestAccess::dropKnobImage (lookAndFeel);

    const struct
    {
        float sliderPos;
        float start, end;
        // Start plus sliderPos times the range, in degrees: 1.2 pi is 216, 2.8 pi is 504 (the same
        // direction as 144), and halfway from 0 to pi is 90.
        float angle; // degrees clockwise from up
    } cases[] = { { 0.0f, 1.2f * pi, 2.8f * pi, 216.0f },
                  { 1.0f, 1.2f * pi, 2.8f * pi, 504.0f },
                  { 0.5f, 0.0f, pi, 90.0f } };

    for (const auto& c : cases)
    {
        const auto image = draw (c.sliderPos, c.start, c.end);
        const auto spread = spreadOf (image);

        EXPECT_NEAR (angleBetween (spread.angle, c.angle), 0.0f, 1.0f) << c.sliderPos;
        EXPECT_NEAR (spread.nearest, 14.0f, 1.0f) << c.sliderPos; // 0.4 of the 35 px radius
        EXPECT_NEAR (spread.farthest, 35.0f, 1.0f) << c.sliderPos;

        // Samples one pixel 25 px from the centre, between the pointer's ends at 14 and 35 px.
        // Taking off 0.5 turns a position into a pixel index.
        const float a = c.angle * degrees;
        const auto onBar = image.getPixelAt (juce::roundToInt (45.0f + 25.0f * std::sin (a) - 0.5f),
                                             juce::roundToInt (45.0f - 25.0f * std::cos (a) - 0.5f));
        EXPECT_GT (onBar.getAlpha(), 200) << c.sliderPos;
        // The pointer has the slider thumb colour, 0xff696865, with a little room for rounding.
        EXPECT_NEAR (onBar.getRed(), 0x69, 3) << c.sliderPos;
        EXPECT_NEAR (onBar.getGreen(), 0x68, 3) << c.sliderPos;
        EXPECT_NEAR (onBar.getBlue(), 0x65, 3) << c.sliderPos;
    }
}
} // namespace
