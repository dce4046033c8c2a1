/*
 * Drives the graph with made-up mouse input and checks what reaches the processor (writes,
 * gestures, selection, band Q, shelf state) as well as the tooltip and the vertical range. A press
 * opens gestures, stores the global slots into the band selected before, moves the focus and loads
 * the pressed node into the slots. A drag then writes node and slots together, and the release
 * toggles, resets or just closes the gestures. Several tests walk a table of cases and call
 * resetParameters() for each, since one processor and one graph serve the whole test.
 */
#include "EQGraphFixture.h"

#include <functional>
#include <optional>

using Events = std::vector<std::string>;
using juce::Point;

namespace
{
// The press opens these four and the release closes them in the same order. While they are open,
// writes to these parameters need no gesture of their own.
const Events band3Gestures { "begin band3_freq", "begin band3_gain", "begin freq_global", "begin gain_global" };
const Events band4Gestures { "begin band4_freq", "begin band4_gain", "begin freq_global", "begin gain_global" };

// The press already holds gestures open on the gain and frequency slots.
const Events loadBandSlots { "set gain_global", "set freq_global", "begin q_global", "set q_global", "end q_global" };

// Band 2 is not the pressed node, so no gesture is open for it and each write brings its own begin
// and end. Its Q is stored too, but in bandQ, which is not a parameter and raises no event.
const Events storeBand2 { "begin band2_gain", "set band2_gain", "end band2_gain",
                          "begin band2_freq", "set band2_freq", "end band2_freq" };

Events concat (std::initializer_list<Events> parts)
{
    Events all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}
} // namespace

class EQGraphInteractionTest : public EQGraphFixture
{
protected:
    // Band 3 at 500 Hz, +4.5 dB, Q 2.5; the global slots hold something else.
    void setUpBandsAndSlots (int focus)
    {
        set (ParamIDs::band3Gain, 4.5f);
        set (ParamIDs::band3Freq, 500.0f);
        processor.bandQ[3].store (2.5f);
        // The slots differ from band 3 in all three values, so a missed load or a store into the
        // wrong band shows up.
        set (ParamIDs::gainGlobal, -6.0f);
        set (ParamIDs::freqGlobal, 200.0f);
        set (ParamIDs::qGlobal, 3.0f);
        // Set directly, without a press, so the slots keep the values above instead of taking
        // those of the focused band.
        processor.focusedBand.store (focus);
    }
};

TEST_F (EQGraphInteractionTest, NodesSitAtTheirFrequencyAndGainWithTheirOffsets)
{
    // x is 10 + 465 * log10(f / 20) / 3 plus the node's own offset. For 25 Hz that is 10 + 465 *
    // 0.0323 + 6 = 31.02. The indices just outside 0 to 7 give the origin.
    const struct
    {
        int band;
        float x, y;
    } defaults[] {
        { 0, 31.021f, 108.5f },  // low cut, 25 Hz, 6 px right
        { 1, 87.954f, 108.5f },  // 60 Hz, 4 px right
        { 7, 461.979f, 108.5f }, // high cut, 16 kHz, 2 px right
        { -1, 0.0f, 0.0f },      { 8, 0.0f, 0.0f },
    };

    for (const auto& d : defaults)
    {
        EXPECT_NEAR (node (d.band).x, d.x, 1.0e-3f) << d.band;
        EXPECT_FLOAT_EQ (node (d.band).y, d.y) << d.band;
    }

    // The proportion counts from the top: (18 - gain) / 36, or (30 - gain) / 60 in the extended
    // range. So 18 dB gives 0 in the first and 12 / 60 = 0.2 in the second.
    const struct
    {
        bool extended;
        float gain, proportion;
    } gains[] {
        { false, 18.0f, 0.0f },         { false, -18.0f, 1.0f }, { false, 0.0f, 0.5f },
        { false, 30.0f, -1.0f / 3.0f }, // outside the plot, not clamped
        { true, 30.0f, 0.0f },          { true, -30.0f, 1.0f },  { true, 18.0f, 0.2f },
    };

    for (const auto& c : gains)
    {
        graph->extendedRange = c.extended;
        EXPECT_NEAR (graph->gainToProportion (c.gain), c.proportion, 1.0e-6f)
            << c.gain << " dB, extended " << c.extended;
    }

    graph->extendedRange = false;
    set (ParamIDs::band3Gain, 18.0f);
    // The ends of the normal range fall on the plot's edges, at y = 10 and 10 + 197 = 207.
    EXPECT_FLOAT_EQ (node (3).y, 10.0f);
    set (ParamIDs::band3Gain, -18.0f);
    EXPECT_FLOAT_EQ (node (3).y, 207.0f);

    // The axis is logarithmic over three decades, 20 * 1000^p, so p = 1 gives 20 kHz.
    EXPECT_FLOAT_EQ (graph->proportionToFrequency (0.0f), 20.0f);
    EXPECT_NEAR (graph->proportionToFrequency (1.0f), 20000.0f, 0.01f);
    EXPECT_NEAR (graph->frequencyToProportion (20000.0f), 1.0f, 1.0e-6f);
}

