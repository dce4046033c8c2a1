#pragma once

#include <juce_graphics/juce_graphics.h>

// The shape of the window's panel, as the embedded glow mask has it: a large
// interior the glow cut drops completely, with rounded corners round it.
inline juce::Image panelMask()
{
    juce::Image mask (juce::Image::ARGB, 609, 539, true);
    juce::Graphics g (mask);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, 609.0f, 539.0f, 30.0f);
    return mask;
}
