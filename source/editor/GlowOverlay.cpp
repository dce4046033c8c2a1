/*
 * Draws two radial glows into an ARGB image, fades them by a mask and paints the result over the
 * window. A timer moves the phases and eases the two levels, then asks for a repaint; paint does
 * the rendering. Geometry and colour are kept apart: index maps are rebuilt only when a gradient's
 * shape or the region changes, while the colour tables are refilled each frame. The first paint
 * after a new mask or size renders everything and builds the mask cache. Later paints mask while
 * shading and leave out the largest fully cut rectangle.
 */
#include "editor/GlowOverlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
// Levels this low count as off: paint draws nothing when both are below it, and composeGlow leaves
// out a glow that is not above it.
constexpr float offLevel = 0.001f;
constexpr float centreGlowRadius = 0.95f;

const juce::Colour white { 0xffffffff };

// The alpha of every mask pixel, row by row, whatever the image's format.
std::vector<juce::uint8> maskAlphas (const juce::Image& mask)
{
    // Copied once so that the feather search can read plain bytes at y * w + x. A mask without an
    // alpha channel reads as 255 throughout and so cuts everywhere it covers.
    const int w = mask.getWidth();
    const int h = mask.getHeight();
    std::vector<juce::uint8> alphas (static_cast<size_t> (w * h));

    const juce::Image::BitmapData bitmap (mask, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alphas[static_cast<size_t> (y * w + x)] = bitmap.getPixelColour (x, y).getAlpha();

    return alphas;
}

struct FeatherOffset
{
    int dx, dy;
    float distance;
};

// Every offset within the feather's reach, nearest first, so the first opaque
// pixel found along the list is the nearest one.
std::vector<FeatherOffset> featherOffsets (int feather)
{
    std::vector<FeatherOffset> offsets;

    for (int dy = -feather; dy <= feather; ++dy)
        for (int dx = -feather; dx <= feather; ++dx)
        {
            // The test keeps a disc, not a square: a feather of 1 yields the centre and its four
            // direct neighbours, as the diagonals are 1.41 away. A feather of 0 yields just the
            // centre.
            const float d = std::sqrt (static_cast<float> (dx * dx + dy * dy));

            if (d <= static_cast<float> (feather))
                offsets.push_back ({ dx, dy, d });
        }

    std::stable_sort (offsets.begin(), offsets.end(),
                      [] (const FeatherOffset& a, const FeatherOffset& b) { return a.distance < b.distance; });
    return offsets;
}
// The largest rectangle in which every mask value is 0, by the row-histogram
// method: heights[x] counts the cut pixels ending at the current row.
juce::Rectangle<int> largestCutRectangle (const juce::Image::BitmapData& keep, int w, int h)
{
    // The extra element is the sentinel column, which the row loop does not write.
    std::vector<int> heights (static_cast<size_t> (w) + 1, 0);
    std::vector<int> stack;
    stack.reserve (static_cast<size_t> (w) + 1);
    juce::Rectangle<int> best;

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            heights[static_cast<size_t> (x)] =
                *keep.getPixelPointer (x, y) == 0 ? heights[static_cast<size_t> (x)] + 1 : 0;

        // Only the sentinel's index is left over from the row before, and it must not count as a
        // column of this one.
        stack.clear();

        for (int x = 0; x <= w; ++x) // heights[w] stays 0 and empties the stack
        {
            const int height = heights[static_cast<size_t> (x)];

            // The stack holds columns of rising height. A column is popped once a lower or equal
            // one arrives, because its rectangle cannot extend further right.
            while (! stack.empty() && heights[static_cast<size_t> (stack.back())] >= height)
            {
                const int top = heights[static_cast<size_t> (stack.back())];
                stack.pop_back();
                // The popped bar reaches left to just after the next lower column and right to x -
                // 1. With heights 2, 3, 1, column 2 pops column 1 (1 x 3) and then column 0 (2 x
                // 2), and the area of 4 wins.
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const juce::Rectangle<int> candidate (left, y - top + 1, x - left, top);

                // The strict comparison keeps the first of equal areas, and leaves best empty when
                // the mask cuts nothing.
                if (candidate.getWidth() * candidate.getHeight() > best.getWidth() * best.getHeight())
                    best = candidate;
            }

            stack.push_back (x);
        }
    }

    return best;
}

