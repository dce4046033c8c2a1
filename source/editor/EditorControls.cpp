// The editor's knob handlers, its "q_global" listener and its 33 ms tick.
#include "editor/PluginEditor.h"

#include "JuceCompat.h"
#include "processor/BandIndex.h"
#include "processor/ParamIDs.h"
#include "processor/SlopeCode.h"

#include <cmath>

namespace
{
// The comparison in timerCallback is >=, so a band at exactly 18 dB or -18 dB already switches the
// scale.
constexpr float extendedRangeThreshold = 18.0f;
// The timer moves a knob only when it is further than its tolerance from the parameter, so
// rounding between float and double does not set it again on every tick.
constexpr double gainSyncTolerance = 0.01;
constexpr double freqSyncTolerance = 0.1;
constexpr double qSyncTolerance = 0.001;
constexpr float lowCutMinHz = 20.0f, lowCutMaxHz = 8000.0f;
constexpr float highCutMinHz = 120.0f, highCutMaxHz = 20000.0f;
constexpr float freqResetTolerance = 0.1f;
constexpr float slopeSnapTolerance = 0.001f;

constexpr float readoutFontHeight = 18.0f;
constexpr int readoutPadding = 18;
constexpr int readoutHeight = 33;
constexpr int labelLift = 40;
constexpr int tooltipMargin = 7;
constexpr int tooltipBelowOffset = 37;

// Both tables are indexed with band - 1, so check isBand before using them. They hold addresses,
// so no string is read or copied while globals are still being constructed.
const juce::String* const bandGainIDs[] { &ParamIDs::band1Gain, &ParamIDs::band2Gain, &ParamIDs::band3Gain,
                                          &ParamIDs::band4Gain, &ParamIDs::band5Gain, &ParamIDs::band6Gain };
const juce::String* const bandFreqIDs[] { &ParamIDs::band1Freq, &ParamIDs::band2Freq, &ParamIDs::band3Freq,
                                          &ParamIDs::band4Freq, &ParamIDs::band5Freq, &ParamIDs::band6Freq };

// The 12 dB/oct step (1..6) nearest to a Q knob value, on the knob's own scale.
int nearestSlopeStep (float q)
{
    // Knob range 0.1..10 maps linearly to 12..72 dB/oct. For 5.0 this is 4.9 * 60 / 9.9 + 12 =
    // 41.7, and 41.7 / 12 = 3.47 rounds to step 3.
    const float steps = std::round (((q - 0.1f) * 60.0f / 9.9f + 12.0f) / 12.0f);
    return juce::jlimit (1, 6, static_cast<int> (steps));
}
} // namespace

// Takes a value in the parameter's own units and normalises it for the host. An unknown ID is
// ignored. Listeners run inside this call, so writing "q_global" from here enters parameterChanged
// before it returns.
void MIRVELAudioProcessorEditor::writeParameter (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = audioProcessor.apvts.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void MIRVELAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // Read once, so that the whole call works on one filter even if the focus moves meanwhile.
    const int band = audioProcessor.focusedBand.load();
    const float value = static_cast<float> (slider->getValue());

    if (slider == &gainSlider)
    {
        if (BandIndex::isBand (band))
        {
            writeParameter (*bandGainIDs[band - 1], value);
            eqGraph.repaint();
        }
    }
    else if (slider == &freqSlider)
    {
        if (BandIndex::isBand (band))
        {
            writeParameter (*bandFreqIDs[band - 1], value);
            eqGraph.repaint();
        }
        else if (BandIndex::isCut (band))
        {
            const bool low = band == BandIndex::lowCut;
            // With the low cut in focus, a knob at 12000 Hz gives 8000; with the high cut, 50 Hz
            // gives 120. The knob itself spans both ranges, so the limit has to be applied here.
            const float clamped =
                low ? juce::jlimit (lowCutMinHz, lowCutMaxHz, value) : juce::jlimit (highCutMinHz, highCutMaxHz, value);

            writeParameter (low ? ParamIDs::lowcutFreq : ParamIDs::highcutFreq, clamped);

            // The knob, the edit slot and the cut's own frequency must agree.
            if (std::abs (value - clamped) > freqResetTolerance)
            {
                // Set silently so that this handler is not entered again. The attachment does not
                // hear of the change either, which is why the edit slot needs its own write below.
                freqSlider.setValue (clamped, juce::dontSendNotification);
                writeParameter (ParamIDs::freqGlobal, clamped);
            }

            eqGraph.repaint();
        }
    }
    else if (slider == &qSlider)
    {
        // With a cut in focus the Q knob selects one of six slopes.
        if (BandIndex::isCut (band))
        {
            // A band needs no branch here: the attachment's write to "q_global" reaches its Q
            // store through parameterChanged. For a cut that same path has just stored the raw
            // knob position, which still has to be snapped.
            const float snapped = SlopeCode::codeOfStep (nearestSlopeStep (value));

            if (std::abs (snapped - value) > slopeSnapTolerance)
            {
                qSlider.setValue (snapped, juce::dontSendNotification);
                // This write also replaces the raw position in the cut's store, by way of
                // parameterChanged.
                writeParameter (ParamIDs::qGlobal, snapped);
            }
        }
    }
}

