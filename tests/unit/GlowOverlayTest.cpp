/*
 * Checks the glow overlay first property by property and then pixel by pixel against a reference
 * drawn with plain juce::Graphics calls. The tests advance the animation by calling the timer
 * callback themselves, paint into an image and read private state through GlowOverlayTestAccess. A
 * mask goes in through setMaskImage and takes effect on the next applyMask or paint, which leaves
 * a cached image of keep values: 0 cuts the glow, 255 leaves it whole. The later tests paint
 * repeatedly between changes of level, centre, size and mask, so that a stale cache shows up as
 * differing pixels.
 */
#include "EditorTestAccess.h"

#include "editor/RadialGradientIndexMap.h"
#include "support/PanelMask.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Access = GlowOverlayTestAccess;

// The call goes through juce::Timer, where timerCallback is public. One call is one animation
// step, so a test counts steps instead of waiting for real time.
void tick (GlowOverlay& overlay) { static_cast<juce::Timer&> (overlay).timerCallback(); }

// The image starts out transparent, so an alpha of 0 afterwards means that paint drew nothing
// there.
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

// Reads the cache as it stands, so applyMask or a paint has to come between setMaskImage and this.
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

// The mouse glow rests at the centre until it is moved, which is why pixel (347, 303) of the 694
// by 607 overlay shows it. A level of 0.01 gives an alpha of about 2 or 3 out of 255, so the check
// asks only for more than 0.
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

// The pulse is half a sine wave in steps of 0.06. Step 52 is at 3.12, just under pi, and step 53
// at 3.18 would be negative, so the pulse ends there.
TEST_F (GlowOverlayTest, PulseRisesAndFallsOverFiftyTwoTicks)
{
    overlay.triggerPulse();

    float expected = 0.0f;

    for (int k = 1; k <= 60; ++k)
    {
        const float target = k <= 52 ? std::sin (0.06f * static_cast<float> (k)) : 0.0f;
        // The level follows its target by a twentieth of the gap when rising and by a quarter when
        // falling. On the first tick the target is sin(0.06) = 0.060, so the level becomes 0.003.
        // The eight ticks after the pulse cover the decay towards 0.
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

    // The level has to be well above 0 here, or a fall by a quarter could not be told from no
    // change within the 1.0e-6 tolerance.
    ASSERT_GT (Access::glowLevel (overlay), 0.05f);
    overlay.setBreathing (false);

    for (int i = 0; i < 5; ++i)
    {
        const float before = Access::glowLevel (overlay);
        tick (overlay);
        EXPECT_NEAR (Access::glowLevel (overlay), before * 0.75f, 1.0e-6);
    }
}

// Each step starts from the centre the previous one left, so the order of the table matters.
TEST_F (GlowOverlayTest, GlowCentreMovesOnlyForMoreThanOnePercentAndStaysInside)
{
    // The threshold applies to each axis, but a move takes both coordinates: in the last step x
    // jumps to 0.3, so y follows from 1.0 to 0.995 although that is only half a percent. Clamping
    // comes before the comparison: (0.005, 1.5) becomes (0.005, 1.0), too close to (0, 1) to
    // count, so x stays at 0.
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
    // The offset is half the size difference, rounded down. Horizontally (694 - 609) / 2 gives 42;
    // vertically (607 - 539) / 2 gives 34, and with a height of 606 it is 33.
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
        // This pixel lies outside the mask image, one step diagonally from its corner. The feather
        // still reaches it: sqrt(2) / 8 * 255 is 45.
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

// The keep value is distance / 8 * 255, rounded down and capped at 255, so 4 px give 127 and the
// diagonal (6, 6), at 8.5 px, is already free. A mask alpha of 1 cuts as fully as 255: the mask is
// a yes or no per pixel, and its own alpha does not soften the edge.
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
        } cases[] = { { 0, 0, 0 },    { 1, 0, 31 },  { 1, 1, 45 },  { 0, -2, 63 },
                      { -4, 0, 127 }, { 8, 0, 255 }, { 9, 0, 255 }, { 6, 6, 255 } };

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
    // juce::Image shares its pixels when copied, so without createCopy the masking below would
    // change this one as well.
    const auto unmasked = Access::glowImage (overlay).createCopy();
    Access::applyMask (overlay);
    const auto& masked = Access::glowImage (overlay);

    EXPECT_EQ (masked.getPixelAt (342, 304).getAlpha(), 0);

    const int before = unmasked.getPixelAt (346, 304).getAlpha();
    // A strong alpha is needed for the ratio below to mean something within a tolerance of 1.
    ASSERT_GT (before, 100);
    EXPECT_NEAR (masked.getPixelAt (346, 304).getAlpha(), before * 127 / 255, 1);

    // 18 px from the opaque pixel lies beyond the feather, so the pixel has to stay identical, not
    // merely close.
    EXPECT_EQ (masked.getPixelAt (360, 304), unmasked.getPixelAt (360, 304));
}