TEST_F (EQGraphInteractionTest, HitTestPrefersCutsThenLowerBandsWithinAStrictTenPixels)
{
    const struct
    {
        const char* name;
        std::function<void()> setUp;
        // A function rather than a point: setUp can move the node, so its position has to be read
        // afterwards.
        std::function<Point<float>()> position;
        int expected;
    } cases[] {
        { "exactly 10 px below the low cut", [] {}, [this] { return node (0) + Point<float> (0.0f, 10.0f); }, -1 },
        { "9.9 px below the low cut", [] {}, [this] { return node (0) + Point<float> (0.0f, 9.9f); }, 0 },
        { "empty plot", [] {}, [] { return Point<float> (250.0f, 40.0f); }, -1 },
        { "band 2 on band 1", [this] { set (ParamIDs::band2Freq, 60.0f); }, [this] { return node (2); }, 1 },
        { "low cut beside band 1", [this] { set (ParamIDs::lowcutFreq, 60.0f); }, [this] { return node (1); }, 0 },
        { "high cut beside band 6", [this] { set (ParamIDs::highcutFreq, 6090.0f); }, [this] { return node (6); }, 7 },
        { "low cut beside high cut",
          [this]
          {
              // With both cuts at 1 kHz, the offsets of 6 and 2 px leave the nodes 4 px apart. The
              // high cut's own position is then within reach of the low cut, which wins.
              set (ParamIDs::lowcutFreq, 1000.0f);
              set (ParamIDs::highcutFreq, 1000.0f);
          },
          [this] { return node (7); }, 0 },
    };

    for (const auto& c : cases)
    {
        resetParameters();
        c.setUp();
        EXPECT_EQ (graph->findBandAt (c.position()), c.expected) << c.name;
    }
}