// Touches only the processor's load/store values and no component, because it may run outside the
// message thread.
void MIRVELAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != ParamIDs::qGlobal)
        return;

    const int band = audioProcessor.focusedBand.load();

    // Bands and cuts both have a slot in bandQ. A focus outside the array stores nothing.
    if (band >= 0 && band < BandIndex::count)
        audioProcessor.bandQ[static_cast<size_t> (band)].store (newValue);
}

// For a cut the text comes from the stored slope and q is ignored: step 3 reads "36 dB/oct".
// Otherwise storedSlope is ignored.
juce::String MIRVELAudioProcessorEditor::qReadoutText (int band, float q, float storedSlope)
{
    if (BandIndex::isCut (band))
        return juce::String (12 * SlopeCode::stepOf (storedSlope)) + " dB/oct";

    return "Q: " + juce::String (static_cast<double> (q), 2);
}

juce::String MIRVELAudioProcessorEditor::gainReadoutText (float gain)
{
    return juce::String (static_cast<double> (gain), 1) + " dB";
}

juce::String MIRVELAudioProcessorEditor::freqReadoutText (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String (static_cast<int> (frequency)) + " Hz";

    return juce::String (static_cast<double> (frequency / 1000.0f), 1) + " kHz";
}

// The limits 0.45 and 0.55 themselves still count as neutral.
juce::String MIRVELAudioProcessorEditor::toneReadoutText (float tone)
{
    if (tone < 0.45f)
        return "darker";

    if (tone > 0.55f)
        return "brighter";

    return "neutral";
}

// Measures with the font height that configureLabel gives the labels; if the two heights differ,
// the text no longer fits its box. A text 52.3 pixels wide gives 53 + 18 = 71.
int MIRVELAudioProcessorEditor::readoutWidth (const juce::String& text)
{
    const auto font = JuceCompat::plainFont (readoutFontHeight);
    return static_cast<int> (std::ceil (JuceCompat::stringWidth (font, text))) + readoutPadding;
}

bool MIRVELAudioProcessorEditor::isHovered (const juce::Component& knob)
{
    // The button test keeps the read-out up while a drag carries the pointer off the knob.
    return knob.isMouseOver (false) || knob.isMouseButtonDown (false);
}

void MIRVELAudioProcessorEditor::showHoverLabel (juce::Label& label, const juce::Component& knob,
                                                 const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);

    const int w = readoutWidth (text);
    // Centred above the knob. For a knob at (155, 178), 90 wide, and a text box of 71, x is 155 +
    // 45 - 35 = 165 and y is 138, which leaves 7 pixels between label and knob.
    label.setBounds (knob.getX() + knob.getWidth() / 2 - w / 2, knob.getY() - labelLift, w, readoutHeight);
    label.setVisible (true);
    label.toFront (false);
}

void MIRVELAudioProcessorEditor::updateGraphTooltip()
{
    if (! eqGraph.isHovering)
    {
        graphTooltipLabel.setVisible (false);
        return;
    }

    graphTooltipLabel.setText (eqGraph.tooltipText, juce::dontSendNotification);

    const int w = readoutWidth (eqGraph.tooltipText);
    const int editorWidth = getWidth();
    const int editorHeight = getHeight();
    // The anchor is relative to the graph; adding the graph's position turns it into window
    // coordinates.
    const int ax = static_cast<int> (static_cast<float> (eqGraph.getX()) + eqGraph.tooltipAnchor.x);
    const int ay = static_cast<int> (static_cast<float> (eqGraph.getY()) + eqGraph.tooltipAnchor.y);

    int x = ax - w / 2;

    if (x < tooltipMargin)
        x = tooltipMargin;

    // The right edge wins over the left one for a tooltip wider than the window.
    if (x + w > editorWidth - tooltipMargin)
        x = editorWidth - w - tooltipMargin;

    // Above the anchor if that leaves the margin free, otherwise below it: ay = 300 gives 260, but
    // ay = 40 would give 0 and so becomes 77.
    int y = ay - labelLift >= tooltipMargin ? ay - labelLift : ay + tooltipBelowOffset;

    // A tooltip that would pass the bottom margin goes to the top of the window instead.
    if (y + readoutHeight > editorHeight - tooltipMargin)
        y = tooltipMargin;

    graphTooltipLabel.setBounds (x, y, w, readoutHeight);
    graphTooltipLabel.setVisible (true);
    graphTooltipLabel.toFront (false);
}

