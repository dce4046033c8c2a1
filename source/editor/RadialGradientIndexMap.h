#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// For a radial ColourGradient filled into an image's own Graphics context, the
// lookup-table index that JUCE's software renderer picks for every pixel of a
// region. The renderer takes a square root per pixel, which is most of a glow's
// cost, although only the colours change from frame to frame: with the indices
// cached, a frame needs only the colour table.
class RadialGradientIndexMap
{
public:
    // True when the map was built for this gradient's geometry and this region.
    bool isBuiltFor (const juce::ColourGradient& gradient, const juce::RectangleList<int>& region) const;

    // The region's rectangles must not overlap.
    void build (const juce::ColourGradient& gradient, const juce::RectangleList<int>& region);

    // The number of entries of the renderer's colour table for this geometry.
    int getTableSize() const noexcept { return tableSize; }

    // One index per pixel: rectangle by rectangle in the region's order, each
    // row by row from the left.
    const juce::uint16* getIndices() const noexcept { return indices.data(); }

private:
    juce::Point<float> start, end; // as the renderer sees them
    int numColours = 0;
    juce::RectangleList<int> builtRegion;
    int tableSize = 0;
    std::vector<juce::uint16> indices;
};