TEST_F (EQGraphInteractionTest, PressAndReleaseRunTheirWritesAndGesturesInOrder)
{
    // The store runs only when another band from 1 to 6 was selected. With nothing selected, a cut
    // selected or the same band pressed again it is skipped, and in the last case the load simply
    // replaces what the slots held.
    const struct
    {
        const char* name;
        int focusBefore;
        int pressed;
        Events expected;
    } cases[] {
        { "band 3, nothing selected", -1, 3,
          concat ({ band3Gestures,
                    loadBandSlots,
                    { "end band3_freq", "end band3_gain", "end freq_global", "end gain_global" } }) },
        { "band 4 while band 2 is selected", 2, 4,
          concat ({ band4Gestures,
                    storeBand2,
                    loadBandSlots,
                    { "end band4_freq", "end band4_gain", "end freq_global", "end gain_global" } }) },
        { "band 4 again", 4, 4,
          concat ({ band4Gestures,
                    loadBandSlots,
                    { "end band4_freq", "end band4_gain", "end freq_global", "end gain_global" } }) },
        { "low cut while band 2 is selected: switches it on", 2, 0,
          concat ({ { "begin lowcut_freq", "begin freq_global" },
                    storeBand2,
                    { "set freq_global", "begin lowcut_enabled", "set lowcut_enabled", "end lowcut_enabled",
                      "end lowcut_freq", "end freq_global" } }) },
        { "high cut, a cut selected",
          0,
          7,
          { "begin highcut_freq", "begin freq_global", "set freq_global", "begin highcut_enabled",
            "set highcut_enabled", "end highcut_enabled", "end highcut_freq", "end freq_global" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetParameters();
        setUpBandsAndSlots (c.focusBefore);

        // Created after the setup, so the setup's writes stay out of the list, and destroyed with
        // each pass, so it stops listening before the next reset.
        ChangeRecorder recorder (processor);
        click (c.pressed);

        // The full list is compared, so an extra event fails as well as a missing one. For a cut,
        // the switch is written on release while the frequency gestures are still open.
        EXPECT_EQ (recorder.events, c.expected);
        EXPECT_EQ (processor.focusedBand.load(), c.pressed);

        // The q_global load lands while the pressed band already has the focus.
        for (const int focus : recorder.focusAtQChange)
            EXPECT_EQ (focus, c.pressed);
    }
}

TEST_F (EQGraphInteractionTest, PressStoresTheSelectedBandThenLoadsThePressedOne)
{
    setUpBandsAndSlots (2);
    set (ParamIDs::band4Gain, -2.5f);
    processor.bandQ[4].store (1.25f);

    press (node (4));

    // These values show that the store ran before the load: band 2 received the slots' -6 dB, 200
    // Hz and Q 3. In the other order it would have received band 4's -2.5 dB, 960 Hz and Q 1.25.
    EXPECT_FLOAT_EQ (value (ParamIDs::band2Gain), -6.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band2Freq), 200.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[2].load(), 3.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), -2.5f);
    EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), 960.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 1.25f);
    release (node (4));

    // A click on band 3 selects and loads it and changes none of its own values.
    click (3);
    EXPECT_EQ (processor.focusedBand.load(), 3);
    EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), 4.5f);
    EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), 500.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 2.5f);
    // Band 4 was still selected, so the store went there; the load only reads band 3.
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 4.5f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 500.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 2.5f);

    // A cut takes only freq_global; band 3 is stored on the way.
    set (ParamIDs::gainGlobal, 7.0f);
    click (0);
    EXPECT_EQ (processor.focusedBand.load(), 0);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 7.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), 25.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), 7.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 2.5f);
}

TEST_F (EQGraphInteractionTest, NothingHappensOnPressesOffTheNodesOrWhileUnprepared)
{
    ChangeRecorder recorder (processor);

    // Nodes at 0 dB sit at y = 108.5, which is 68.5 px below this point and far outside the 10 px
    // reach.
    press ({ 250.0f, 40.0f });
    dragTo ({ 300.0f, 20.0f });
    release ({ 300.0f, 20.0f });
    EXPECT_EQ (processor.focusedBand.load(), -1);
    EXPECT_TRUE (recorder.events.empty());

    // From here the press must do nothing, and neither must the drag or the release. Alt is held
    // at the end so that the reset is covered too.
    processor.releaseResources();
    const auto start = node (3);
    press (start);
    dragTo (start + Point<float> (60.0f, -30.0f));
    release (start + Point<float> (60.0f, -30.0f), true);

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (processor.focusedBand.load(), -1);
    EXPECT_FALSE (graph->hasMoved);
    EXPECT_FALSE (graph->isHovering);
    EXPECT_EQ (node (3), start);

    // Hovering keeps working.
    hover (node (1));
    EXPECT_TRUE (graph->isHovering);
    EXPECT_EQ (graph->tooltipText, "60 Hz, 0.0 dB");
}