void MIRVELAudioProcessorEditor::timerCallback()
{
    const int band = audioProcessor.focusedBand.load();
    const bool cutFocused = BandIndex::isCut (band);

    // Only the six bands' own gains decide the scale; the edit slot and the cuts do not.
    bool needsExtendedRange = false;

    for (int i = 0; i < 6; ++i)
        if (std::abs (values.bandGain[i].load()) >= extendedRangeThreshold)
            needsExtendedRange = true;

    // Acts only on a change, as it repaints the whole window. The editor's flag selects the
    // background, and the graph gets its own copy.
    if (needsExtendedRange != extendedRange)
    {
        extendedRange = needsExtendedRange;
        eqGraph.extendedRange = needsExtendedRange;
        repaint();
    }

    const float g = values.gainGlobal.load();
    const float f = values.freqGlobal.load();
    const float q = values.qGlobal.load();
    // Only a cut's index is used here. The 0 for other filters is never shown, since qTarget and
    // qReadoutText use the slope for cuts alone.
    const float storedSlope = cutFocused ? audioProcessor.bandQ[static_cast<size_t> (band)].load() : 0.0f;

    // A cut's Q knob shows its stored slope, which "q_global" may not hold yet.
    const float qTarget = cutFocused ? storedSlope : q;

    // These updates are silent: a value that came from the processor must not return through
    // sliderValueChanged as if the user had turned the knob.
    if (std::abs (gainSlider.getValue() - static_cast<double> (g)) > gainSyncTolerance)
        gainSlider.setValue (g, juce::dontSendNotification);

    if (std::abs (freqSlider.getValue() - static_cast<double> (f)) > freqSyncTolerance)
        freqSlider.setValue (f, juce::dontSendNotification);

    if (std::abs (qSlider.getValue() - static_cast<double> (qTarget)) > qSyncTolerance)
        qSlider.setValue (qTarget, juce::dontSendNotification);

    // A cut has no gain to set, so the knob is enabled for bands only.
    const bool gainEnabled = BandIndex::isBand (band);

    if (gainSlider.isEnabled() != gainEnabled)
        gainSlider.setEnabled (gainEnabled);

    if (isHovered (qSlider))
        showHoverLabel (qValueLabel, qSlider, qReadoutText (band, q, storedSlope));
    else
        qValueLabel.setVisible (false);

    // While a node drag has moved, the graph's tooltip tells the values instead.
    if (isHovered (gainSlider) && ! eqGraph.hasMoved)
        showHoverLabel (gainValueLabel, gainSlider, gainReadoutText (g));
    else
        gainValueLabel.setVisible (false);

    if (isHovered (freqSlider) && ! eqGraph.hasMoved)
        showHoverLabel (freqValueLabel, freqSlider, freqReadoutText (f));
    else
        freqValueLabel.setVisible (false);

    if (isHovered (toneSlider))
        showHoverLabel (toneValueLabel, toneSlider, toneReadoutText (values.tone.load()));
    else
        toneValueLabel.setVisible (false);

    updateGraphTooltip();

    // On a focus change the band's stored Q is loaded into the edit slot. parameterChanged then
    // writes the same value back to that band, so nothing is lost. A cut needs no write, as its
    // knob already follows the stored slope.
    if (band != lastFocusedBand)
    {
        lastFocusedBand = band;

        // The Q knob and its read-out follow through the attachment.
        if (BandIndex::isBand (band))
            writeParameter (ParamIDs::qGlobal, audioProcessor.bandQ[static_cast<size_t> (band)].load());
    }
    else if (glowOverlay != nullptr)
    {
        glowOverlay->setBreathing (audioProcessor.signalPresent.load());

        const auto mouse = getMouseXYRelative();
        // A pointer outside the window gives a fraction below 0 or above 1, and the clamp below
        // holds the glow at the nearest edge.
        const float x = static_cast<float> (mouse.x) / static_cast<float> (getWidth());
        const float y = static_cast<float> (mouse.y) / static_cast<float> (getHeight());
        glowOverlay->setGlowCentre (juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y));
    }

    // Unconditional, so that values changed without a knob, such as by host automation, also reach
    // the screen.
    eqGraph.repaint();
}
