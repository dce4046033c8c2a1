#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MIRVELAudioProcessor;

// The drop-down list of factory programs. Closed, it is an invisible click area
// over the caret in the background artwork; open, it grows to cover its parent,
// draws the list with the hovered row highlighted, and any press closes it.
class PresetMenuComponent : public juce::Component
{
public:
    explicit PresetMenuComponent (MIRVELAudioProcessor& processor);
    ~PresetMenuComponent() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    void setListOpen (bool shouldBeOpen);

    // Written by the owner's layout: the caret's click area while closed, and
    // the list area relative to the closed component's origin.
    juce::Rectangle<int> caretBounds;
    juce::Rectangle<int> listBounds;

private:
    juce::Rectangle<float> listPictureArea() const noexcept;
    juce::Rectangle<float> listBoxArea() const noexcept;
    juce::Rectangle<float> highlightArea (int row) const noexcept;
    // Row 0..4 of the list box under a point, or -1.
    int rowAt (juce::Point<int> position) const noexcept;

    juce::Rectangle<int> closedBounds;
    MIRVELAudioProcessor& audioProcessor;
    juce::Image listImage;
    bool isOpen = false;
    int hoveredRow = -1;

    friend struct PresetMenuTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenuComponent)
};