TEST_F (EQGraphInteractionTest, NodeWaitsForFivePixelsThenFollowsThePointer)
{
    // Whole pixels, so that the 3-4-5 step below is exactly 5 px long.
    const auto start = node (3).roundToInt().toFloat();
    press (start);

    dragTo (start + Point<float> (3.0f, 4.0f)); // exactly 5 px: still a press
    EXPECT_FALSE (graph->hasMoved);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 381.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 0.0f);

    // Jumps to the pointer; the gain takes the whole 20 px rise since the press.
    dragTo ({ 200.0f, start.y - 20.0f });
    EXPECT_TRUE (graph->hasMoved);
    // The frequency follows the pointer's absolute x, 200 - 10 = 190 px into the plot, and is
    // rounded to whole hertz. The gain is relative to the press and rounded to 0.1 dB.
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 336.0f); // 20 * 1000^(190 / 465) = 336.38
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 3.7f);   // 20 * 36 / 197 = 3.65
    EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), 336.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), 3.7f);
    EXPECT_EQ (graph->tooltipText, "336 Hz, 3.7 dB");
    EXPECT_TRUE (graph->isHovering);
    EXPECT_EQ (graph->tooltipAnchor, node (3));
    // At 336 Hz the node lies at 10 + 465 * log10(16.8) / 3 + 4 = 203.9; the tolerance covers the
    // rounding to whole hertz.
    EXPECT_NEAR (node (3).x, 204.0f, 0.2f); // 4 px right of the pointer

    // Later steps add the rise since the previous step to the stored gain.
    dragTo ({ 200.0f, start.y - 30.0f });
    // The step is worth 1.83 dB, and 3.7 + 1.83 = 5.53 is rounded to 5.5.
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 5.5f); // 3.7 + 10 * 36 / 197

    release ({ 200.0f, start.y - 30.0f });
    EXPECT_FALSE (graph->hasMoved);
    EXPECT_FALSE (graph->isHovering);
}

