#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws only the moving part of a knob, a rotating indicator image; the knob
// bodies are part of the editor's background artwork.
class NeomorphicLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NeomorphicLookAndFeel();
    ~NeomorphicLookAndFeel() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image knobImage;

    friend struct NeomorphicLookAndFeelTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeomorphicLookAndFeel)
};