TEST_F (GlowOverlayTest, WithoutAMaskTheGlowCoversTheWholeOverlay)
{
    Access::setLevels (overlay, 0.6f, 0.0f);
    const auto image = paintOf (overlay);

    // The corners are the weakest spots. They lie about 461 px from the middle, 0.70 of the 659.3
    // px radius, where the glow has a tenth of its level: 0.1 * 0.6 * 255 is about 15.
    for (auto p : { juce::Point<int> (0, 0), { 693, 0 }, { 0, 606 }, { 693, 606 }, { 347, 303 } })
        EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
}

TEST_F (GlowOverlayTest, GradientsCarryTheirStops)
{
    // Centre glow alone at full strength: radius 0.95 * 694 = 659.3 px.
    Access::setLevels (overlay, 1.0f, 0.0f);
    Access::renderGlow (overlay);

    // The alphas are the stop strengths times 255, such as 0.85 * 255 = 217 at position 0.1, which
    // is pixel x = 413. The tolerance of 3 absorbs rounding the position to a whole pixel and the
    // steps of the gradient's colour table.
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

    // At position 0.25 the colour is the pure middle colour, with no blend from a neighbouring
    // stop.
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
        // The entry at 1.05 lies past the radius and checks that the mouse glow ends there instead
        // of carrying its last colour outwards.
        int alpha;
    } mouseStops[] = { { 0.0f, 255 }, { 0.15f, 191 }, { 0.3f, 115 }, { 0.5f, 38 }, { 0.7f, 8 }, { 1.05f, 0 } };

    for (const auto& s : mouseStops)
        EXPECT_NEAR (Access::glowImage (overlay)
                         .getPixelAt (juce::roundToInt (cx + s.position * 173.5f), juce::roundToInt (cy))
                         .getAlpha(),
                     s.alpha, 3)
            << s.position;
}

TEST_F (GlowOverlayTest, MaskCacheIsBuiltOnceAndAgainOnlyForANewSizeOrMask)
{
    overlay.setMaskImage (maskWith (609, 539, { { 300, 270 } }));
    // Before the first tick both levels are 0 and there is nothing to draw; this gives the paints
    // below something to mask.
    tick (overlay);

    paintOf (overlay);
    // Comparing two juce::Image objects tests whether they share the same pixel data, not whether
    // the pixels look alike, so equality means the cache was not rebuilt. Holding this copy also
    // keeps the old data alive, so a new cache cannot turn up at the same address.
    const auto firstCache = Access::scaledMask (overlay);
    ASSERT_TRUE (firstCache.isValid());

    paintOf (overlay);
    paintOf (overlay);
    EXPECT_TRUE (Access::scaledMask (overlay) == firstCache);

    overlay.setSize (600, 500);
    paintOf (overlay);
    EXPECT_TRUE (Access::scaledMask (overlay) != firstCache);
    // The cache has the size of the overlay, not that of the 609 by 539 mask.
    EXPECT_EQ (Access::scaledMask (overlay).getBounds(), juce::Rectangle<int> (0, 0, 600, 500));

    const auto resizedCache = Access::scaledMask (overlay);
    overlay.setMaskImage (maskWith (609, 539, { { 10, 10 } }));
    paintOf (overlay);
    EXPECT_TRUE (Access::scaledMask (overlay) != resizedCache);
}

