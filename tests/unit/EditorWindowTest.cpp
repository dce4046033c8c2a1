/*
 * Checks the editor as it stands once built: its size, the layout and stacking of its children,
 * the set-up of knobs and labels, and the artwork it picks and paints. These tests use the editor
 * that the fixture has already opened. The lifetime tests at the end start from a bare processor
 * and build editors themselves, because there the building, closing and sharing is what counts.
 * Several image checks rely on JUCE comparing images by the pixel data they share, not pixel by
 * pixel.
 */
#include "EditorTestAccess.h"

#include "processor/ParamIDs.h"

namespace
{
class EditorWindowTest : public EditorFixture
{
};

TEST_F (EditorWindowTest, TakesItsSizeFromTheArtworkAndLaysOutItsChildren)
{
    // Half of the 1388 by 1213 artwork is 694 by 606.5, and the window height is the whole number
    // below.
    EXPECT_EQ (editor->getWidth(), 694);
    EXPECT_EQ (editor->getHeight(), 606);
    EXPECT_FALSE (editor->isResizable());

    auto& menu = Access::menu (*editor);

    // The knobs are 90 wide and start 96 apart, which leaves gaps of 6. The menu runs from 528 to
    // 709 and so reaches 15 pixels past the right edge of the window.
    const struct
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "gain knob", &Access::gainKnob (*editor), { 155, 178, 90, 90 } },
        { "freq knob", &Access::freqKnob (*editor), { 251, 178, 90, 90 } },
        { "q knob", &Access::qKnob (*editor), { 347, 178, 90, 90 } },
        { "tone knob", &Access::toneKnob (*editor), { 443, 178, 90, 90 } },
        { "graph", &Access::graph (*editor), { 108, 288, 485, 217 } },
        { "preset menu", &menu, { 528, 4, 181, 201 } },
        { "logo link", &Access::logo (*editor), { 330, 30, 33, 85 } },
        // Laid out before the window's first resize, so it keeps one pixel more.
        { "glow overlay", Access::overlay (*editor), { 0, 0, 694, 607 } },
    };

    for (const auto& c : cases)
    {
        // The overlay comes as a pointer that can be null, so the test stops here before using it.
        ASSERT_NE (c.component, nullptr) << c.what;
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.what;
    }

    // These bounds are relative to the menu. The caret spans 76 to 163 there, which is 604 to 691
    // in the editor and so inside the window, although the menu itself reaches beyond it.
    EXPECT_EQ (menu.caretBounds, juce::Rectangle<int> (76, 3, 87, 88));
    EXPECT_EQ (menu.listBounds, juce::Rectangle<int> (0, 0, 181, 201));
}

TEST_F (EditorWindowTest, StacksKnobsGraphMenuLogoLabelsAndGlowFromBottomToTop)
{
    const juce::Component* bottomToTop[] = { &Access::gainKnob (*editor), &Access::freqKnob (*editor),
                                             &Access::qKnob (*editor),    &Access::toneKnob (*editor),
                                             &Access::graph (*editor),    &Access::menu (*editor),
                                             &Access::logo (*editor) };
    // A component that is not a child has index -1. Starting from -1 with a strict comparison lets
    // index 0 pass and makes a missing child fail.
    int previous = -1;

    for (auto* child : bottomToTop)
    {
        const int index = editor->getIndexOfChildComponent (child);
        EXPECT_GT (index, previous) << child->getName();
        previous = index;
    }

    // Here previous is still the logo's index. The labels have to lie above it, but their order
    // among themselves is free.
    for (auto* label : { &Access::tooltipLabel (*editor), &Access::gainLabel (*editor), &Access::freqLabel (*editor),
                         &Access::qLabel (*editor), &Access::toneLabel (*editor) })
        EXPECT_GT (editor->getIndexOfChildComponent (label), previous);

    EXPECT_EQ (editor->getIndexOfChildComponent (Access::overlay (*editor)), editor->getNumChildComponents() - 1);
    // Four knobs, graph, menu, logo, five labels and the overlay make 13. A child added to the
    // editor has to be given its place in this test too.
    EXPECT_EQ (editor->getNumChildComponents(), 13);
}

