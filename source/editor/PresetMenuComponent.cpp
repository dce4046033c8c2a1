/*
 * Shows a list of five programs over the editor and passes the chosen one to the processor. A
 * press on the caret stores the closed bounds and grows the component over its parent; the next
 * press it receives picks a row or nothing and shrinks it back. While open, the component sits at
 * the parent's origin, so the geometry helpers add the stored closed position to find the list.
 */
#include "editor/PresetMenuComponent.h"

#include "processor/PluginProcessor.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
// The box height is the row count times the row height, 5 x 31.5 = 157.5. Change these together,
// along with the nudge table, which has one entry per row.
constexpr int numRows = 5;
constexpr float boxWidth = 112.5f;
constexpr float boxHeight = 157.5f;
constexpr float rowHeight = 31.5f;
constexpr float highlightWidth = 116.5f;
constexpr float highlightHeight = 28.5f;
constexpr float highlightCorner = 8.0f;

// The alpha byte 0x59 is about 35 percent, so the list picture stays readable under the highlight.
const juce::Colour highlightColour { 0x595a3c28 };

// Lines the highlights up with the rows of the list picture.
constexpr float highlightNudge[numRows] { 0.0f, 2.0f, 2.0f, 2.0f, 3.0f };
} // namespace

PresetMenuComponent::PresetMenuComponent (MIRVELAudioProcessor& processor)
    : audioProcessor (processor)
{
    listImage = juce::ImageCache::getFromMemory (BinaryData::preset_open_state_selections_2_png,
                                                 BinaryData::preset_open_state_selections_2_pngSize);
}

PresetMenuComponent::~PresetMenuComponent() = default;

juce::Rectangle<float> PresetMenuComponent::listPictureArea() const noexcept
{
    const auto origin = closedBounds.getPosition().toFloat();
    const auto list = listBounds.toFloat();
    return { origin.x + 2.0f + list.getX(), origin.y + list.getY(), list.getWidth(), list.getHeight() };
}

// The area that reacts to the mouse, smaller than the picture. With the closed component at (528,
// 4) and a 181 by 201 list, it starts at (558.75, 7.75) and ends at (671.25, 165.25).
juce::Rectangle<float> PresetMenuComponent::listBoxArea() const noexcept
{
    const auto origin = closedBounds.getPosition().toFloat();
    const auto list = listBounds.toFloat();
    const float x = (origin.x + list.getX()) + ((list.getWidth() - boxWidth) * 0.5f - 4.5f) + 1.0f;
    const float y = (origin.y + list.getY()) + ((list.getHeight() - boxHeight) * 0.5f - 18.0f);
    return { x, y, boxWidth, boxHeight };
}

// Highlights step by their own height of 28.5, not by the 31.5 of the mouse rows; the nudges make
// up part of the difference. The row must be 0 to 4, as it indexes the nudge table.
juce::Rectangle<float> PresetMenuComponent::highlightArea (int row) const noexcept
{
    const auto origin = closedBounds.getPosition().toFloat();
    const auto list = listBounds.toFloat();
    const float x = (list.getWidth() - highlightWidth) * 0.5f - 5.0f + (list.getX() + origin.x) + 2.0f;
    const float y = (list.getY() + origin.y) + static_cast<float> (row) * highlightHeight + 11.0f + highlightNudge[row];
    return { x, y, highlightWidth, highlightHeight };
}

int PresetMenuComponent::rowAt (juce::Point<int> position) const noexcept
{
    const auto box = listBoxArea();
    const auto p = position.toFloat();

    // The right and bottom edges are excluded. With the box top at 7.75, y = 80 gives 72.25 / 31.5
    // = 2.29, so row 2; the clamp keeps float rounding at the bottom edge from yielding row 5.
    if (p.x >= box.getX() && p.y >= box.getY() && p.x < box.getX() + boxWidth && p.y < box.getY() + boxHeight)
        return juce::jlimit (0, numRows - 1, static_cast<int> ((p.y - box.getY()) / rowHeight));

    return -1;
}

// Opening and closing must alternate, opening first: a second opening would store the grown bounds
// as the closed ones, and closing without an opening would apply empty bounds. Without a parent
// only the state changes.
void PresetMenuComponent::setListOpen (bool shouldBeOpen)
{
    isOpen = shouldBeOpen;
    hoveredRow = -1;

    if (auto* parent = getParentComponent())
    {
        if (shouldBeOpen)
        {
            closedBounds = getBounds();
            setBounds (0, 0, parent->getWidth(), parent->getHeight());
        }
        else
        {
            setBounds (closedBounds);
        }
    }

    repaint();
}

// Closed, only the caret takes the mouse, so whatever lies under the rest of the bounds stays
// usable. Open, every point counts, so a press beside the list also reaches mouseDown and closes
// it.
bool PresetMenuComponent::hitTest (int x, int y) { return isOpen || caretBounds.contains (x, y); }

void PresetMenuComponent::mouseMove (const juce::MouseEvent& event)
{
    if (isOpen)
        hoveredRow = rowAt (event.getPosition());

    repaint();
}

void PresetMenuComponent::mouseExit (const juce::MouseEvent&) { repaint(); }

void PresetMenuComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! isOpen)
    {
        if (caretBounds.contains (event.getPosition()))
            setListOpen (true);

        return;
    }

    // Rows offer programs 1 to 5; "init" is not in the list.
    const int row = rowAt (event.getPosition());

    if (row >= 0)
        audioProcessor.setCurrentProgram (row + 1);

    setListOpen (false);
}

void PresetMenuComponent::paint (juce::Graphics& g)
{
    if (! isOpen)
        return;

    if (listImage.isValid())
        g.drawImage (listImage, listPictureArea(), juce::RectanglePlacement::stretchToFit);

    // Also keeps highlightArea from reading outside the nudge table.
    if (hoveredRow < 0 || hoveredRow >= numRows)
        return;

    const auto area = highlightArea (hoveredRow);
    g.setColour (highlightColour);

    // The end rows follow the list's rounded outline: the first rounds its two top corners, the
    // last its two bottom ones.
    if (hoveredRow == 0 || hoveredRow == numRows - 1)
    {
        const bool top = hoveredRow == 0;
        juce::Path rounded;
        rounded.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), highlightCorner,
                                     highlightCorner, top, top, ! top, ! top);
        g.fillPath (rounded);
    }
    else
    {
        g.fillRect (area);
    }
}