// The image already exists once the bounds are set, before any tick or paint. A width of 0 must
// leave it in place, still 694 wide.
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

    // Both start as true, so the test fails if the overlay reports its interception flags
    // unchanged.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);

    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (overlay.isOpaque());
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 33);
}
// ---- The cached gradient indices against JUCE's own renderer ----
// The reference is the renderer of the JUCE the test is built with. Which table
// entry a pixel takes is worked out alike in 7.0.5 and 8.0.12; the table is not:
// 8.0.12 blends neighbouring stops unpremultiplied and then premultiplies each
// entry, 7.0.5 blends the premultiplied stops. The overlay asks JUCE for its
// table, so it matches either. Between the two the glow's alpha is the same and
// its premultiplied colour bytes differ by at most 2, on about half the pixels.

juce::Image softwareImage (int w, int h)
{
    // Naming the software type makes Graphics use JUCE's own rasteriser; the default type may pick
    // the renderer of the platform.
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// Reads the stored premultiplied value. Image::getPixelAt converts back to a plain colour, and at
// low alpha that rounding would hide small differences. The image has to be ARGB.
juce::uint32 rawPixel (const juce::Image::BitmapData& data, int x, int y)
{
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
}

// Every pixel, premultiplied and unrounded: the first difference and how many.
::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
{
    // Differing sizes return here, so the loops below cannot read outside the smaller image.
    if (actual.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << "size " << actual.getBounds().toString().toStdString() << " instead of "
                                             << expected.getBounds().toString().toStdString();

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
    int differing = 0;
    juce::String first;

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (rawPixel (a, x, y) != rawPixel (e, x, y) && differing++ == 0)
                first << x << "," << y << ": " << juce::String::toHexString ((int) rawPixel (a, x, y)) << " instead of "
                      << juce::String::toHexString ((int) rawPixel (e, x, y));

    if (differing > 0)
        return ::testing::AssertionFailure() << differing << " pixels differ, first at " << first.toStdString();

    return ::testing::AssertionSuccess();
}

// The map stores for each pixel of the region only the index into the gradient's colour table, so
// drawing is a lookup and a blend. The same gradient filled by Graphics serves as the reference,
// and the comparison allows no tolerance.
TEST (RadialGradientIndexMap, PicksTheRenderersColourForEveryPixelOfTheRegion)
{
    const struct
    {
        const char* name;
        juce::Point<float> centre, edge;
    } cases[] = {
        { "on a pixel corner", { 100.0f, 80.0f }, { 160.0f, 80.0f } },
        { "fractional, slanted", { 100.3f, 79.71f }, { 131.9f, 115.05f } },
        { "centre outside the image", { -30.5f, 250.2f }, { 90.0f, 250.2f } },
        { "radius of a fraction of a pixel", { 50.4f, 50.6f }, { 50.6f, 50.6f } },
        { "radius beyond the table's cap", { 90.0f, 90.0f }, { 90.0f, 990.0f } },
    };

    // A frame around an interior, as the overlay renders with a mask.
    juce::RectangleList<int> region (juce::Rectangle<int> (0, 0, 203, 157));
    // Leaves a frame 17 px wide on the left, 36 on the right, 12 at the top and 24 at the bottom.
    // It takes several rectangles, so the order in which the indices are stored matters.
    region.subtract (juce::Rectangle<int> (17, 12, 150, 121));
    ASSERT_GT (region.getNumRectangles(), 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::ColourGradient gradient (juce::Colour (0xe0ff8040), c.centre, juce::Colour (0x00102030), c.edge, true);
        gradient.addColour (0.3, juce::Colour (0x9020c0ff));
        gradient.addColour (0.6, juce::Colour (0x40ffffff));

        auto expected = softwareImage (203, 157);
        {
            juce::Graphics g (expected);
            g.setGradientFill (gradient);

            for (const auto& part : region)
                g.fillRect (part);
        }

        RadialGradientIndexMap map;
        EXPECT_FALSE (map.isBuiltFor (gradient, region));
        map.build (gradient, region);
        EXPECT_TRUE (map.isBuiltFor (gradient, region));

        std::vector<juce::PixelARGB> colours (static_cast<size_t> (map.getTableSize()));
        // The indices are only valid for a table of exactly the size the map chose, so the size
        // comes from the map.
        gradient.createLookupTable (colours.data(), map.getTableSize());

        auto actual = softwareImage (203, 157);
        {
            juce::Image::BitmapData data (actual, juce::Image::BitmapData::readWrite);
            const auto* index = map.getIndices();

            // The indices lie one after another, rectangle by rectangle and row by row, without
            // coordinates. This walk has to visit the region in the same order, or every later
            // pixel would get the wrong colour.
            for (const auto& part : region)
                for (int y = part.getY(); y < part.getBottom(); ++y)
                    for (int x = part.getX(); x < part.getRight(); ++x)
                        reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->blend (colours[*index++]);
        }

        EXPECT_TRUE (samePixels (actual, expected));

        auto moved = gradient;
        // A quarter of a pixel is enough to make the stored indices invalid.
        moved.point2.x += 0.25f;
        EXPECT_FALSE (map.isBuiltFor (moved, region));
        // The full rectangle has the same bounding box as the frame, so comparing bounds alone
        // would wrongly accept it.
        EXPECT_FALSE (map.isBuiltFor (gradient, juce::RectangleList<int> (juce::Rectangle<int> (0, 0, 203, 157))));
    }
}

// The glow as Graphics draws it over the whole image, then masked pixel by pixel
// with the overlay's cache: what the overlay draws, without its caches or regions.
juce::Image referenceGlow (const GlowOverlay& overlay, const GlowSettings& s, bool masked)
{
    const int w = overlay.getWidth();
    const int h = overlay.getHeight();
    const float fw = static_cast<float> (w);
    const float fh = static_cast<float> (h);
    const float r = std::max (fw, fh);
    const juce::Colour white (0xffffffff);
    auto image = softwareImage (w, h);

    {
        juce::Graphics g (image);

        // The comparison is strict: a level of exactly 0.001 draws nothing, which the two cases
        // with an off level rely on.
        if (const float level = Access::glowLevel (overlay); level > 0.001f)
        {
            juce::ColourGradient gradient (white.withAlpha (level), fw / 2.0f, fh / 2.0f, s.edgeColour.withAlpha (0.0f),
                                           fw / 2.0f + 0.95f * r, fh / 2.0f, true);
            gradient.addColour (0.1, white.withAlpha (0.85f * level));
            gradient.addColour (0.25, s.midColour.withAlpha (0.6f * level));
            gradient.addColour (0.4, s.midColour.withAlpha (0.35f * level));
            gradient.addColour (0.55, s.edgeColour.withAlpha (0.2f * level));
            gradient.addColour (0.7, s.edgeColour.withAlpha (0.1f * level));
            // A corner is at most 0.71 * r from the middle and the radius is 0.95 * r, so this
            // stop lies outside the image whatever its proportions.
            gradient.addColour (1.0, s.edgeColour.withAlpha (0.05f * level));
            g.setGradientFill (gradient);
            g.fillRect (image.getBounds());
        }

        // Drawn second and therefore blended over the centre glow; with the order swapped the
        // pixels would differ wherever both glows are visible.
        if (const float level = Access::baseLevel (overlay); level > 0.001f)
        {
            const float cx = fw * Access::glowCentre (overlay).x;
            const float cy = fh * Access::glowCentre (overlay).y;
            juce::ColourGradient gradient (white.withAlpha (level), cx, cy, s.edgeColour.withAlpha (0.0f),
                                           cx + s.secondaryRadius * r, cy, true);
            gradient.addColour (0.15, white.withAlpha (0.75f * level));
            gradient.addColour (0.3, s.midColour.withAlpha (0.45f * level));
            gradient.addColour (0.5, s.edgeColour.withAlpha (0.15f * level));
            gradient.addColour (0.7, s.edgeColour.withAlpha (0.03f * level));
            g.setGradientFill (gradient);
            g.fillRect (image.getBounds());
        }
    }

    if (! masked)
        return image;

    // The keep values come from the overlay's cache, so the overlay must have painted with its
    // mask first. This function checks how the mask is applied; the feather tests above check the
    // values themselves.
    const auto& mask = Access::scaledMask (overlay);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const juce::uint32 keep = mask.getPixelAt (x, y).getAlpha();
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            const juce::uint32 alpha = pixel->getAlpha();

            // A keep value of 255 would change nothing, and an alpha of 0 would be a division by
            // zero below.
            if (keep == 255 || alpha == 0)
                continue;

            // The alpha is rounded down, while the colour bytes are rounded to nearest from the
            // new alpha. With alpha 200, keep 127 and a colour byte of 150 the new alpha is 99 and
            // the byte (150 * 99 + 100) / 200 = 74. Any other rounding would fail the exact
            // comparison.
            const juce::uint32 newAlpha = alpha * keep / 255;
            const auto scale = [alpha, newAlpha] (juce::uint32 c)
            { return static_cast<juce::uint8> ((c * newAlpha + alpha / 2) / alpha); };
            pixel->setARGB (static_cast<juce::uint8> (newAlpha), scale (pixel->getRed()), scale (pixel->getGreen()),
                            scale (pixel->getBlue()));
        }
    }

    return image;
}

