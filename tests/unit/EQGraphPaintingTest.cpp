#include "EQGraphFixture.h"

namespace
{
// At the editor's size the plot's centre line runs along y = 108.5, so the 0 dB
// line and a flat curve fill pixel row 108 exactly.
constexpr int zeroDbRow = 108;

// Columns of the centre line that no node covers at the default frequencies.
constexpr int clearColumns[] { 120, 240, 370, 440 };

juce::uint8 alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

// Bounding box of the pixels in which two renders differ.
juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}
} // namespace

class EQGraphPaintingTest : public EQGraphFixture
{
protected:
    juce::Image render() const { return renderOf (*graph); }

    static juce::Image renderOf (EQGraphComponent& someGraph)
    {
        juce::Image image (juce::Image::ARGB, graphWidth, graphHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        someGraph.paint (g);
        return image;
    }

    // As a host's wrapper does it: the rate first, then the prepare.
    static void prepareAt (MIRVELAudioProcessor& p, double rate)
    {
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);
    }

    // Where a node image lands: a third of 71 x 64, truncated to 23 x 21,
    // centred 4 px below the node.
    juce::Rectangle<int> nodeBox (int band) const
    {
        const auto centre = node (band) + juce::Point<float> (0.0f, 4.0f);
        return { static_cast<int> (centre.x - 71.0f / 6.0f), static_cast<int> (centre.y - 64.0f / 6.0f), 23, 21 };
    }
};

TEST_F (EQGraphPaintingTest, FlatCurveLiesOnTheZeroDecibelLine)
{
    const auto image = render();

    for (const int x : clearColumns)
    {
        SCOPED_TRACE (x);
        // The 0 dB line (alpha 102) with the curve (alpha 128) over it.
        EXPECT_NEAR (alphaAt (image, x, zeroDbRow), 179, 2);

        for (int y = zeroDbRow - 12; y <= zeroDbRow + 12; ++y)
        {
            if (y != zeroDbRow)
            {
                EXPECT_EQ (alphaAt (image, x, y), 0) << "row " << y;
            }
        }
    }
}

TEST_F (EQGraphPaintingTest, WithoutASampleRateOnlyTheZeroDecibelLineIsDrawnUntilTheFirstPrepare)
{
    // A window opened before the host's first prepare.
    MIRVELAudioProcessor unprepared;
    EQGraphComponent early (unprepared);
    early.setSize (graphWidth, graphHeight);

    const auto image = renderOf (early);

    for (const int x : clearColumns)
    {
        EXPECT_EQ (alphaAt (image, x, zeroDbRow), 0x66) << x;

        // Every spectrum bin fails the 1 Hz test: no region, no line.
        for (int y = zeroDbRow + 1; y < graphHeight; ++y)
            EXPECT_EQ (alphaAt (image, x, y), 0) << x << ", " << y;
    }

    // Once prepared it draws what a graph opened afterwards draws.
    prepareAt (unprepared, 48000.0);
    EXPECT_TRUE (differenceBounds (renderOf (early), render()).isEmpty());
}

