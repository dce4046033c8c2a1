#include "editor/GlowOverlay.h"
#include "editor/PluginEditor.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"
#include "support/OpenEditor.h"
#include "support/PanelMask.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// JUCE keeps its DeletedAtShutdown objects in a list that is a function-local
// static, made with the first such object (the timer thread, the desktop...).
// Made that late, it would be destroyed before the initialiser below, whose
// destructor walks it at exit. Made here, during static initialisation, it
// outlives every function-local initialiser in this program.
[[maybe_unused]] const bool deletedAtShutdownListFirst = (juce::DeletedAtShutdown::deleteAll(), true);

void initialiseGui()
{
    // Components need JUCE's message manager; one for the whole run.
    static juce::ScopedJuceInitialiser_GUI gui;
}

void tick (juce::Timer& timer, int frames)
{
    for (int i = 0; i < frames; ++i)
        timer.timerCallback();
}

// Half-way up the opening pulse, with the mouse glow faded in.
void bringToMidPulse (GlowOverlay& overlay)
{
    overlay.stopTimer();
    overlay.triggerPulse();
    tick (overlay, 30);
}

void playSome (MIRVELAudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (99);

    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i,
                                  0.2f * std::sin (0.05f * static_cast<float> (b * 512 + i))
                                      + 0.05f * (random.nextFloat() - 0.5f));

        processor.processBlock (buffer, midi);
    }
}
} // namespace

// One paint of the glow over the whole window: two gradients, the mask applied to
// every pixel and the result drawn. The mask cache is built before timing starts.
static void BM_GlowOverlayPaint (benchmark::State& state)
{
    initialiseGui();

    GlowOverlay overlay { GlowSettings {} };
    overlay.setBounds (0, 0, 694, 607);
    overlay.setMaskImage (panelMask());
    bringToMidPulse (overlay);

    juce::Image target (juce::Image::ARGB, 694, 607, true);
    {
        juce::Graphics g (target);
        overlay.paint (g);
    }

    for (auto _ : state)
    {
        juce::Graphics g (target);
        overlay.paint (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_GlowOverlayPaint)->Unit (benchmark::kMillisecond);

// What a new mask or a new overlay size costs once: the feathered cache and a paint.
static void BM_GlowMaskCacheRebuild (benchmark::State& state)
{
    initialiseGui();

    GlowOverlay overlay { GlowSettings {} };
    overlay.setBounds (0, 0, 694, 607);
    bringToMidPulse (overlay);

    const auto mask = panelMask();
    juce::Image target (juce::Image::ARGB, 694, 607, true);

    for (auto _ : state)
    {
        overlay.setMaskImage (mask);
        juce::Graphics g (target);
        overlay.paint (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_GlowMaskCacheRebuild)->Unit (benchmark::kMillisecond);

// One whole frame of the editor as a tick repaints it: background, knobs, graph
// with spectra and response curve, and the glow on top.
static void BM_EditorFrame (benchmark::State& state)
{
    initialiseGui();

    MIRVELAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    playSome (processor, 100);

    auto editor = openEditor (processor);
    auto& editorTimer = dynamic_cast<juce::Timer&> (*editor);
    editorTimer.stopTimer();

    GlowOverlay* overlay = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<GlowOverlay*> (child))
            overlay = found;

    if (overlay == nullptr)
    {
        state.SkipWithError ("the editor has no glow overlay");
        return;
    }

    bringToMidPulse (*overlay);
    tick (editorTimer, 3);

    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    editor.reset();
}
BENCHMARK (BM_EditorFrame)->Unit (benchmark::kMillisecond);
