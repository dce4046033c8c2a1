/*
 * Gives the EQ graph tests a processor, a graph and helpers that play the parts of mouse and host.
 * A test takes a node's position, passes it to the press, drag, release and hover helpers, then
 * reads the outcome from parameters, processor atomics or graph state. The recorder listens on the
 * same processor and turns its callbacks into strings, so whole sequences can be compared. It
 * hears nothing from before its construction, so starting values belong ahead of it.
 */
#pragma once

#include "editor/EQGraphComponent.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Records what a host hears from the processor: writes and change gestures,
// in order, by parameter ID.
class ChangeRecorder : public juce::AudioProcessorListener
{
public:
    explicit ChangeRecorder (MIRVELAudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~ChangeRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        add ("set ", index);

        // Where the editor's q_global listener would copy the new value.
        if (events.back() == "set q_global")
            focusAtQChange.push_back (processor.focusedBand.load());
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        add ("begin ", index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end ", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::string> events;
    // One entry per q_global write, taken inside the callback, so a focus change that came after
    // the write would show the old band here.
    std::vector<int> focusAtQChange;

private:
    void add (const char* what, int index)
    {
        // An index outside the list gives null, and a parameter without an ID fails the cast; both
        // are logged by number instead.
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        events.push_back (what + (parameter != nullptr ? parameter->paramID : juce::String (index)).toStdString());
    }

    MIRVELAudioProcessor& processor;
};

// A prepared processor at 48 kHz and a graph at the editor's size, created
// afterwards so that it takes the processor's rate, plus synthesised mouse events.
class EQGraphFixture : public ::testing::Test
{
protected:
    // The expected positions rest on this size: with 10 px margins the plot is 465 x 197 px.
    static constexpr int graphWidth = 485;
    static constexpr int graphHeight = 217;

    EQGraphFixture()
    {
        // A host's wrapper sets the rate before it prepares; tests do the same.
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        graph = std::make_unique<EQGraphComponent> (processor);
        graph->setSize (graphWidth, graphHeight);
    }

    float value (const juce::String& id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // A failed ASSERT leaves only this helper; the calling test runs on with the old value.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void resetParameters()
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        // Selection, band Qs, shelf state and the graph's range are not parameters, so the loop
        // above does not reach them and they would leak from one table case into the next.
        processor.focusedBand.store (-1);
        for (auto& q : processor.bandQ)
            q.store (0.707f);
        processor.band1IsShelf.store (false);
        processor.band6IsShelf.store (false);
        processor.band1RememberedQ.store (0.707f);
        processor.band6RememberedQ.store (0.707f);
        graph->extendedRange = false;
    }

    juce::MouseEvent mouseEvent (juce::Point<float> position, juce::ModifierKeys mods = {}) const
    {
        const auto now = juce::Time::getCurrentTime();
        // JUCE measures drag distance from pressPosition. The closing false is the was-dragged
        // flag, which therefore cannot tell a click from a drag here.
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 graph.get(),
                 graph.get(),
                 now,
                 pressPosition,
                 now,
                 1,
                 false };
    }

    void press (juce::Point<float> position)
    {
        // Must come before mouseEvent(), which copies pressPosition into the event.
        pressPosition = position;
        graph->mouseDown (mouseEvent (position, juce::ModifierKeys::leftButtonModifier));
    }

    void dragTo (juce::Point<float> position)
    {
        graph->mouseDrag (mouseEvent (position, juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<float> position, bool altDown = false)
    {
        graph->mouseUp (mouseEvent (position, altDown ? juce::ModifierKeys::altModifier : juce::ModifierKeys()));
    }

    void hover (juce::Point<float> position) { graph->mouseMove (mouseEvent (position)); }

    juce::Point<float> node (int bandIndex) const { return graph->getBandPosition (bandIndex); }

    void click (int bandIndex, bool altDown = false)
    {
        press (node (bandIndex));
        release (node (bandIndex), altDown);
    }

    // Declared before the graph and so destroyed after it, because the graph is built on this
    // processor.
    MIRVELAudioProcessor processor;
    std::unique_ptr<EQGraphComponent> graph;
    juce::Point<float> pressPosition;
};
