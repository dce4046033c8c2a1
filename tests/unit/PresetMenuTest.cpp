/*
 * Drives the preset menu with simulated mouse events and checks its open state, highlighted row,
 * bounds and effect on the processor. Closed, the menu is a small component that reacts only on
 * its caret; open, it grows over the whole editor so that a press anywhere but on the logo reaches
 * it and closes it. Most coordinates are therefore given in editor space and converted by the
 * helpers. The last test uses a menu with no parent, whose bounds must stay as they are.
 */
#include "EditorTestAccess.h"

#include "processor/ParamIDs.h"

struct PresetMenuTestAccess
{
    static bool isOpen (const PresetMenuComponent& m) { return m.isOpen; }
    static int hoveredRow (const PresetMenuComponent& m) { return m.hoveredRow; }
};

namespace
{
class PresetMenuTest : public EditorFixture
{
protected:
    PresetMenuComponent& menu() { return Access::menu (*editor); }
    bool isOpen() { return PresetMenuTestAccess::isOpen (menu()); }
    int hoveredRow() { return PresetMenuTestAccess::hoveredRow (menu()); }

    // The press lands on the caret's first pixel: the closed menu starts at 528,4 and the caret at
    // 76,3 inside it, which gives 604,7. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void open()
    {
        pressAt (*editor, 604, 7);
        ASSERT_TRUE (isOpen());
    }

    void moveTo (int x, int y)
    {
        auto& m = menu();
        // The conversion has to use the menu's present bounds, because its origin moves from 528,4
        // to 0,0 when it opens.
        m.mouseMove (makeMouseEvent (m, m.getLocalPoint (editor.get(), juce::Point<int> (x, y)).toFloat()));
    }

    // Calls paint() directly, so the picture holds just the menu's own drawing. While the menu is
    // open, image and editor coordinates agree.
    juce::Image paintMenu()
    {
        juce::Image image (juce::Image::ARGB, menu().getWidth(), menu().getHeight(), true);
        juce::Graphics g (image);
        menu().paint (g);
        return image;
    }

    const juce::Rectangle<int> closedBounds { 528, 4, 181, 201 };
};

TEST_F (PresetMenuTest, OnlyTheCaretAreaOpensTheClosedList)
{
    EXPECT_NE (pressAt (*editor, 603, 7), &menu());
    EXPECT_FALSE (isOpen());

    EXPECT_EQ (pressAt (*editor, 604, 7), &menu());
    EXPECT_TRUE (isOpen());
    EXPECT_EQ (menu().getBounds(), editor->getLocalBounds());
    EXPECT_EQ (hoveredRow(), -1);
}

TEST_F (PresetMenuTest, APressOnTheOpenListPicksItsRowAndAlwaysCloses)
{
    const struct
    {
        int x, y;
        // Rows start at y 7.75 and are 31.5 high, so the second begins at 39.25: a press at y 39
        // picks program 1 and one at y 40 picks program 2. The fifth ends at 165.25, which makes
        // 165 a hit and 166 a miss.
        int program; // -1: no row
    } cases[] = {
        { 559, 8, 1 },  { 600, 39, 1 },   { 600, 40, 2 },   { 620, 75, 3 }, { 600, 110, 4 },  { 671, 165, 5 },
        { 558, 8, -1 }, { 672, 100, -1 }, { 600, 166, -1 }, { 600, 7, -1 }, { 100, 500, -1 },
    };

    for (const auto& c : cases)
    {
        processor.setCurrentProgram (0);
        // Starting each case from program 0 and a marker gain of 7 makes a loaded program visible,
        // and shows equally that a miss wrote nothing.
        set (ParamIDs::band3Gain, 7.0f); // every program 1 to 5 writes it

        open();
        EXPECT_EQ (pressAt (*editor, c.x, c.y), &menu()) << c.x << "," << c.y;

        EXPECT_FALSE (isOpen()) << c.x << "," << c.y;
        EXPECT_EQ (menu().getBounds(), closedBounds) << c.x << "," << c.y;

        if (c.program < 0)
        {
            EXPECT_EQ (processor.getCurrentProgram(), 0) << c.x << "," << c.y;
            EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 7.0f) << c.x << "," << c.y;
        }
        else
        {
            EXPECT_EQ (processor.getCurrentProgram(), c.program) << c.x << "," << c.y;
            EXPECT_NE (value (ParamIDs::band3Gain), 7.0f) << c.x << "," << c.y;
        }
    }
}