// The renderer's colour table for a gradient whose geometry the map was built for.
void colourTable (juce::ColourGradient& gradient, const RadialGradientIndexMap& map,
                  std::vector<juce::PixelARGB>& colours)
{
    // The renderer multiplies the fill's opacity in first; Graphics fills at 1.
    gradient.multiplyOpacity (1.0f);
    // The size must be the map's own, since composeGlow uses the map's indices on this table
    // without a range check.
    colours.resize (static_cast<size_t> (map.getTableSize()));
    gradient.createLookupTable (colours.data(), map.getTableSize());
}

// Where the mask keeps only part of the glow, its alpha drops by keep / 255.
inline void fadeByMask (juce::PixelARGB& pixel, juce::uint32 keep)
{
    if (keep == 255)
        return;

    if (keep == 0)
    {
        pixel.setARGB (0, 0, 0, 0);
        return;
    }

    const juce::uint32 alpha = pixel.getAlpha();

    // Avoids the division by zero below; a fully transparent pixel has nothing to fade.
    if (alpha == 0)
        return;

    // The image is premultiplied: scaling the colour by newAlpha / alpha keeps
    // the unpremultiplied colour while the alpha drops.
    const juce::uint32 newAlpha = alpha * keep / 255;
    // Adding alpha / 2 rounds to nearest. With alpha 200 and keep 128, newAlpha is 100 and a red
    // of 150 becomes 15100 / 200 = 75. A premultiplied colour is at most alpha, so the result
    // stays at most newAlpha.
    const auto scale = [alpha, newAlpha] (juce::uint32 c)
    { return static_cast<juce::uint8> ((c * newAlpha + alpha / 2) / alpha); };

    pixel.setARGB (static_cast<juce::uint8> (newAlpha), scale (pixel.getRed()), scale (pixel.getGreen()),
                   scale (pixel.getBlue()));
}
} // namespace

GlowOverlay::GlowOverlay (const GlowSettings& settingsToUse)
    : settings (settingsToUse)
{
    // Clicks must reach the controls below, as the overlay lies over the whole window.
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    // The phase steps and rates apply per tick, so another frame rate also changes the speed. At
    // 30 Hz a breathing step of 0.14 takes about 45 ticks, or 1.5 s, per cycle.
    startTimerHz (settings.framesPerSecond);
}

GlowOverlay::~GlowOverlay()
{
    stopTimer();
    scaledMask = {};
    glowImage = {};
    maskImage = {};
}

void GlowOverlay::setMaskImage (const juce::Image& newMask)
{
    maskImage = newMask;
    // Only marks the cache as stale; the next paint that draws rebuilds it. Until then cutInterior
    // may belong to the old mask, so it must not be used without maskCacheMatches.
    scaledMaskValid = false;
}

void GlowOverlay::triggerPulse()
{
    // glowLevel is left alone, so a restarted pulse eases on from the present brightness instead
    // of jumping to dark.
    pulseActive = true;
    pulsePhase = 0.0f;
}

void GlowOverlay::setBreathing (bool shouldBreathe) { breathingEnabled = shouldBreathe; }

void GlowOverlay::setGlowCentre (float x, float y)
{
    const float cx = juce::jlimit (0.0f, 1.0f, x);
    const float cy = juce::jlimit (0.0f, 1.0f, y);

    // Sub-percent jitter of the mouse is not worth a different glow.
    if (std::abs (cx - glowCentre.x) > 0.01f || std::abs (cy - glowCentre.y) > 0.01f)
        glowCentre = { cx, cy };
}

void GlowOverlay::timerCallback()
{
    if (pulseActive)
    {
        pulsePhase += settings.pulseStep;

        // Half a sine wave is one pulse, up and back to 0. At 0.06 per tick it ends on the 53rd
        // tick.
        if (pulsePhase >= pi)
        {
            pulseActive = false;
            pulsePhase = 0.0f;
        }
    }

    if (breathingEnabled)
    {
        breathingPhase += settings.breathingStep;

        // Subtracting keeps the overshoot, so the breathing passes the wrap without a jump.
        if (breathingPhase >= twoPi)
            breathingPhase -= twoPi;
    }

    // The pulse takes precedence over the breathing, whose phase still advances meanwhile. With
    // neither active the target is 0 and the centre glow fades out.
    float target = 0.0f;

    if (pulseActive)
        target = std::sin (pulsePhase);
    else if (breathingEnabled)
        target = settings.breathingMin
                 + (std::sin (breathingPhase) + 1.0f) * 0.5f * (settings.breathingMax - settings.breathingMin);

    // Each tick covers a fixed share of what remains: from 0 towards 0.2 at a rate of 0.05, the
    // level goes to 0.01, then 0.0195.
    baseLevel += (settings.baseGlow - baseLevel) * settings.riseRate;

    const float rate = glowLevel > target ? settings.fallRate : settings.riseRate;
    glowLevel += (target - glowLevel) * rate;

    repaint();
}

