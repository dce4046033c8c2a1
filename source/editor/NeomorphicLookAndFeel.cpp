/*
 * Draws a knob's indicator as a rotated image, or as a plain bar when no valid image was loaded.
 * The constructor fetches the image once from the shared cache and drawRotarySlider only positions
 * it, so nothing is decoded while a knob turns.
 */
#include "editor/NeomorphicLookAndFeel.h"

#include "BinaryData.h"

#include <algorithm>

namespace
{
const juce::Colour pointerColour { 0xff696865 };

constexpr float imageScale = 0.75f;
constexpr float sweepRadians = 4.537856f;    // 260 degrees
constexpr float startRadians = 0.017453292f; // 1 degree
} // namespace

NeomorphicLookAndFeel::NeomorphicLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff696865));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff0ebe5));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xff696865));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff696865));

    knobImage =
        juce::ImageCache::getFromMemory (BinaryData::new_knob_lines_3_png, BinaryData::new_knob_lines_3_pngSize);
}

NeomorphicLookAndFeel::~NeomorphicLookAndFeel() { knobImage = {}; }

void NeomorphicLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const float centreX = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const float centreY = static_cast<float> (y) + static_cast<float> (height) * 0.5f;

    if (knobImage.isValid())
    {
        // The indicator always sweeps the same 260 degrees, whatever the slider's
        // rotary range: the artwork's scale marks are drawn for that sweep.
        const float iw = static_cast<float> (knobImage.getWidth());
        const float ih = static_cast<float> (knobImage.getHeight());
        // Position 0 gives 1 degree, 0.5 gives 131 and 1 gives 261, measured clockwise from the
        // way the picture is stored.
        const float angle = sliderPos * sweepRadians + startRadians;

        // The order matters: shifting by half the scaled size puts the image's centre on the
        // origin, so the rotation turns it in place before the move to the knob's centre. An image
        // 200 pixels wide is drawn 150 wide and shifted by -75.
        const auto transform = juce::AffineTransform::scale (imageScale)
                                   .translated (-iw * imageScale / 2.0f, -ih * imageScale / 2.0f)
                                   .rotated (angle)
                                   .translated (centreX, centreY);

        g.drawImageTransformed (knobImage, transform, false);
        return;
    }

    const float radius = static_cast<float> (std::min (width / 2, height / 2)) - 10.0f;
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path pointer;
    // The bar lies above the origin, so angle 0 points straight up. A 90 by 90 knob has radius 35,
    // and its bar runs from 35 to 14 pixels off the centre.
    pointer.addRectangle (-1.25f, -radius, 2.5f, radius * 0.6f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (pointerColour);
    g.fillPath (pointer);
}