TEST_F (PresetMenuTest, LogoLinkStaysAboveTheOpenList)
{
    open();
    // The open menu covers this point too, so the logo has to be in front of it to be found.
    EXPECT_EQ (editor->getComponentAt (346, 60), &Access::logo (*editor));
    EXPECT_EQ (editor->getComponentAt (300, 60), &menu());
}

TEST_F (PresetMenuTest, HighlightFollowsTheMouseWhileOpen)
{
    moveTo (600, 40);
    EXPECT_EQ (hoveredRow(), -1); // closed: nothing to highlight

    open();

    const struct
    {
        int x, y;
        int row;
    } cases[] = { { 600, 8, 0 }, { 600, 40, 1 }, { 600, 71, 2 }, { 660, 150, 4 }, { 558, 50, -1 }, { 600, 166, -1 } };

    for (const auto& c : cases)
    {
        moveTo (c.x, c.y);
        EXPECT_EQ (hoveredRow(), c.row) << c.x << "," << c.y;
    }

    moveTo (600, 110);
    menu().mouseExit (makeMouseEvent (menu(), { 800.0f, 110.0f }));
    // Leaving the menu keeps the last row lit; closing and reopening is what clears it.
    EXPECT_EQ (hoveredRow(), 3);

    menu().setListOpen (false);
    menu().setListOpen (true);
    EXPECT_EQ (hoveredRow(), -1);
}

TEST_F (PresetMenuTest, HighlightCoversItsRowOfTheListPicture)
{
    open();
    const auto plain = paintMenu();

    // The list picture is drawn only while open.
    EXPECT_GT (plain.getPixelAt (620, 100).getAlpha(), 0);

    const struct
    {
        int row;
        // The highlight tops follow the picture and are not evenly spaced, so they are listed
        // rather than computed from the 31.5 px row height.
        float top;
    } cases[] = { { 0, 15.0f }, { 1, 45.5f }, { 2, 74.0f }, { 3, 102.5f }, { 4, 132.0f } };

    for (const auto& c : cases)
    {
        // Aims near the middle of each hit row: y 22 for row 0 and y 148 for row 4.
        moveTo (600, static_cast<int> (7.75f + 31.5f * static_cast<float> (c.row) + 15.0f));
        ASSERT_EQ (hoveredRow(), c.row);
        const auto lit = paintMenu();

        // Grows to the smallest rectangle holding every pixel that differs from the unlit picture.
        juce::Rectangle<int> changed;

        // The whole list lies in the window's top right corner.
        for (int y = 0; y < 220; ++y)
            for (int x = 500; x < lit.getWidth(); ++x)
                if (lit.getPixelAt (x, y) != plain.getPixelAt (x, y))
                    changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });

        // Highlight 116.5 x 28.5 from x 557.25; anti-aliased edges touch the pixels they cross.
        EXPECT_EQ (changed.getX(), 557) << c.row;
        // 557.25 + 116.5 is 673.75, so column 673 is touched and the exclusive right edge is 674.
        EXPECT_EQ (changed.getRight(), 674) << c.row;
        EXPECT_EQ (changed.getY(), static_cast<int> (c.top)) << c.row;
        EXPECT_EQ (changed.getBottom(), static_cast<int> (std::ceil (c.top + 28.5f))) << c.row;
    }
}

TEST_F (PresetMenuTest, ClosedMenuTakesPressesOnlyOnTheCaret)
{
    auto& m = menu();
    // The caret rectangle 76,3 sized 87 x 88 includes x 76 to 162 and y 3 to 90, in the menu's own
    // coordinates. The misses lie one pixel outside it.
    EXPECT_TRUE (m.hitTest (76, 3));
    EXPECT_TRUE (m.hitTest (162, 90));
    EXPECT_FALSE (m.hitTest (75, 3));
    EXPECT_FALSE (m.hitTest (163, 50));
    EXPECT_FALSE (m.hitTest (100, 91));

    open();
    EXPECT_TRUE (m.hitTest (0, 0));
    EXPECT_TRUE (m.hitTest (690, 600));
}

TEST (PresetMenuStandalone, OpensAndClosesInPlaceWithoutAParent)
{
    MIRVELAudioProcessor processor;
    PresetMenuComponent menu (processor);
    menu.setBounds (10, 20, 181, 201);
    menu.caretBounds = { 76, 3, 87, 88 };

    menu.setListOpen (true);
    EXPECT_TRUE (PresetMenuTestAccess::isOpen (menu));
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (10, 20, 181, 201));

    menu.setListOpen (false);
    EXPECT_FALSE (PresetMenuTestAccess::isOpen (menu));
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (10, 20, 181, 201));
}
} // namespace