TEST_F (EQGraphInteractionTest, DragsStopAtTheBandLimitsAndThePointersReach)
{
    const struct
    {
        int band;
        // x = 480 acts like 460: the pointer's reach ends 450 px into the plot, where 20 *
        // 1000^(450 / 465) = 16005 Hz.
        Point<float> pointer; // y relative to the node
        const char* frequencyId;
        // For bands 1 to 6 the slot gets the limited value. For a cut only the cut's own parameter
        // stops at its limit, while the slot and the tooltip keep the pointer's frequency: 8000
        // against 16005 Hz.
        float frequency, freqGlobal;
        // Empty for the cuts, which have no gain to check.
        std::optional<float> gain;
        // The low cut's text stays in hertz even at 16005, and the high cut's in kilohertz even at
        // 23 Hz, which therefore reads 0.0 kHz.
        const char* tooltip;
    } cases[] {
        { 1, { 480.0f, 0.0f }, "band1_freq", 500.0f, 500.0f, 0.0f, "500 Hz, 0.0 dB" },
        { 1, { 0.0f, 0.0f }, "band1_freq", 23.0f, 23.0f, 0.0f, "23 Hz, 0.0 dB" }, // 23.38 Hz
        { 4, { 0.0f, 0.0f }, "band4_freq", 500.0f, 500.0f, 0.0f, "500 Hz, 0.0 dB" },
        { 6, { 480.0f, 0.0f }, "band6_freq", 16005.0f, 16005.0f, 0.0f, "16.0 kHz, 0.0 dB" },
        { 2, { 200.0f, -2000.0f }, "band2_freq", 336.0f, 336.0f, 30.0f, "336 Hz, 30.0 dB" },
        { 2, { 200.0f, 2000.0f }, "band2_freq", 336.0f, 336.0f, -30.0f, "336 Hz, -30.0 dB" },
        { 0, { 480.0f, 0.0f }, "lowcut_freq", 8000.0f, 16005.0f, std::nullopt, "16005 Hz (High-Pass)" },
        { 7, { 0.0f, 0.0f }, "highcut_freq", 120.0f, 23.0f, std::nullopt, "0.0 kHz (Low-Pass)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "band " << c.band << " to x " << c.pointer.x << ", dy " << c.pointer.y);
        resetParameters();

        // Kept from before the drag, because the node moves and the release must use the same
        // pointer position.
        const auto start = node (c.band);
        press (start);
        dragTo ({ c.pointer.x, start.y + c.pointer.y });

        EXPECT_NEAR (value (c.frequencyId), c.frequency, 0.01f);
        EXPECT_NEAR (value (ParamIDs::freqGlobal), c.freqGlobal, 0.01f);
        if (c.gain)
        {
            EXPECT_NEAR (value (ParamIDs::bandGain (c.band)), *c.gain, 1.0e-4f);
            EXPECT_NEAR (value (ParamIDs::gainGlobal), *c.gain, 1.0e-4f);
        }
        EXPECT_EQ (graph->tooltipText, c.tooltip);

        release ({ c.pointer.x, start.y + c.pointer.y });
    }
}

TEST_F (EQGraphInteractionTest, ExtendedRangeSwitchesBeyondEighteenDecibelsWithHysteresis)
{
    const struct
    {
        const char* name;
        float startGain, otherGain;
        // Pixels upwards from the press. 11 px are worth 11 * 36 / 197 = 2.01 dB: this step still
        // uses the normal scale, as the range widens only once the new gain is beyond 18.
        float firstRise;
        bool afterFirst;
        float secondFall;
        // The range narrows again only when no band is beyond 18 dB in either direction, so band 5
        // at -20 dB holds it open.
        bool afterSecond;
        float gainAfterSecond;
    } cases[] {
        // +17 -> +19.0 sets it; 7 px down on the 60 dB scale is -2.13 dB.
        { "17 up to 19 and back", 17.0f, 0.0f, 11.0f, true, 7.0f, false, 16.9f },
        { "another band beyond 18 keeps it", 17.0f, -20.0f, 11.0f, true, 7.0f, true, 16.9f },
        { "exactly 18 does not set it", 18.0f, 0.0f, 0.0f, false, 0.0f, false, 18.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetParameters();
        set (ParamIDs::band2Gain, c.startGain);
        set (ParamIDs::band5Gain, c.otherGain);

        const auto start = node (2);
        // A sideways move of 6 px leaves the press circle; 6 px keeps band 2 inside its limits.
        auto pointer = start + Point<float> (6.0f, -c.firstRise);
        press (start);
        dragTo (pointer);
        EXPECT_EQ (graph->extendedRange, c.afterFirst);

        pointer.y += c.secondFall;
        dragTo (pointer);
        EXPECT_EQ (graph->extendedRange, c.afterSecond);
        // In the first two cases 7 * 60 / 197 = 2.13 dB come off 19.0, and 16.87 is rounded to
        // 16.9.
        EXPECT_NEAR (value (ParamIDs::band2Gain), c.gainAfterSecond, 1.0e-4f);
        release (pointer);
    }

    // Dragging a cut leaves the range alone.
    resetParameters();
    // No band is beyond 18 dB after the reset, so the drag of a band would clear this flag; that
    // makes it a real check on the cut.
    graph->extendedRange = true;
    press (node (0));
    dragTo (node (0) + Point<float> (40.0f, 0.0f));
    EXPECT_TRUE (graph->extendedRange);
}

TEST_F (EQGraphInteractionTest, AltReleaseResetsThePressedNode)
{
    // After a drag: the reset overwrites the dragged values, then the gestures end.
    const auto start = node (3);
    // Moved off 0.707 so that the reset of the Q can be seen. It raises no event of its own and is
    // therefore absent from the tail below.
    processor.bandQ[3].store (4.0f);
    ChangeRecorder recorder (processor);
    press (start);
    dragTo ({ 200.0f, start.y - 20.0f });
    release ({ 200.0f, start.y - 20.0f }, true);

    EXPECT_FLOAT_EQ (value (ParamIDs::band3Gain), 0.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band3Freq), 381.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 0.707f);
    EXPECT_FLOAT_EQ (value (ParamIDs::gainGlobal), 0.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), 381.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 0.707f);

    const Events tail { "set band3_gain", "set band3_freq", "set gain_global", "set freq_global", "set q_global",
                        "end band3_freq", "end band3_gain", "end freq_global", "end gain_global" };
    // Keeps the iterator arithmetic below inside the vector: with fewer events than the tail has,
    // end() minus its size would point before begin().
    ASSERT_GE (recorder.events.size(), tail.size());
    EXPECT_EQ (Events (recorder.events.end() - static_cast<long> (tail.size()), recorder.events.end()), tail);

    // Band 1 keeps its shelf switch and remembered Q.
    processor.band1IsShelf.store (true);
    processor.band1RememberedQ.store (1.3f);
    set (ParamIDs::band1Gain, 5.0f);
    // Without Alt this click would flip the shelf switch; with it, the release resets the node and
    // skips the switch.
    click (1, true);
    EXPECT_TRUE (processor.band1IsShelf.load());
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 1.3f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band1Gain), 0.0f);

    // Cuts: frequency back to its default, the switch untouched.
    const struct
    {
        int band;
        const char* frequencyId;
        const char* enabledId;
        float moved, reset;
    } cuts[] { { 0, "lowcut_freq", "lowcut_enabled", 300.0f, 25.0f },
               { 7, "highcut_freq", "highcut_enabled", 5000.0f, 16000.0f } };

    for (const auto& c : cuts)
    {
        // Moved off the default first, so that the reset has something to undo.
        set (c.frequencyId, c.moved);
        ChangeRecorder cutRecorder (processor);
        click (c.band, true);

        EXPECT_FLOAT_EQ (value (c.frequencyId), c.reset);
        EXPECT_FLOAT_EQ (value (ParamIDs::freqGlobal), c.reset);
        // A plain click would have turned this to 1.
        EXPECT_FLOAT_EQ (value (c.enabledId), 0.0f);

        const juce::String f (c.frequencyId);
        // The press holds the cut's frequency gesture open, so the reset writes inside it.
        const Events expectedTail { ("set " + f).toStdString(), "set freq_global", ("end " + f).toStdString(),
                                    "end freq_global" };
        // Band 1 is still selected when the first cut is pressed, so that press also stores band
        // 1. Only the end of the list has the same form for both cuts.
        ASSERT_GE (cutRecorder.events.size(), expectedTail.size());
        EXPECT_EQ (
            Events (cutRecorder.events.end() - static_cast<long> (expectedTail.size()), cutRecorder.events.end()),
            expectedTail);
    }
}

