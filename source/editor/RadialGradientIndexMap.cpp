#include "editor/RadialGradientIndexMap.h"

#include <cmath>
#include <limits>

namespace
{
// The renderer samples each pixel at its centre by moving the gradient half a
// pixel up and left, in float.
juce::Point<float> rendererPoint (juce::Point<float> p)
{
    p.applyTransform (juce::AffineTransform::translation (-0.5f, -0.5f));
    return p;
}

bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    if (a.getNumRectangles() != b.getNumRectangles())
        return false;

    for (int i = 0; i < a.getNumRectangles(); ++i)
        if (a.getRectangle (i) != b.getRectangle (i))
            return false;

    return true;
}
} // namespace

bool RadialGradientIndexMap::isBuiltFor (const juce::ColourGradient& gradient,
                                         const juce::RectangleList<int>& region) const
{
    return numColours == gradient.getNumColours() && start == rendererPoint (gradient.point1)
           && end == rendererPoint (gradient.point2) && sameRectangles (builtRegion, region);
}

void RadialGradientIndexMap::build (const juce::ColourGradient& gradient, const juce::RectangleList<int>& region)
{
    jassert (gradient.isRadial);

    start = rendererPoint (gradient.point1);
    end = rendererPoint (gradient.point2);
    numColours = gradient.getNumColours();
    builtRegion = region;

    // JUCE sizes the table from the moved points, untransformed.
    auto shifted = gradient;
    shifted.point1 = start;
    shifted.point2 = end;
    juce::HeapBlock<juce::PixelARGB> unused;
    tableSize = shifted.createLookupTable (juce::AffineTransform(), unused);
    jassert (tableSize > 0 && tableSize <= std::numeric_limits<juce::uint16>::max() + 1);

    size_t count = 0;

    for (const auto& part : region)
        count += static_cast<size_t> (part.getWidth()) * static_cast<size_t> (part.getHeight());

    indices.resize (count);

    // The same steps and types as the renderer's radial iterator, so that every
    // rounding lands alike: the squared radius is summed in float, the rest in double.
    const int lastIndex = tableSize - 1;
    const double gx1 = start.x;
    const double gy1 = start.y;
    const auto diff = start - end;
    const double maxDist = diff.x * diff.x + diff.y * diff.y;
    const double invScale = lastIndex / std::sqrt (maxDist);

    auto* index = indices.data();

    for (const auto& part : region)
    {
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            double dy = y - gy1;
            dy *= dy;

            for (int px = part.getX(); px < part.getRight(); ++px)
            {
                double x = px - gx1;
                x *= x;
                x += dy;

                *index++ =
                    static_cast<juce::uint16> (x >= maxDist ? lastIndex : juce::roundToInt (std::sqrt (x) * invScale));
            }
        }
    }
}
