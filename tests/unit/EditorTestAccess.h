/*
 * Gives the editor tests a processor with an open, visible editor and the means to drive it
 * without waiting for a message loop. Knobs are turned with synchronous notification, a tick is a
 * direct call of the timer callback, and a press goes through hit-testing to the component it
 * finds. The access structs hold no state and mostly hand out references to live members, so a
 * result is valid only as long as the editor or overlay it came from. ParameterWriteCounter
 * watches one parameter for as long as the counter exists.
 */
#pragma once

// Reaches the editor's and the overlay's private parts for the editor tests;
// both classes name these structs as friends.

#include "editor/GlowOverlay.h"
#include "editor/PluginEditor.h"

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <memory>

struct EditorTestAccess
{
    using Editor = MIRVELAudioProcessorEditor;

    static juce::Slider& gainKnob (Editor& e) { return e.gainSlider; }
    static juce::Slider& freqKnob (Editor& e) { return e.freqSlider; }
    static juce::Slider& qKnob (Editor& e) { return e.qSlider; }
    static juce::Slider& toneKnob (Editor& e) { return e.toneSlider; }

    static juce::Label& tooltipLabel (Editor& e) { return e.graphTooltipLabel; }
    static juce::Label& gainLabel (Editor& e) { return e.gainValueLabel; }
    static juce::Label& freqLabel (Editor& e) { return e.freqValueLabel; }
    static juce::Label& qLabel (Editor& e) { return e.qValueLabel; }
    static juce::Label& toneLabel (Editor& e) { return e.toneValueLabel; }

    static EQGraphComponent& graph (Editor& e) { return e.eqGraph; }
    static PresetMenuComponent& menu (Editor& e) { return e.presetMenu; }
    static LogoLinkComponent& logo (Editor& e) { return e.logoLink; }
    // Lends the pointer while the editor keeps ownership. It is null if the editor has no overlay,
    // so a caller that dereferences it relies on there being one.
    static GlowOverlay* overlay (Editor& e) { return e.glowOverlay.get(); }
    static NeomorphicLookAndFeel& lookAndFeel (Editor& e) { return e.neomorphicLookAndFeel; }

    static bool extendedRange (const Editor& e) { return e.extendedRange; }
    // Returns the editor's own choice by reference, so a test can compare it with the four images
    // below without copying.
    static const juce::Image& chosenBackground (const Editor& e) { return e.chooseBackground(); }
    static const juce::Image& normalBackground (const Editor& e) { return e.backgroundImage; }
    static const juce::Image& extendedBackground (const Editor& e) { return e.extendedBackgroundImage; }
    static const juce::Image& dbOctBackground (const Editor& e) { return e.dbOctBackgroundImage; }
    static const juce::Image& extendedDbOctBackground (const Editor& e) { return e.extendedDbOctBackgroundImage; }

    // Draws a given artwork directly, which lets a test set the result against what paint() shows.
    static void drawBackground (const Editor& e, juce::Graphics& g, const juce::Image& background)
    {
        e.drawBackground (g, background);
    }

    static void showHoverLabel (Editor& e, juce::Label& label, const juce::Component& knob, const juce::String& text)
    {
        e.showHoverLabel (label, knob, text);
    }

    // The read-out helpers are static in the editor, so the texts can be checked without setting
    // up a focus or moving a knob.
    static int readoutWidth (const juce::String& text) { return Editor::readoutWidth (text); }
    static juce::String qReadout (int band, float q, float storedSlope)
    {
        return Editor::qReadoutText (band, q, storedSlope);
    }
    static juce::String gainReadout (float gain) { return Editor::gainReadoutText (gain); }
    static juce::String freqReadout (float frequency) { return Editor::freqReadoutText (frequency); }
    static juce::String toneReadout (float tone) { return Editor::toneReadoutText (tone); }
};

struct GlowOverlayTestAccess
{
    static float glowLevel (const GlowOverlay& o) { return o.glowLevel; }
    static float baseLevel (const GlowOverlay& o) { return o.baseLevel; }
    static bool pulseActive (const GlowOverlay& o) { return o.pulseActive; }
    static bool breathing (const GlowOverlay& o) { return o.breathingEnabled; }
    static juce::Point<float> glowCentre (const GlowOverlay& o) { return o.glowCentre; }
    static const juce::Image& glowImage (const GlowOverlay& o) { return o.glowImage; }
    static const juce::Image& scaledMask (const GlowOverlay& o) { return o.scaledMask; }

    // Sets both levels directly, so a test can start the drawing steps below from a known
    // brightness.
    static void setLevels (GlowOverlay& o, float glow, float base)
    {
        o.glowLevel = glow;
        o.baseLevel = base;
    }

    static void renderGlow (GlowOverlay& o) { o.renderGlow(); }
    static void applyMask (GlowOverlay& o) { o.applyMask(); }
    static void rebuildScaledMask (GlowOverlay& o) { o.rebuildScaledMask(); }
};

// The position has to be in the target's own coordinates. The event describes a single click
// without a drag: press position and press time equal the current ones, and no button or modifier
// key is reported as held.
inline juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false);
}

// A press where hit-testing in `root` puts it, as a mouse press would land.
inline juce::Component* pressAt (juce::Component& root, int x, int y)
{
    // Finds the frontmost visible component that accepts the point, which can be root itself.
    // Outside root the result is null, no press is sent, and the caller gets the null back.
    auto* target = root.getComponentAt (x, y);

    // The point is converted from root to target coordinates: a press at (392, 190) on a knob
    // placed at (347, 178) arrives there as (45, 12).
    if (target != nullptr)
        target->mouseDown (makeMouseEvent (*target, target->getLocalPoint (&root, juce::Point<int> (x, y)).toFloat()));

    return target;
}

// Calls listeners on every write of one parameter, changed value or not.
class ParameterWriteCounter : private juce::AudioProcessorParameter::Listener
{
public:
    // Keeps a reference and registers itself, so the parameter has to outlive the counter. Writes
    // made before this point are not counted.
    explicit ParameterWriteCounter (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    // Without the removal the parameter would go on calling a destroyed listener.
    ~ParameterWriteCounter() override { parameter.removeListener (this); }

    int writes = 0;

private:
    // Runs on the thread that writes the parameter. The count is a plain int, so it suits writes
    // from the test's own thread, not from several at once.
    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& parameter;
};

// A processor with an open editor; the editor goes first.
class EditorFixture : public ProcessorFixture
{
protected:
    // Visible, as a host shows it: hit-testing skips invisible components.
    EditorFixture()
        : editor (std::make_unique<MIRVELAudioProcessorEditor> (processor))
    {
        editor->setVisible (true);
    }

    // Called through the Timer base, where timerCallback is public. One full update has run when
    // this returns, whatever the timer's own interval.
    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    // A knob change as a user's drag makes it: the attachment and then the editor hear of it.
    static void turn (juce::Slider& knob, double value) { knob.setValue (value, juce::sendNotificationSync); }

    // The lookup returns null for an unknown id and is dereferenced unchecked, so the id has to be
    // one that the processor registers.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    using Access = EditorTestAccess;
    // Members of a derived class are destroyed before its base, so holding the editor here ends it
    // while the processor it refers to still exists.
    std::unique_ptr<MIRVELAudioProcessorEditor> editor;
};