TEST_F (EditorWindowTest, KnobsAreBareRotariesBoundToTheEditSlotsAndTheTone)
{
    // Written after the editor was built and read without a tick, so the values have to reach the
    // knobs through their attachments.
    set (ParamIDs::gainGlobal, -4.5f);
    set (ParamIDs::freqGlobal, 2420.0f);
    set (ParamIDs::qGlobal, 3.2f);
    set (ParamIDs::tone, 0.8f);

    // The tooltips are fixed texts that do not follow the value: the gain knob still says 0.0 dB
    // while it stands at -4.5.
    const struct
    {
        juce::Slider& knob;
        const char* name;
        const char* tooltip;
        float expected;
    } cases[] = {
        { Access::gainKnob (*editor), "Gain", "0.0 dB", -4.5f },
        { Access::freqKnob (*editor), "Freq", "1.0 kHz", 2420.0f },
        { Access::qKnob (*editor), "Q", "Q", 3.2f },
        { Access::toneKnob (*editor), "Tone", "Neutral", 0.8f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.knob.getName(), c.name);
        EXPECT_EQ (c.knob.getTooltip(), c.tooltip);
        EXPECT_EQ (c.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (c.knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // Compared by address, so the knob has to use the editor's own look and feel object and
        // not another one of the same type.
        EXPECT_EQ (&c.knob.getLookAndFeel(), &Access::lookAndFeel (*editor));
        // The slider works in double, and a float such as 3.2 has no exact equal there, hence the
        // small tolerance.
        EXPECT_NEAR (c.knob.getValue(), c.expected, 1.0e-4) << c.name;
    }
}

TEST_F (EditorWindowTest, LabelsStartHiddenAndLetPressesThroughToTheControlBeneath)
{
    for (auto* label : { &Access::tooltipLabel (*editor), &Access::gainLabel (*editor), &Access::freqLabel (*editor),
                         &Access::qLabel (*editor), &Access::toneLabel (*editor) })
    {
        EXPECT_FALSE (label->isVisible());
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
        // The first byte is the alpha: 0xe5 is 229 of 255, so about 90 percent opaque.
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (0xe5696865));
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 18.0f);
    }

    auto& label = Access::qLabel (*editor);
    // Laid over the top of the Q knob, the label covers the point tested below. It is in front of
    // the knob, so the knob is found only if the label lets the mouse through.
    label.setBounds (347, 178, 90, 33);
    label.setVisible (true);

    EXPECT_EQ (editor->getComponentAt (392, 190), &Access::qKnob (*editor));
}

TEST_F (EditorWindowTest, BackgroundFollowsTheFocusAndTheRange)
{
    using Background = const juce::Image& (*) (const MIRVELAudioProcessorEditor&);

    // The focus decides between the plain and the dB/oct artwork, where 0 and 7 are the cuts, and
    // band 2's gain decides the range. The two are independent: with band 6 in focus, -24 dB on
    // band 2 still gives the extended artwork.
    const struct
    {
        int band;
        float bandGain; // band 2's gain; 18 dB or more switches the range at the next tick
        // Holds an accessor and not an image, so the table can be written first and the editor
        // asked after the tick.
        Background expected;
    } cases[] = {
        { -1, 0.0f, &Access::normalBackground },        { 3, 0.0f, &Access::normalBackground },
        { 0, 0.0f, &Access::dbOctBackground },          { 7, 0.0f, &Access::dbOctBackground },
        { -1, 18.0f, &Access::extendedBackground },     { 6, -24.0f, &Access::extendedBackground },
        { 7, 18.0f, &Access::extendedDbOctBackground }, { 0, 30.0f, &Access::extendedDbOctBackground },
    };

    for (const auto& c : cases)
    {
        processor.focusedBand.store (c.band);
        set (ParamIDs::band2Gain, c.bandGain);
        tick();

        const auto& chosen = Access::chosenBackground (*editor);
        // Two empty images would compare as equal, so the chosen one has to be shown to exist
        // first.
        EXPECT_TRUE (chosen.isValid());
        EXPECT_TRUE (chosen == c.expected (*editor)) << "band " << c.band << ", gain " << c.bandGain;
    }
}

// At scale 1 a paint reuses the background as last drawn; it must show exactly
// what drawing the chosen artwork afresh shows, also right after the choice changed.
TEST_F (EditorWindowTest, PaintShowsTheChosenArtworkAsDrawnAfresh)
{
    // Draws into a new, cleared image of the window's size at scale 1, so both results come from
    // the same starting point and can be compared pixel by pixel.
    const auto paintOf = [this] (auto&& draw)
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        draw (g);
        return image;
    };

    // The order switches between plain and dB/oct artwork at each step, so an image kept from the
    // step before would show up as a difference.
    for (const int band : { BandIndex::none, BandIndex::lowCut, 4, BandIndex::highCut })
    {
        processor.focusedBand.store (band);

        const auto painted = paintOf ([this] (juce::Graphics& g) { editor->paint (g); });
        const auto fresh = paintOf ([this] (juce::Graphics& g)
                                    { Access::drawBackground (*editor, g, Access::chosenBackground (*editor)); });

        // Counting first gives one message for each focus instead of up to 420,564 of them, one
        // for each pixel of 694 by 606.
        int differing = 0;
        for (int y = 0; y < painted.getHeight(); ++y)
            for (int x = 0; x < painted.getWidth(); ++x)
                differing += painted.getPixelAt (x, y) != fresh.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "band " << band;
    }
}