TEST_F (EQGraphPaintingTest, CurveFollowsTheHostsRateWhileTheWindowIsOpen)
{
    // A steep high cut near the top of the range: its curve depends on the rate.
    set (ParamIDs::highcutEnabled, 1.0f);
    set (ParamIDs::highcutFreq, 12000.0f);
    processor.bandQ[BandIndex::highCut].store (10.0f);

    // Above the floor of the spectra, which move with the rate as well.
    const juce::Rectangle<int> curveRows { 0, 0, graphWidth, 200 };
    const auto at48k = render().getClippedImage (curveRows);

    for (const double rate : { 96000.0, 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        prepareAt (processor, rate);

        EQGraphComponent openedNow (processor);
        openedNow.setSize (graphWidth, graphHeight);
        const auto image = render();

        EXPECT_TRUE (differenceBounds (image, renderOf (openedNow)).isEmpty());

        // The curve tells the rates apart, so the comparison above has teeth.
        EXPECT_EQ (differenceBounds (at48k, image.getClippedImage (curveRows)).isEmpty(), rate == 48000.0);
    }
}

TEST_F (EQGraphPaintingTest, ToneWedgeAppearsOnlyBeyondOneStepFromNeutral)
{
    const auto neutral = render();

    const struct
    {
        float tone;
        bool wedge;
    } cases[] { { 0.48f, true }, { 0.49f, false }, { 0.5f, false }, { 0.51f, false }, { 0.52f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tone);
        set (ParamIDs::tone, c.tone);
        const auto image = render();
        const auto changed = differenceBounds (neutral, image);

        EXPECT_EQ (! changed.isEmpty(), c.wedge);

        // Its ends are 0.02 * 12 / 18 of the half height (1.3 px) off the centre line.
        if (c.wedge)
        {
            EXPECT_GE (changed.getY(), zeroDbRow - 2);
            EXPECT_LE (changed.getBottom(), zeroDbRow + 3);
            EXPECT_EQ (changed.getX(), 10);
            EXPECT_EQ (changed.getRight(), 475);
        }
    }
}

TEST_F (EQGraphPaintingTest, FullToneTiltsTheWedgeEndsByAThirdOfTheHalfHeight)
{
    // The ends lie 98.5 / 3 = 32.8 px from the centre line: below it on the left for
    // a bright tone, above it on the right; the mirror image for a dark one.
    const struct
    {
        float tone;
        int leftInside, leftOutside, rightInside, rightOutside;
    } cases[] { { 1.0f, 140, 143, 77, 74 }, { 0.0f, 77, 74, 140, 143 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tone);
        set (ParamIDs::tone, c.tone);
        const auto image = render();

        EXPECT_GT (alphaAt (image, 11, c.leftInside), 0);
        EXPECT_EQ (alphaAt (image, 11, c.leftOutside), 0);
        EXPECT_GT (alphaAt (image, 474, c.rightInside), 0);
        EXPECT_EQ (alphaAt (image, 474, c.rightOutside), 0);
    }
}

TEST_F (EQGraphPaintingTest, ShelfBandsTakeTheActiveImageInTheirOwnThirdSizeBox)
{
    // At 0 dB a shelf filters nothing, so only the node changes.
    const struct
    {
        int band;
        std::atomic<bool>& isShelf;
    } cases[] { { 1, processor.band1IsShelf }, { 6, processor.band6IsShelf } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        const auto peak = render();
        c.isShelf.store (true);
        const auto shelf = render();
        c.isShelf.store (false);

        const auto box = nodeBox (c.band);
        const auto changed = differenceBounds (peak, shelf);

        EXPECT_FALSE (changed.isEmpty());
        EXPECT_TRUE (box.contains (changed)) << changed.toString() << " outside " << box.toString();
    }
}

TEST_F (EQGraphPaintingTest, CutNodesShowWhetherTheCutIsOn)
{
    const struct
    {
        int band;
        const char* enabledId;
    } cases[] { { 0, "lowcut_enabled" }, { 7, "highcut_enabled" } };

    // Band 1 as a shelf shows the same image as a cut that is on.
    processor.band1IsShelf.store (true);
    const auto shelfCentre = nodeBox (1).getCentre();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.enabledId);
        const auto centre = nodeBox (c.band).getCentre();

        set (c.enabledId, 0.0f);
        const auto offImage = render();
        set (c.enabledId, 1.0f);
        const auto onImage = render();
        set (c.enabledId, 0.0f);

        EXPECT_NE (offImage.getPixelAt (centre.x, centre.y), onImage.getPixelAt (centre.x, centre.y));
        EXPECT_EQ (onImage.getPixelAt (centre.x, centre.y), onImage.getPixelAt (shelfCentre.x, shelfCentre.y));
    }
}
