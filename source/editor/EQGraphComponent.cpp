/*
 * Turns mouse events on the graph into parameter changes and maps frequency and gain to pixels for
 * hit tests and drawing. A press finds the node under the pointer, opens change gestures, saves
 * the previously focused band from the global slots and loads the pressed node into them. Drags
 * then write the node and its slots together, and the release resets or clicks the node before the
 * gestures close. draggedBand ties these steps together: it is set at the press, decides which
 * gestures count as open and is cleared last.
 */
#include "editor/EQGraphComponent.h"

#include "editor/PluginEditor.h"
#include "processor/BandIndex.h"
#include "processor/ParamIDs.h"
#include "processor/ParameterDefaults.h"
#include "processor/PluginProcessor.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>

namespace
{
// The same 10 px margin is built into the plot area in paint(); if the two differ, nodes and curve
// no longer line up.
constexpr float plotInset = 10.0f;
constexpr float hitRadius = 10.0f;
constexpr float dragThreshold = 5.0f;
// Half the height of the gain axis, with 0 dB in the middle. maxGainDb equals the extended range,
// so a drag cannot push a band beyond the extended plot.
constexpr float normalRangeDb = 18.0f;
constexpr float extendedRangeDb = 30.0f;
constexpr float maxGainDb = 30.0f;
constexpr float defaultQ = ParameterDefaults::q;
constexpr float shelfQ = 5.0f;
constexpr float lowCutDefaultHz = 25.0f;
constexpr float highCutDefaultHz = 16000.0f;

// Where each kind of node sits to the right of its frequency's x.
constexpr float bandNodeOffset = 4.0f;
constexpr float lowCutNodeOffset = 6.0f;
constexpr float highCutNodeOffset = 2.0f;

// Cuts first, then the bands in order: where nodes overlap, the earlier wins.
constexpr int hitTestOrder[] { BandIndex::lowCut, BandIndex::highCut, 1, 2, 3, 4, 5, 6 };

// Indexed by band - 1. Neighbouring ranges overlap, so bands can pass each other: band 1 reaches
// up to 500 Hz while band 2 starts at 40 Hz.
constexpr float bandDragMinimum[6] { 20.0f, 40.0f, 100.0f, 500.0f, 1000.0f, 2000.0f };
constexpr float bandDragMaximum[6] { 500.0f, 1000.0f, 2500.0f, 5000.0f, 10000.0f, 20000.0f };

using ParameterDefaults::isOn;

// Takes the value in the parameter's own units and converts it to the 0..1 form that the host
// expects. It opens no gesture; writeInGesture adds one where the press holds none.
void write (juce::RangedAudioParameter* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The ID must exist in the tree: the pointer is kept and later used without a null check, and the
// assertion stops in debug builds only.
juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    auto* parameter = apvts.getParameter (id);
    jassert (parameter != nullptr);
    return parameter;
}

// Data that cannot be decoded gives an invalid image, which the painting code tests for before
// drawing.
juce::Image loadImage (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

// The pointers are borrowed from the parameter tree, so the processor must outlive this component.
EQGraphComponent::WritableParameters::WritableParameters (juce::AudioProcessorValueTreeState& apvts)
{
    for (int band = 1; band <= 6; ++band)
    {
        bandGain[band - 1] = findParameter (apvts, ParamIDs::bandGain (band));
        bandFreq[band - 1] = findParameter (apvts, ParamIDs::bandFreq (band));
    }

    qGlobal = findParameter (apvts, ParamIDs::qGlobal);
    gainGlobal = findParameter (apvts, ParamIDs::gainGlobal);
    freqGlobal = findParameter (apvts, ParamIDs::freqGlobal);
    lowcutEnabled = findParameter (apvts, ParamIDs::lowcutEnabled);
    lowcutFreq = findParameter (apvts, ParamIDs::lowcutFreq);
    highcutEnabled = findParameter (apvts, ParamIDs::highcutEnabled);
    highcutFreq = findParameter (apvts, ParamIDs::highcutFreq);
}

EQGraphComponent::EQGraphComponent (MIRVELAudioProcessor& processor)
    : audioProcessor (processor),
      values (processor.apvts),
      parameters (processor.apvts)
{
    disabledCutImage = loadImage (BinaryData::node_cut_off_png, BinaryData::node_cut_off_pngSize);
    activeNodeImage = loadImage (BinaryData::node_active_png, BinaryData::node_active_pngSize);
    bandNodeImages[0] = loadImage (BinaryData::node_band1_png, BinaryData::node_band1_pngSize);
    bandNodeImages[1] = loadImage (BinaryData::node_band2_png, BinaryData::node_band2_pngSize);
    bandNodeImages[2] = loadImage (BinaryData::node_band3_png, BinaryData::node_band3_pngSize);
    bandNodeImages[3] = loadImage (BinaryData::node_band4_png, BinaryData::node_band4_pngSize);
    bandNodeImages[4] = loadImage (BinaryData::node_band5_png, BinaryData::node_band5_pngSize);
    bandNodeImages[5] = loadImage (BinaryData::node_band6_png, BinaryData::node_band6_pngSize);

    // drawSpectrum clears this vector before each fill, which keeps its capacity, so up to numBins
    // values fit without a new allocation.
    spectrumScratch.reserve (SpectrumAnalyser::numBins);
}

EQGraphComponent::~EQGraphComponent() = default;

// Nothing to lay out: plot size and node positions are worked out from the current bounds whenever
// they are needed.
void EQGraphComponent::resized() {}

//==============================================================================
float EQGraphComponent::plotWidth() const noexcept
{
    // Stops at 0 for a component narrower than both margins; mouseDrag tests for that before it
    // divides by the width.
    return std::max (0.0f, static_cast<float> (getWidth()) - 2.0f * plotInset);
}

float EQGraphComponent::plotHeight() const noexcept
{
    return std::max (0.0f, static_cast<float> (getHeight()) - 2.0f * plotInset);
}

// Bands count from 1 and the arrays from 0. There is no range check, so callers pass 1 to 6.
float EQGraphComponent::bandGainValue (int band) const noexcept { return values.bandGain[band - 1].load(); }
float EQGraphComponent::bandFreqValue (int band) const noexcept { return values.bandFreq[band - 1].load(); }

// 0 is the top of the plot and 1 the bottom. In the normal range +18 dB gives 0 and 0 dB gives
// 0.5; in the extended range +18 dB gives 1 - 48 / 60 = 0.2, so switching ranges moves the nodes
// although no gain changes.
float EQGraphComponent::gainToProportion (float gainDb) const
{
    if (extendedRange)
        return 1.0f - (gainDb + extendedRangeDb) / (2.0f * extendedRangeDb);

    return 1.0f - (gainDb + normalRangeDb) / (2.0f * normalRangeDb);
}

float EQGraphComponent::proportionToFrequency (float proportion) const
{
    // Three decades on a log scale: 0 gives 20 Hz, one third gives 200 Hz and 1 gives 20 kHz.
    return 20.0f * std::pow (1000.0f, proportion);
}

float EQGraphComponent::frequencyToProportion (float frequencyHz) const
{
    // Inverse of proportionToFrequency. The frequency must be above 0, as the logarithm has no
    // finite value otherwise.
    return std::log (frequencyHz / 20.0f) / std::log (1000.0f);
}

juce::Point<float> EQGraphComponent::getBandPosition (int bandIndex) const
{
    // In an 800 x 420 component the plot is 780 x 400, so a band at 200 Hz and 0 dB lands at x =
    // 260 + 10 + 4 = 274 and y = 200 + 10 = 210. Cuts have no gain and stay at mid-height.
    const float w = plotWidth();
    const float h = plotHeight();

    if (BandIndex::isBand (bandIndex))
    {
        const float f = bandFreqValue (bandIndex);
        const float g = bandGainValue (bandIndex);
        return { w * frequencyToProportion (f) + plotInset + bandNodeOffset, h * gainToProportion (g) + plotInset };
    }

    if (bandIndex == BandIndex::lowCut)
        return { w * frequencyToProportion (values.lowcutFreq.load()) + plotInset + lowCutNodeOffset,
                 h * 0.5f + plotInset };

    if (bandIndex == BandIndex::highCut)
        return { w * frequencyToProportion (values.highcutFreq.load()) + plotInset + highCutNodeOffset,
                 h * 0.5f + plotInset };

    return {};
}

int EQGraphComponent::findBandAt (juce::Point<float> position) const
{
    for (const int band : hitTestOrder)
    {
        const auto centre = getBandPosition (band);

        // The first node within reach is taken, not the nearest, so the order of hitTestOrder
        // settles overlaps. A distance of exactly 10 px misses.
        if (std::hypot (position.x - centre.x, position.y - centre.y) < hitRadius)
            return band;
    }

    return BandIndex::none;
}

juce::String EQGraphComponent::nodeText (int bandIndex, float frequencyHz, float gainDb) const
{
    // Whole Hz are cut off, not rounded: 99.9 reads "99 Hz". The cuts ignore gainDb, so their
    // callers pass 0.
    if (bandIndex == BandIndex::lowCut)
        return juce::String (static_cast<int> (frequencyHz)) + " Hz (High-Pass)";

    if (bandIndex == BandIndex::highCut)
        return juce::String (frequencyHz / 1000.0f, 1) + " kHz (Low-Pass)";

    const auto gainText = juce::String (gainDb, 1) + " dB";

    if (frequencyHz < 1000.0f)
        return juce::String (static_cast<int> (frequencyHz)) + " Hz, " + gainText;

    return juce::String (frequencyHz / 1000.0f, 1) + " kHz, " + gainText;
}

// mouseDown opens this set and mouseUp closes it, so the result must depend on the node alone; a
// set that changed in between would leave gestures unbalanced.
EQGraphComponent::GestureSet EQGraphComponent::pressGestures (int bandIndex) const noexcept
{
    if (BandIndex::isBand (bandIndex))
        return { { parameters.bandFreq[bandIndex - 1], parameters.bandGain[bandIndex - 1], parameters.freqGlobal,
                   parameters.gainGlobal },
                 4 };

    if (bandIndex == BandIndex::lowCut)
        return { { parameters.lowcutFreq, parameters.freqGlobal }, 2 };

    if (bandIndex == BandIndex::highCut)
        return { { parameters.highcutFreq, parameters.freqGlobal }, 2 };

    return {};
}

//==============================================================================
void EQGraphComponent::mouseMove (const juce::MouseEvent& event)
{
    const int band = findBandAt (event.position);

    // A negative index means no node; the cuts pass this test like the bands do.
    if (band >= 0)
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        isHovering = true;
        tooltipAnchor = getBandPosition (band);

        if (BandIndex::isBand (band))
            tooltipText = nodeText (band, bandFreqValue (band), bandGainValue (band));
        else if (band == BandIndex::lowCut)
            tooltipText = nodeText (band, values.lowcutFreq.load(), 0.0f);
        else
            tooltipText = nodeText (band, values.highcutFreq.load(), 0.0f);

        repaint();
        return;
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);

    // Repaints just once on leaving a node, not on each move across empty plot.
    if (isHovering)
    {
        isHovering = false;
        repaint();
    }
}

void EQGraphComponent::mouseExit (const juce::MouseEvent&)
{
    isHovering = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void EQGraphComponent::mouseDown (const juce::MouseEvent& event)
{
    // Returning here leaves draggedBand at none, so the drag and release that follow do nothing to
    // the parameters.
    if (! audioProcessor.isPrepared.load())
        return;

    // Must be set before the store and load below, because writeInGesture reads it to learn which
    // gestures are open.
    draggedBand = findBandAt (event.position);
    mouseDownPosition = lastDragPosition = event.position;

    if (draggedBand < 0)
        return;

    hasMoved = false;

    // Opened before the first write of the press, since the store and load steps count on these
    // gestures being open.
    const auto gestures = pressGestures (draggedBand);
    for (int i = 0; i < gestures.size; ++i)
        gestures.parameters[i]->beginChangeGesture();

    // Store, focus, load: the editor copies every q_global change into bandQ at
    // the focused band, so the load must land after the focus has moved.
    storeFocusedBand (draggedBand);
    audioProcessor.focusedBand.store (draggedBand);
    loadIntoGlobalSlots (draggedBand);

    repaint();

    if (auto* editor = findParentComponentOfClass<MIRVELAudioProcessorEditor>())
        editor->repaint();
}

// A host sees one gesture per parameter at a time, never one nested inside another.
void EQGraphComponent::writeInGesture (juce::RangedAudioParameter* parameter, float plainValue)
{
    // Without a press the set is empty, so the write gets a gesture of its own.
    const auto open = pressGestures (draggedBand);
    const auto* end = open.parameters + open.size;

    if (std::find (open.parameters, end, parameter) != end)
    {
        write (parameter, plainValue);
        return;
    }

    parameter->beginChangeGesture();
    write (parameter, plainValue);
    parameter->endChangeGesture();
}

// Saves the global slots into the band that is losing focus. Moving from band 2 to band 4 writes
// the gain and frequency of band 2, each in its own gesture, as the press holds only band 4's
// parameters and two global slots. A cut has nothing to save here, and pressing the focused band
// again changes nothing.
void EQGraphComponent::storeFocusedBand (int pressedBand)
{
    const int old = audioProcessor.focusedBand.load();

    if (! BandIndex::isBand (old) || old == pressedBand)
        return;

    audioProcessor.bandQ[static_cast<size_t> (old)].store (values.qGlobal.load());

    // Both slots are read before either write, so nothing that a write sets off can alter the pair
    // being saved.
    const float g = values.gainGlobal.load();
    const float f = values.freqGlobal.load();
    writeInGesture (parameters.bandGain[old - 1], g);
    writeInGesture (parameters.bandFreq[old - 1], f);
}

// Gain and frequency fall inside the gestures of the press, while Q gets its own. A cut loads its
// frequency alone and leaves the gain and Q slots as they were.
void EQGraphComponent::loadIntoGlobalSlots (int bandIndex)
{
    if (BandIndex::isBand (bandIndex))
    {
        const float g = bandGainValue (bandIndex);
        const float f = bandFreqValue (bandIndex);
        const float q = audioProcessor.bandQ[static_cast<size_t> (bandIndex)].load();
        writeInGesture (parameters.gainGlobal, g);
        writeInGesture (parameters.freqGlobal, f);
        writeInGesture (parameters.qGlobal, q);
    }
    else if (bandIndex == BandIndex::lowCut)
    {
        writeInGesture (parameters.freqGlobal, values.lowcutFreq.load());
    }
    else if (bandIndex == BandIndex::highCut)
    {
        writeInGesture (parameters.freqGlobal, values.highcutFreq.load());
    }
}

void EQGraphComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (draggedBand < 0)
        return;

    // Once set, this stays set until release, so returning to the start point does not turn a drag
    // into a click. lastDragPosition is not updated before then: a press at y = 100 moved straight
    // to 103 and then 106 applies the full 6 px.
    if (event.position.getDistanceFrom (mouseDownPosition) > dragThreshold)
        hasMoved = true;

    if (! hasMoved)
        return;

    const float w = plotWidth();
    const float h = plotHeight();

    // A plot without width or height has no mapping to drag along.
    if (w <= 0.0f || h <= 0.0f)
        return;

    // 10.5 px inside the plot's left edge, 15 px inside its right edge.
    const float x = event.position.x < 20.5f ? 20.5f : std::min (event.position.x, w + plotInset - 15.0f);
    // Frequency follows the pointer's absolute position, while gain below follows its movement.
    // The clamp also covers very narrow plots, where the right-hand bound can fall left of the
    // plot.
    const float f = proportionToFrequency (juce::jlimit (0.0f, 1.0f, (x - plotInset) / w));

    const float dy = event.position.y - lastDragPosition.y;
    lastDragPosition = event.position;

    if (BandIndex::isBand (draggedBand))
    {
        const int band = draggedBand;
        const float range = extendedRange ? extendedRangeDb : normalRangeDb;
        // With a plot 360 px high, the normal range gives 36 / 360 = 0.1 dB per px, so moving up
        // 10 px adds 1 dB.
        const float g = juce::jlimit (-maxGainDb, maxGainDb, bandGainValue (band) - (2.0f * range / h) * dy);

        // The scale widens as soon as this band passes 18 dB and narrows again once no band needs
        // it. With another band at 20 dB, dragging this one back to 17 dB keeps the wide scale.
        if (std::abs (g) > normalRangeDb && ! extendedRange)
        {
            extendedRange = true;
        }
        else if (std::abs (g) <= normalRangeDb && extendedRange)
        {
            bool otherBeyondRange = false;

            for (int other = 1; other <= 6; ++other)
                if (other != band && std::abs (bandGainValue (other)) > normalRangeDb)
                    otherBeyondRange = true;

            extendedRange = otherBeyondRange;
        }

        const float limitedF = juce::jlimit (bandDragMinimum[band - 1], bandDragMaximum[band - 1], f);
        // Plain writes suffice, as the press holds gestures open on all four parameters. The
        // global slots get the same limited values as the band, so a later store does not change
        // it.
        write (parameters.bandFreq[band - 1], limitedF);
        write (parameters.bandGain[band - 1], g);
        write (parameters.freqGlobal, limitedF);
        write (parameters.gainGlobal, g);
        tooltipText = nodeText (band, limitedF, g);
    }
    else if (draggedBand == BandIndex::lowCut)
    {
        write (parameters.lowcutFreq, f);
        write (parameters.freqGlobal, f);
        tooltipText = nodeText (draggedBand, f, 0.0f);
    }
    else if (draggedBand == BandIndex::highCut)
    {
        write (parameters.highcutFreq, f);
        write (parameters.freqGlobal, f);
        tooltipText = nodeText (draggedBand, f, 0.0f);
    }

    // Worked out after the writes and any change of range, so the anchor uses the new scale.
    tooltipAnchor = getBandPosition (draggedBand);
    isHovering = true;
    repaint();
}

// With Alt held, the release resets the node even after a drag; otherwise a press that did not
// move counts as a click.
void EQGraphComponent::mouseUp (const juce::MouseEvent& event)
{
    if (draggedBand >= 0)
    {
        if (event.mods.isAltDown())
            resetNode (draggedBand);
        else if (! hasMoved)
            clickNode (draggedBand);

        // Closed after the reset or click, whose writes belong inside these gestures, and before
        // draggedBand is cleared, as the set is looked up from it.
        const auto gestures = pressGestures (draggedBand);
        for (int i = 0; i < gestures.size; ++i)
            gestures.parameters[i]->endChangeGesture();
    }

    draggedBand = BandIndex::none;
    hasMoved = false;
    isHovering = false;
    repaint();
}

// Writes the global slots as well as the node: the press has put this node in focus, and old slot
// values would be stored back into the band when the focus moves on.
void EQGraphComponent::resetNode (int bandIndex)
{
    if (BandIndex::isBand (bandIndex))
    {
        const float defaultFrequency = ParameterDefaults::bandFrequency (bandIndex);
        write (parameters.bandGain[bandIndex - 1], 0.0f);
        write (parameters.bandFreq[bandIndex - 1], defaultFrequency);
        audioProcessor.bandQ[static_cast<size_t> (bandIndex)].store (defaultQ);
        write (parameters.gainGlobal, 0.0f);
        write (parameters.freqGlobal, defaultFrequency);
        write (parameters.qGlobal, defaultQ);
    }
    else if (bandIndex == BandIndex::lowCut)
    {
        writeInGesture (parameters.lowcutFreq, lowCutDefaultHz);
        write (parameters.freqGlobal, lowCutDefaultHz);
    }
    else if (bandIndex == BandIndex::highCut)
    {
        writeInGesture (parameters.highcutFreq, highCutDefaultHz);
        write (parameters.freqGlobal, highCutDefaultHz);
    }
}

void EQGraphComponent::clickNode (int bandIndex)
{
    // The enabled switch is not among the parameters held by the press, so this write gets its own
    // gesture.
    if (BandIndex::isCut (bandIndex))
    {
        const bool lowCut = bandIndex == BandIndex::lowCut;
        auto* enabled = lowCut ? parameters.lowcutEnabled : parameters.highcutEnabled;
        const float current = (lowCut ? values.lowcutEnabled : values.highcutEnabled)->load();
        writeInGesture (enabled, isOn (current) ? 0.0f : 1.0f);
        return;
    }

    // Bands 2 to 5 have no shelf mode; clicking them does no more than the press did by moving the
    // focus.
    if (bandIndex != 1 && bandIndex != 6)
        return;

    // References to the processor's own state, so the shelf mode and the remembered Q outlast this
    // component.
    auto& isShelf = bandIndex == 1 ? audioProcessor.band1IsShelf : audioProcessor.band6IsShelf;
    auto& rememberedQ = bandIndex == 1 ? audioProcessor.band1RememberedQ : audioProcessor.band6RememberedQ;
    auto& q = audioProcessor.bandQ[static_cast<size_t> (bandIndex)];

    if (! isShelf.load())
    {
        // Saved before the overwrite, or the shelf's Q would be remembered instead. A bell with Q
        // 0.9 goes to 5 on the first click and returns to 0.9 on the second.
        rememberedQ.store (q.load());
        q.store (shelfQ);
        write (parameters.qGlobal, shelfQ);
        isShelf.store (true);
    }
    else
    {
        const float restored = rememberedQ.load();
        q.store (restored);
        write (parameters.qGlobal, restored);
        isShelf.store (false);
    }
}