TEST_F (EditorWindowTest, EmbedsFourDistinctBackgroundsAtTwiceTheWindowSize)
{
    const juce::Image* images[] = { &Access::normalBackground (*editor), &Access::extendedBackground (*editor),
                                    &Access::dbOctBackground (*editor), &Access::extendedDbOctBackground (*editor) };

    for (size_t i = 0; i < std::size (images); ++i)
    {
        EXPECT_EQ (images[i]->getWidth(), 1388);
        EXPECT_EQ (images[i]->getHeight(), 1213);

        // Starting after i compares each pair once, which makes six pairs for four images.
        for (size_t j = i + 1; j < std::size (images); ++j)
            EXPECT_TRUE (*images[i] != *images[j]) << i << " " << j;
    }
}

TEST_F (EditorWindowTest, LogoOpensTheMakersSecurePage)
{
    // Only the address is looked at. No press is sent to the logo, so running the test opens no
    // page.
    const auto& address = Access::logo (*editor).getLinkUrl();
    EXPECT_TRUE (LogoLinkComponent::isOpenableAddress (address)) << address;
    EXPECT_TRUE (address.endsWith ("/all-plugins")) << address;
}

// Has no editor of its own, so a test decides when one is built and when it is closed.
class EditorLifetimeTest : public ProcessorFixture
{
};

// The attachments set every knob as the editor is built; none of that may reach
// the knob handler, or it would copy the edit slots over the focused filter.
TEST_F (EditorLifetimeTest, BuildingTheEditorLeavesTheFocusedFilterAlone)
{
    for (const int band : { 3, BandIndex::lowCut, BandIndex::highCut })
    {
        processor.focusedBand.store (band);
        // Each value differs from what the edit slots would bring: a handler run with band 3 in
        // focus would turn -2 dB into 5 and 381 Hz into 15000.
        set (ParamIDs::band3Gain, -2.0f);
        set (ParamIDs::band3Freq, 381.0f);
        set (ParamIDs::lowcutFreq, 25.0f);
        set (ParamIDs::highcutFreq, 16000.0f);
        set (ParamIDs::gainGlobal, 5.0f);
        // Chosen outside the limits of the cut in focus, so a stray handler call would pull 60 up
        // to 120 or 15000 down to 8000, and the cut would leave its 16000 or 25.
        set (ParamIDs::freqGlobal, band == BandIndex::highCut ? 60.0f : 15000.0f);
        set (ParamIDs::qGlobal, 3.0f); // not a slope code

        // Built after the values are in place and closed at the end of each pass, so the next pass
        // sets its values with no editor listening.
        MIRVELAudioProcessorEditor editor (processor);

        EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), -2.0f) << band;
        EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 381.0f) << band;
        EXPECT_FLOAT_EQ (value (ParamIDs::lowcutFreq), 25.0f) << band;
        EXPECT_FLOAT_EQ (value (ParamIDs::highcutFreq), 16000.0f) << band;
        // A snap to the nearest slope would have turned 3.0 into 2.08.
        EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 3.0f) << band;
    }
}

TEST_F (EditorLifetimeTest, QStoreFollowsQGlobalOnlyWhileTheEditorIsOpen)
{
    processor.focusedBand.store (3);

    {
        MIRVELAudioProcessorEditor editor (processor);
        set (ParamIDs::qGlobal, 2.5f);
        EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 2.5f);
    }

    // The editor was closed at the end of the block, and its link from the parameter to the store
    // went with it, so 4.0 does not arrive and the entry keeps 2.5.
    set (ParamIDs::qGlobal, 4.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 2.5f);
}

TEST_F (EditorLifetimeTest, TwoEditorsOfOneProcessorShareTheDecodedArtwork)
{
    MIRVELAudioProcessorEditor first (processor);
    MIRVELAudioProcessorEditor second (processor);

    // True only if both editors hold the same pixel data; two separately decoded copies would
    // differ here even with equal pixels.
    EXPECT_TRUE (EditorTestAccess::normalBackground (first) == EditorTestAccess::normalBackground (second));
}
} // namespace