TEST_F (EQGraphInteractionTest, ClicksSwitchCutsAndShelvesOnly)
{
    // Cuts toggle.
    for (const auto* id : { "lowcut_enabled", "highcut_enabled" })
    {
        const int band = juce::String (id) == "lowcut_enabled" ? 0 : 7;
        click (band);
        EXPECT_FLOAT_EQ (value (id), 1.0f) << id;
        // The node is already selected by now and still toggles: the switch does not depend on a
        // change of selection.
        click (band);
        EXPECT_FLOAT_EQ (value (id), 0.0f) << id;
    }

    // Bands 1 and 6 switch between peak and shelf, remembering the peak Q.
    const struct
    {
        int band;
        // References, because atomics cannot be copied and the checks need the processor's live
        // state.
        std::atomic<bool>& isShelf;
        std::atomic<float>& rememberedQ;
    } shelves[] { { 1, processor.band1IsShelf, processor.band1RememberedQ },
                  { 6, processor.band6IsShelf, processor.band6RememberedQ } };

    for (const auto& s : shelves)
    {
        SCOPED_TRACE (s.band);
        // Another node is selected at this point, so the coming press does not store the slots
        // over this value but loads it into q_global.
        processor.bandQ[static_cast<size_t> (s.band)].store (1.2f);

        click (s.band);
        EXPECT_TRUE (s.isShelf.load());
        EXPECT_FLOAT_EQ (s.rememberedQ.load(), 1.2f);
        // Going to shelf saves the peak Q first and then puts 5.0 into the band and the slot.
        // Saved the other way round, 5.0 would be remembered and the second click could not bring
        // back 1.2.
        EXPECT_FLOAT_EQ (processor.bandQ[static_cast<size_t> (s.band)].load(), 5.0f);
        EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 5.0f);

        click (s.band);
        EXPECT_FALSE (s.isShelf.load());
        EXPECT_FLOAT_EQ (processor.bandQ[static_cast<size_t> (s.band)].load(), 1.2f);
        EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 1.2f);
    }

    // A wobble within the 5 px circle is still a click, and moves nothing.
    const auto start = node (1).roundToInt().toFloat();
    // Rounding shifts the press by at most half a pixel on each axis, well within the node's
    // reach, and makes the following step exactly 5 px long.
    press (start);
    dragTo (start + Point<float> (3.0f, -4.0f));
    release (start + Point<float> (3.0f, -4.0f));
    // The loop left band 1 as a peak, so true means that this click switched it.
    EXPECT_TRUE (processor.band1IsShelf.load());
    EXPECT_FLOAT_EQ (value (ParamIDs::band1Freq), 60.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::band1Gain), 0.0f);

    // Bands 2 to 5 have no click action.
    processor.bandQ[3].store (2.0f);
    click (3);
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 2.0f);
    EXPECT_FLOAT_EQ (value (ParamIDs::qGlobal), 2.0f);
    // Still true from the wobble above, so the click on band 3 did not touch it.
    EXPECT_TRUE (processor.band1IsShelf.load());
    EXPECT_FALSE (processor.band6IsShelf.load());
}