// Paints, then checks both the painted output and the overlay's own image.
void expectPaintMatchesReference (GlowOverlay& overlay, bool masked, const std::string& what)
{
    SCOPED_TRACE (what);
    // Painting comes first because it brings the overlay's image and mask cache up to date, and
    // the masked reference reads that cache.
    const auto painted = paintOf (overlay);
    const auto expected = referenceGlow (overlay, GlowSettings {}, masked);

    EXPECT_TRUE (samePixels (painted, expected));
    EXPECT_TRUE (samePixels (Access::glowImage (overlay), expected));
}

TEST (GlowOverlayMatchesReference, EveryPixelForLevelsCentresMasksAndSizes)
{
    // The tick counts pick points on the pulse: 26 is at 1.56, the crest of the sine, and 56 is
    // four ticks after its end. Ticks also raise the mouse glow, so the driven cases mix both
    // glows, while setLevels separates them.
    const struct
    {
        const char* name;
        std::function<void (GlowOverlay&)> drive;
    } levels[] = {
        { "pulse rising",
          [] (GlowOverlay& o)
          {
              o.triggerPulse();
              for (int i = 0; i < 8; ++i)
                  tick (o);
          } },
        { "pulse mid",
          [] (GlowOverlay& o)
          {
              o.triggerPulse();
              for (int i = 0; i < 26; ++i)
                  tick (o);
          } },
        { "pulse falling",
          [] (GlowOverlay& o)
          {
              o.triggerPulse();
              for (int i = 0; i < 56; ++i)
                  tick (o);
          } },
        { "breathing",
          [] (GlowOverlay& o)
          {
              o.setBreathing (true);
              for (int i = 0; i < 40; ++i)
                  tick (o);
          } },
        { "both at full", [] (GlowOverlay& o) { Access::setLevels (o, 1.0f, 1.0f); } },
        { "centre glow alone", [] (GlowOverlay& o) { Access::setLevels (o, 0.7f, 0.0f); } },
        { "mouse glow alone", [] (GlowOverlay& o) { Access::setLevels (o, 0.0f, 0.9f); } },
        { "centre glow at its off level", [] (GlowOverlay& o) { Access::setLevels (o, 0.001f, 0.3f); } },
        { "mouse glow at its off level", [] (GlowOverlay& o) { Access::setLevels (o, 0.5f, 0.001f); } },
    };

    // Each centre is painted twice: once after the move, once from the caches.
    const juce::Point<float> centres[] = {
        { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 0.98f, 0.02f }, { 1.0f, 1.0f }, { 0.31f, 0.77f }
    };
    // The odd second size puts the centre at 346.5, 300.5, halfway between whole coordinates on
    // both axes.
    const juce::Rectangle<int> sizes[] = { { 0, 0, 694, 607 }, { 0, 0, 693, 601 } };

    for (const auto& size : sizes)
    {
        for (const bool masked : { false, true })
        {
            for (const auto& level : levels)
            {
                // A new overlay for each combination keeps caches from one level or mask from
                // helping or spoiling the next.
                GlowOverlay overlay { GlowSettings {} };
                // Only explicit ticks may change the levels, so that both paints of a centre see
                // the same state.
                overlay.stopTimer();
                overlay.setBounds (size);

                if (masked)
                    overlay.setMaskImage (panelMask());

                level.drive (overlay);

                for (const auto& centre : centres)
                {
                    overlay.setGlowCentre (centre.x, centre.y);
                    const auto what = size.toString().toStdString() + (masked ? ", masked, " : ", unmasked, ")
                                      + level.name + ", centre " + centre.toString().toStdString();

                    expectPaintMatchesReference (overlay, masked, what);
                    expectPaintMatchesReference (overlay, masked, what + ", again");
                }
            }
        }
    }
}