// The mask cache is not touched here; maskCacheMatches compares sizes, so the next paint notices.
// An empty size keeps the old image.
void GlowOverlay::resized()
{
    // A software image, as the mask cache is: both are worked on pixel by pixel.
    if (getWidth() > 0 && getHeight() > 0)
        glowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
}

void GlowOverlay::paint (juce::Graphics& g)
{
    if ((glowLevel < offLevel && baseLevel < offLevel) || ! glowImage.isValid())
        return;

    if (maskCacheMatches())
    {
        renderMaskedGlow();
        g.excludeClipRegion (cutInterior);
    }
    else
    {
        // The first frame after a new mask or size renders everything; applyMask
        // then builds the cache and cuts, and the cut interior stays clear after.
        renderGlow();
        // Without a mask this does nothing, and the whole glow is drawn.
        applyMask();

        if (maskCacheMatches())
            g.excludeClipRegion (cutInterior);
    }

    g.setOpacity (1.0f);
    g.drawImageAt (glowImage, 0, 0);
}

juce::RectangleList<int> GlowOverlay::renderRegion() const
{
    juce::RectangleList<int> region (glowImage.getBounds());

    if (maskCacheMatches())
        region.subtract (cutInterior);

    return region;
}

bool GlowOverlay::maskCacheMatches() const noexcept
{
    // The bounds test catches a resize, which leaves scaledMaskValid set.
    return maskImage.isValid() && scaledMaskValid && scaledMask.isValid()
           && scaledMask.getBounds() == glowImage.getBounds();
}

juce::ColourGradient GlowOverlay::centreGradient() const
{
    const float w = static_cast<float> (glowImage.getWidth());
    const float h = static_cast<float> (glowImage.getHeight());
    const float r = std::max (w, h);
    // The level scales only the alphas, not the stops or radius, so a breathing glow can keep its
    // index map.
    const float level = glowLevel;
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;

    juce::ColourGradient gradient (white.withAlpha (level), cx, cy, settings.edgeColour.withAlpha (0.0f),
                                   cx + centreGlowRadius * r, cy, true);
    gradient.addColour (0.1, white.withAlpha (0.85f * level));
    gradient.addColour (0.25, settings.midColour.withAlpha (0.6f * level));
    gradient.addColour (0.4, settings.midColour.withAlpha (0.35f * level));
    gradient.addColour (0.55, settings.edgeColour.withAlpha (0.2f * level));
    gradient.addColour (0.7, settings.edgeColour.withAlpha (0.1f * level));
    // Lands behind the transparent end stop: it shows only at and beyond the radius.
    gradient.addColour (1.0, settings.edgeColour.withAlpha (0.05f * level));
    return gradient;
}

GlowOverlay::MouseGlowCircle GlowOverlay::mouseGlowCircle() const
{
    const float w = static_cast<float> (glowImage.getWidth());
    const float h = static_cast<float> (glowImage.getHeight());
    // At 800 x 600 with the centre at 0.5, 0.5 and a radius of 0.25, this is (400, 300) and 200.
    return { { w * glowCentre.x, h * glowCentre.y }, settings.secondaryRadius * std::max (w, h) };
}

juce::ColourGradient GlowOverlay::mouseGradient() const
{
    const float level = baseLevel;
    const auto [centre, radius] = mouseGlowCircle();

    juce::ColourGradient gradient (white.withAlpha (level), centre.x, centre.y, settings.edgeColour.withAlpha (0.0f),
                                   centre.x + radius, centre.y, true);
    gradient.addColour (0.15, white.withAlpha (0.75f * level));
    gradient.addColour (0.3, settings.midColour.withAlpha (0.45f * level));
    gradient.addColour (0.5, settings.edgeColour.withAlpha (0.15f * level));
    gradient.addColour (0.7, settings.edgeColour.withAlpha (0.03f * level));
    return gradient;
}