TEST_F (EQGraphInteractionTest, HoverShowsTheNodeTextAtTheNode)
{
    // Bands 1 to 6 change from hertz to kilohertz at 1000, hence the pair 999 and 1000. Band 2 at
    // 999 Hz comes close to band 4 at 960 Hz, and the lower number gets the hover.
    const struct
    {
        int band;
        const char* frequencyId;
        float frequency, gain;
        const char* text;
    } cases[] {
        { 2, "band2_freq", 999.0f, 0.0f, "999 Hz, 0.0 dB" },
        { 4, "band4_freq", 1000.0f, 0.0f, "1.0 kHz, 0.0 dB" },
        { 5, "band5_freq", 2420.0f, -3.0f, "2.4 kHz, -3.0 dB" },
        { 3, "band3_freq", 381.0f, 12.5f, "381 Hz, 12.5 dB" },
        { 0, "lowcut_freq", 25.0f, 0.0f, "25 Hz (High-Pass)" },
        { 7, "highcut_freq", 16000.0f, 0.0f, "16.0 kHz (Low-Pass)" },
    };

    for (const auto& c : cases)
    {
        resetParameters();
        set (c.frequencyId, c.frequency);
        // The cuts take no gain, so the 0.0 in their rows is unused.
        if (c.band >= 1 && c.band <= 6)
            set (ParamIDs::bandGain (c.band), c.gain);

        // About 3.6 px off the node: near enough to hit, yet far enough for the anchor check to
        // tell the node from the pointer.
        hover (node (c.band) + Point<float> (2.0f, -3.0f));
        EXPECT_TRUE (graph->isHovering) << c.text;
        EXPECT_EQ (graph->tooltipText, c.text);
        EXPECT_EQ (graph->tooltipAnchor, node (c.band)) << c.text;
    }

    // Away from the nodes the tooltip hides but keeps its text.
    hover ({ 250.0f, 40.0f });
    EXPECT_FALSE (graph->isHovering);
    // This is the text of the table's last case, the high cut.
    EXPECT_EQ (graph->tooltipText, "16.0 kHz (Low-Pass)");

    // Turns the flag on first; otherwise the check after mouseExit would pass without mouseExit
    // doing anything.
    hover (node (1));
    graph->mouseExit (mouseEvent ({ -5.0f, -5.0f }));
    EXPECT_FALSE (graph->isHovering);
}