// One overlay lives through the whole list, so each step starts with the caches the previous ones
// left. The order is part of the test.
TEST (GlowOverlayMatchesReference, EveryPixelAcrossResizesAndMaskChanges)
{
    GlowOverlay overlay { GlowSettings {} };
    overlay.stopTimer();
    overlay.setBounds (0, 0, 694, 607);
    overlay.setMaskImage (panelMask());
    overlay.triggerPulse();

    // The masked flag has to say whether the overlay holds a mask after the change, since it
    // decides whether the reference applies one.
    const struct
    {
        const char* name;
        bool masked;
        std::function<void()> change;
    } steps[] = {
        { "first frame with the mask", true, [] {} },
        { "from the cache", true, [&] { tick (overlay); } },
        { "smaller, odd size", true, [&] { overlay.setSize (693, 601); } },
        { "smaller, from the cache", true,
          [&]
          {
              tick (overlay);
              overlay.setGlowCentre (0.1f, 0.9f);
          } },
        { "back to the full size", true, [&] { overlay.setSize (694, 607); } },
        { "mask removed", false,
          [&]
          {
              // An empty image takes the mask away, and the areas it had cut must be filled with
              // glow again.
              overlay.setMaskImage ({});
              tick (overlay);
          } },
        { "mask removed, again", false, [&] { tick (overlay); } },
        { "another mask", true,
          [&] {
              overlay.setMaskImage (maskWith (609, 539, { { 300, 270 }, { 0, 0 } }, 128));
          } },
        { "another mask, from the cache", true,
          [&]
          {
              tick (overlay);
              overlay.setGlowCentre (0.6f, 0.4f);
          } },
        { "panel mask again", true, [&] { overlay.setMaskImage (panelMask()); } },
        { "panel mask, from the cache", true, [&] { tick (overlay); } },
    };

    for (const auto& step : steps)
    {
        // Moves the levels on between steps, so a frame that merely repeats the last one fails.
        // With the ticks inside the changes this makes 61 in all, enough for the pulse to run out
        // near the end of the list.
        for (int i = 0; i < 5; ++i)
            tick (overlay);

        step.change();
        expectPaintMatchesReference (overlay, step.masked, step.name);
    }
}
} // namespace