juce::Rectangle<int> GlowOverlay::mouseReach() const
{
    const auto [centre, radius] = mouseGlowCircle();

    // The extra pixel on each side guards against rounding at the rim: a circle from 200 to 600
    // gives 199 to 601.
    return juce::Rectangle<float> (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius)
        .getSmallestIntegerContainer()
        .expanded (1);
}

void GlowOverlay::renderGlow() { composeGlow (nullptr); }

void GlowOverlay::renderMaskedGlow()
{
    jassert (maskCacheMatches());
    const juce::Image::BitmapData maskData (scaledMask, juce::Image::BitmapData::readOnly);
    composeGlow (&maskData);
}

void GlowOverlay::composeGlow (const juce::Image::BitmapData* mask)
{
    // Without the cache the region is the whole image; with it the cut interior
    // is left as the frame that built the cache cleared it.
    const auto region = renderRegion();
    // Tells applyMask whether this frame wrote into the cut interior and it therefore needs
    // clearing.
    interiorRendered = ! maskCacheMatches();

    const bool withCentre = glowLevel > offLevel;
    const bool withMouse = baseLevel > offLevel;
    juce::Rectangle<int> reach;

    if (withCentre)
    {
        auto gradient = centreGradient();

        // The centre glow's shape depends only on the image size and settings, so this map
        // outlives mouse moves; the mouse map does not.
        if (! centreMap.isBuiltFor (gradient, region))
            centreMap.build (gradient, region);

        colourTable (gradient, centreMap, centreColours);
    }

    if (withMouse)
    {
        auto gradient = mouseGradient();
        reach = mouseReach();

        juce::RectangleList<int> reached;

        // Merging could reorder the rectangles. The mouse map's indices must come in the order in
        // which the loop below visits the parts.
        for (const auto& part : region)
            reached.addWithoutMerging (part.getIntersection (reach));

        if (! mouseMap.isBuiltFor (gradient, reached))
            mouseMap.build (gradient, reached);

        colourTable (gradient, mouseMap, mouseColours);
    }

    juce::Image::BitmapData glowData (glowImage, juce::Image::BitmapData::readWrite);
    // The rows are addressed as PixelARGB arrays below, which needs pixels packed without gaps.
    jassert (glowData.pixelStride == static_cast<int> (sizeof (juce::PixelARGB)));

    // Both maps run through the pixels in the region's order; the mouse map only
    // through those within its reach.
    const juce::uint16* centreIndex = centreMap.getIndices();
    const juce::uint16* mouseIndex = mouseMap.getIndices();
    const int keepStride = mask != nullptr ? mask->pixelStride : 0;

    // Uses up one index per pixel and active glow, so calls must run left to right and top to
    // bottom without gaps; a skipped pixel would shift all that follow.
    const auto shade = [&] (juce::PixelARGB* row, const juce::uint8* keepRow, int from, int to, bool reached)
    {
        for (int x = from; x < to; ++x)
        {
            // Starts transparent and overwrites the old pixel, so the image needs no clearing
            // between frames. The mouse glow is blended over the centre glow.
            juce::PixelARGB pixel (0, 0, 0, 0);

            if (withCentre)
                pixel.blend (centreColours[*centreIndex++]);

            if (reached)
                pixel.blend (mouseColours[*mouseIndex++]);

            if (keepRow != nullptr)
                fadeByMask (pixel, keepRow[x * keepStride]);

            row[x] = pixel;
        }
    };

    for (const auto& part : region)
    {
        const int left = part.getX();
        const int right = part.getRight();

        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (glowData.getLinePointer (y));
            const juce::uint8* keepRow = mask != nullptr ? mask->getLinePointer (y) : nullptr;
            const bool rowReached = withMouse && y >= reach.getY() && y < reach.getBottom();
            // Splits the row at the reach: 0..800 with a reach of 199..601 gives 0..199, 199..601
            // and 601..800. A row out of reach goes entirely to the first call.
            const int mouseLeft = rowReached ? juce::jlimit (left, right, reach.getX()) : right;
            const int mouseRight = rowReached ? juce::jlimit (left, right, reach.getRight()) : right;

            shade (row, keepRow, left, mouseLeft, false);
            shade (row, keepRow, mouseLeft, mouseRight, true);
            shade (row, keepRow, mouseRight, right, false);
        }
    }
}

