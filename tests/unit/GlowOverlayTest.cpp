#include "EditorTestAccess.h"

#include <cmath>

namespace
{
using Access = GlowOverlayTestAccess;

void tick (GlowOverlay& overlay) { static_cast<juce::Timer&> (overlay).timerCallback(); }

juce::Image paintOf (GlowOverlay& overlay)
{
    juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    juce::Graphics g (image);
    overlay.paint (g);
    return image;
}

// A mask with nothing opaque but the listed pixels.
juce::Image maskWith (int w, int h, std::initializer_list<juce::Point<int>> opaque, juce::uint8 alpha = 255)
{
    juce::Image mask (juce::Image::ARGB, w, h, true);

    for (auto p : opaque)
        mask.setPixelAt (p.x, p.y, juce::Colours::black.withAlpha (alpha));

    return mask;
}

int keepAt (const GlowOverlay& overlay, int x, int y)
{
    return Access::scaledMask (overlay).getPixelAt (x, y).getAlpha();
}

class GlowOverlayTest : public ::testing::Test
{
protected:
    GlowOverlayTest() { overlay.setBounds (0, 0, 694, 607); }

    GlowOverlay overlay { GlowSettings {} };
};

TEST_F (GlowOverlayTest, DrawsNothingBeforeTheFirstTickAndTheMouseGlowAfterIt)
{
    EXPECT_EQ (Access::glowLevel (overlay), 0.0f);
    EXPECT_EQ (Access::baseLevel (overlay), 0.0f);
    EXPECT_EQ (paintOf (overlay).getPixelAt (347, 303).getAlpha(), 0);

    tick (overlay);

    EXPECT_FLOAT_EQ (Access::baseLevel (overlay), 0.01f);
    EXPECT_EQ (Access::glowLevel (overlay), 0.0f);
    EXPECT_GT (paintOf (overlay).getPixelAt (347, 303).getAlpha(), 0);
}

TEST_F (GlowOverlayTest, PulseRisesAndFallsOverFiftyTwoTicks)
{
    overlay.triggerPulse();

    float expected = 0.0f;

    for (int k = 1; k <= 60; ++k)
    {
        const float target = k <= 52 ? std::sin (0.06f * static_cast<float> (k)) : 0.0f;
        expected += (target - expected) * (expected > target ? 0.25f : 0.05f);

        tick (overlay);

        EXPECT_EQ (Access::pulseActive (overlay), k <= 52) << k;
        EXPECT_NEAR (Access::glowLevel (overlay), expected, 1.0e-4) << k;
    }
}

TEST_F (GlowOverlayTest, BreathingStaysInItsRangeAndFallsByAQuarterPerTickWhenStopped)
{
    overlay.setBreathing (true);

    for (int i = 0; i < 90; ++i)
    {
        tick (overlay);
        EXPECT_GE (Access::glowLevel (overlay), 0.0f);
        EXPECT_LE (Access::glowLevel (overlay), 0.85f);
    }

    ASSERT_GT (Access::glowLevel (overlay), 0.05f);
    overlay.setBreathing (false);

    for (int i = 0; i < 5; ++i)
    {
        const float before = Access::glowLevel (overlay);
        tick (overlay);
        EXPECT_NEAR (Access::glowLevel (overlay), before * 0.75f, 1.0e-6);
    }
}

TEST_F (GlowOverlayTest, GlowCentreMovesOnlyForMoreThanOnePercentAndStaysInside)
{
    const struct
    {
        float x, y;
        juce::Point<float> centre;
    } steps[] = {
        { 0.505f, 0.5f, { 0.5f, 0.5f } }, { 0.52f, 0.5f, { 0.52f, 0.5f } }, { 0.52f, 0.509f, { 0.52f, 0.5f } },
        { -3.0f, 2.0f, { 0.0f, 1.0f } },  { 0.005f, 1.5f, { 0.0f, 1.0f } }, { 0.3f, 0.995f, { 0.3f, 0.995f } },
    };

    for (const auto& s : steps)
    {
        overlay.setGlowCentre (s.x, s.y);
        EXPECT_EQ (Access::glowCentre (overlay), s.centre) << s.x << "," << s.y;
    }
}

TEST_F (GlowOverlayTest, MaskIsCentredOnTheOverlay)
{
    const struct
    {
        int overlayHeight;
        juce::Point<int> origin;
    } cases[] = { { 607, { 42, 34 } }, { 606, { 42, 33 } } };

    overlay.setMaskImage (maskWith (609, 539, { { 0, 0 } }));

    for (const auto& c : cases)
    {
        overlay.setSize (694, c.overlayHeight);
        Access::applyMask (overlay);

        EXPECT_EQ (keepAt (overlay, c.origin.x, c.origin.y), 0) << c.overlayHeight;
        EXPECT_EQ (keepAt (overlay, c.origin.x + 1, c.origin.y), 31) << c.overlayHeight;
        EXPECT_EQ (keepAt (overlay, c.origin.x - 1, c.origin.y - 1), 45) << c.overlayHeight;
    }
}

TEST_F (GlowOverlayTest, MaskLargerThanTheOverlayCountsOnlyWhereItOverlaps)
{
    overlay.setSize (100, 80);
    // Offset (-10, -10): the opaque pixel lands outside, only its feather reaches in.
    overlay.setMaskImage (maskWith (120, 100, { { 5, 5 } }));
    Access::applyMask (overlay);

    EXPECT_EQ (keepAt (overlay, 0, 0), 225); // sqrt (50) from the pixel
    EXPECT_EQ (keepAt (overlay, 1, 0), 248); // sqrt (61)
    EXPECT_EQ (keepAt (overlay, 2, 2), 255); // beyond the feather
}

TEST_F (GlowOverlayTest, FeatherRisesOverEightPixelsFromAnyOpaqueMaskPixel)
{
    for (const juce::uint8 alpha : { juce::uint8 (1), juce::uint8 (128), juce::uint8 (255) })
    {
        // The mask pixel (300, 270) lands on (342, 304).
        overlay.setMaskImage (maskWith (609, 539, { { 300, 270 } }, alpha));
        Access::applyMask (overlay);

        const struct
        {
            int dx, dy;
            int keep;
        } cases[] = { { 0, 0, 0 },    { 1, 0, 31 },  { 1, 1, 45 },   { 0, -2, 63 },
                      { -4, 0, 127 }, { 8, 0, 255 }, { 9, 0, 255 },  { 6, 6, 255 } };

        for (const auto& c : cases)
            EXPECT_EQ (keepAt (overlay, 342 + c.dx, 304 + c.dy), c.keep)
                << "mask alpha " << int (alpha) << " at " << c.dx << "," << c.dy;
    }
}

TEST_F (GlowOverlayTest, MaskCutsTheGlowAndScalesItsAlphaAtTheFeather)
{
    overlay.setMaskImage (maskWith (609, 539, { { 300, 270 } }));
    Access::setLevels (overlay, 1.0f, 0.2f);

    Access::renderGlow (overlay);
    const auto unmasked = Access::glowImage (overlay).createCopy();
    Access::applyMask (overlay);
    const auto& masked = Access::glowImage (overlay);

    EXPECT_EQ (masked.getPixelAt (342, 304).getAlpha(), 0);

    const int before = unmasked.getPixelAt (346, 304).getAlpha();
    ASSERT_GT (before, 100);
    EXPECT_NEAR (masked.getPixelAt (346, 304).getAlpha(), before * 127 / 255, 1);

    EXPECT_EQ (masked.getPixelAt (360, 304), unmasked.getPixelAt (360, 304));
}

TEST_F (GlowOverlayTest, WithoutAMaskTheGlowCoversTheWholeOverlay)
{
    Access::setLevels (overlay, 0.6f, 0.0f);
    const auto image = paintOf (overlay);

    for (auto p : { juce::Point<int> (0, 0), { 693, 0 }, { 0, 606 }, { 693, 606 }, { 347, 303 } })
        EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
}

TEST_F (GlowOverlayTest, GradientsCarryTheirStops)
{
    // Centre glow alone at full strength: radius 0.95 * 694 = 659.3 px.
    Access::setLevels (overlay, 1.0f, 0.0f);
    Access::renderGlow (overlay);

    const struct
    {
        float position;
        int alpha;
    } centreStops[] = { { 0.0f, 255 }, { 0.1f, 217 }, { 0.25f, 153 }, { 0.4f, 89 } };

    for (const auto& s : centreStops)
    {
        const int x = 347 + juce::roundToInt (s.position * 659.3f);
        EXPECT_NEAR (Access::glowImage (overlay).getPixelAt (x, 303).getAlpha(), s.alpha, 3) << s.position;
    }

    const auto mid = Access::glowImage (overlay).getPixelAt (347 + juce::roundToInt (0.25f * 659.3f), 303);
    EXPECT_NEAR (mid.getRed(), 0xff, 3);
    EXPECT_NEAR (mid.getGreen(), 0xf5, 3);
    EXPECT_NEAR (mid.getBlue(), 0xee, 3);

    // Mouse glow alone: radius 0.25 * 694 = 173.5 px around the glow centre.
    Access::setLevels (overlay, 0.0f, 1.0f);
    overlay.setGlowCentre (0.25f, 0.75f);
    Access::renderGlow (overlay);

    const float cx = 694.0f * 0.25f;
    const float cy = 607.0f * 0.75f;
    const struct
    {
        float position;
        int alpha;
    } mouseStops[] = { { 0.0f, 255 }, { 0.15f, 191 }, { 0.3f, 115 }, { 0.5f, 38 }, { 0.7f, 8 }, { 1.05f, 0 } };

    for (const auto& s : mouseStops)
        EXPECT_NEAR (Access::glowImage (overlay).getPixelAt (juce::roundToInt (cx + s.position * 173.5f), juce::roundToInt (cy)).getAlpha(),
                     s.alpha, 3)
            << s.position;
}

TEST_F (GlowOverlayTest, MaskCacheIsBuiltOnceAndAgainOnlyForANewSizeOrMask)
{
    overlay.setMaskImage (maskWith (609, 539, { { 300, 270 } }));
    tick (overlay);

    paintOf (overlay);
    const auto firstCache = Access::scaledMask (overlay);
    ASSERT_TRUE (firstCache.isValid());

    paintOf (overlay);
    paintOf (overlay);
    EXPECT_TRUE (Access::scaledMask (overlay) == firstCache);

    overlay.setSize (600, 500);
    paintOf (overlay);
    EXPECT_TRUE (Access::scaledMask (overlay) != firstCache);
    EXPECT_EQ (Access::scaledMask (overlay).getBounds(), juce::Rectangle<int> (0, 0, 600, 500));

    const auto resizedCache = Access::scaledMask (overlay);
    overlay.setMaskImage (maskWith (609, 539, { { 10, 10 } }));
    paintOf (overlay);
    EXPECT_TRUE (Access::scaledMask (overlay) != resizedCache);
}

TEST_F (GlowOverlayTest, ZeroSizeKeepsThePreviousGlowImage)
{
    const auto before = Access::glowImage (overlay);
    overlay.setSize (0, 607);

    EXPECT_TRUE (Access::glowImage (overlay) == before);
    EXPECT_EQ (Access::glowImage (overlay).getWidth(), 694);
}

TEST (GlowOverlayConstruction, TakesNoClicksAndIsNotOpaque)
{
    GlowOverlay overlay { GlowSettings {} };

    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);

    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (overlay.isOpaque());
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 33);
}
} // namespace