void GlowOverlay::applyMask()
{
    if (! glowImage.isValid() || ! maskImage.isValid())
        return;

    if (! scaledMaskValid || ! scaledMask.isValid() || scaledMask.getBounds() != glowImage.getBounds())
        rebuildScaledMask();

    const int w = glowImage.getWidth();
    const int h = glowImage.getHeight();

    const juce::Image::BitmapData maskData (scaledMask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData glowData (glowImage, juce::Image::BitmapData::readWrite);

    // Left clear by renderGlow unless it rendered everything.
    const auto skipped = interiorRendered ? juce::Rectangle<int>() : cutInterior;

    for (int y = 0; y < h; ++y)
    {
        const juce::uint8* maskRow = maskData.getLinePointer (y);
        juce::uint8* glowRow = glowData.getLinePointer (y);
        // An empty rectangle has its top and bottom at 0, so no row skips.
        const bool rowSkips = y >= skipped.getY() && y < skipped.getBottom();

        for (int x = 0; x < w; ++x)
        {
            if (rowSkips && x == skipped.getX())
            {
                // Stops on the last skipped column, as the loop's ++x then moves to the first one
                // after it.
                x = skipped.getRight() - 1;
                continue;
            }

            fadeByMask (*reinterpret_cast<juce::PixelARGB*> (glowRow + x * glowData.pixelStride),
                        maskRow[x * maskData.pixelStride]);
        }
    }
}

void GlowOverlay::rebuildScaledMask()
{
    if (! maskImage.isValid() || ! glowImage.isValid())
        return;

    const int w = glowImage.getWidth();
    const int h = glowImage.getHeight();
    const int mw = maskImage.getWidth();
    const int mh = maskImage.getHeight();
    const int feather = std::max (0, settings.featherPixels);

    scaledMask = juce::Image (juce::Image::SingleChannel, w, h, false, juce::SoftwareImageType());
    scaledMask.clear (scaledMask.getBounds(), juce::Colours::white); // keep everywhere

    // The mask is centred at its own size, not stretched. An 800 wide glow and a 780 wide mask
    // give ox = 10; a larger mask gives a negative offset and its overhang is dropped by inside.
    const int ox = (w - mw) / 2;
    const int oy = (h - mh) / 2;

    const auto alphas = maskAlphas (maskImage);
    const auto maskOpaque = [&] (int mx, int my)
    { return mx >= 0 && my >= 0 && mx < mw && my < mh && alphas[static_cast<size_t> (my * mw + mx)] > 0; };

    juce::Image::BitmapData keep (scaledMask, juce::Image::BitmapData::readWrite);
    const auto keepAt = [&keep] (int x, int y) -> juce::uint8& { return *keep.getPixelPointer (x, y); };
    const auto inside = [w, h] (int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };

    // Any alpha at all cuts the glow completely.
    for (int my = 0; my < mh; ++my)
        for (int mx = 0; mx < mw; ++mx)
            if (maskOpaque (mx, my) && inside (mx + ox, my + oy))
                keepAt (mx + ox, my + oy) = 0;

    const auto offsets = featherOffsets (feather);

    // Runs past the mask's edges by the feather, since the fade also falls outside it. The test
    // for feather > 0 skips the pass and with it a division by zero.
    for (int my = -feather; feather > 0 && my < mh + feather; ++my)
    {
        for (int mx = -feather; mx < mw + feather; ++mx)
        {
            const int tx = mx + ox;
            const int ty = my + oy;

            if (! inside (tx, ty) || keepAt (tx, ty) == 0)
                continue;

            for (const auto& offset : offsets)
            {
                // Tests the mask's own alphas, not the keep values, so feathered pixels do not
                // influence their neighbours.
                if (maskOpaque (mx + offset.dx, my + offset.dy))
                {
                    // Grows from the edge outwards: with a feather of 8, distance 1 gives 31, 4
                    // gives 127 and 8 gives 255, the full glow.
                    keepAt (tx, ty) =
                        static_cast<juce::uint8> (std::floor (offset.distance / static_cast<float> (feather) * 255.0f));
                    break;
                }
            }
        }
    }

    cutInterior = largestCutRectangle (keep, w, h);
    scaledMaskValid = true;
}
