/*
 * Exercises a plug-in's editor while the plug-in is playing and records the outcome as checks.
 * EditorCycler::run prepares the plug-in, starts an audio thread and an automation thread, then
 * opens and closes the editor on the calling thread, which has to be the message thread because it
 * pumps the dispatch loop. The threads report back through atomic counters and a flag, which show
 * whether work went on while the window was up. Both threads have to stop before the plug-in's
 * resources are released. holdOpen uses the same audio thread for a single, untouched editor.
 */
#include "EditorCycler.h"

#include "OfflineRender.h"
#include "PluginLoader.h"
#include "TestProgramme.h"

#include <cmath>

// Streams a source through the plug-in in real time, one block at a time, looping it.
class EditorCycler::AudioThread : public juce::Thread
{
public:
    // With 512 samples at 48000 Hz a block lasts 10.67 ms, cut to a wait of 10 ms. The lower limit
    // of 1 ms keeps very short blocks from giving a wait of 0.
    AudioThread (juce::AudioProcessor& p, juce::AudioBuffer<float> sourceToLoop, double sampleRate, int size)
        : juce::Thread ("host audio"),
          processor (p),
          source (std::move (sourceToLoop)),
          block (2, size),
          blockSize (size),
          blockMilliseconds (juce::jmax (1, (int) (1000.0 * size / sampleRate)))
    {
    }

    // Stops the loop here, while the buffers and counters that run() uses still exist; the members
    // are destroyed right after this body.
    ~AudioThread() override { stopThread (2000); }

    void run() override
    {
        juce::MidiBuffer midi;
        int position = 0;

        while (! threadShouldExit())
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, source, channel, position, blockSize);

            processor.processBlock (block, midi);
            // The plug-in may have written MIDI of its own into this buffer, which would otherwise
            // come back as input to the next block.
            midi.clear();

            // Once set, the flag is never cleared, so one bad block at any point fails the check
            // made at the end.
            if (! allSamplesFinite (block))
                sawNonFinite = true;

            position = (position + blockSize) % source.getNumSamples();
            ++blocksProcessed;
            wait (blockMilliseconds);
        }
    }

    int getBlocksProcessed() const noexcept { return blocksProcessed; }
    bool outputWasFinite() const noexcept { return ! sawNonFinite; }

private:
    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> source, block;
    const int blockSize, blockMilliseconds;
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> sawNonFinite { false };
};

// Sweeps one parameter up and down through the host's parameter interface.
class EditorCycler::AutomationThread : public juce::Thread
{
public:
    explicit AutomationThread (juce::AudioProcessorParameter& p)
        : juce::Thread ("host automation"),
          parameter (p)
    {
    }

    ~AutomationThread() override { stopThread (2000); }

    void run() override
    {
        float phase = 0.0f;

        while (! threadShouldExit())
        {
            // The sine is mapped to 0..1 and starts from 0.5. At 0.05 radians a step a full sweep
            // takes about 126 steps, so at least 0.63 s with the 5 ms waits.
            parameter.setValueNotifyingHost (0.5f + 0.5f * std::sin (phase));
            phase += 0.05f;
            ++changesMade;
            wait (5);
        }
    }

    int getChangesMade() const noexcept { return changesMade; }

private:
    juce::AudioProcessorParameter& parameter;
    std::atomic<int> changesMade { 0 };
};

namespace
{
class EditorWindow : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& title, juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow (title, juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        // The window takes ownership of the editor and sizes itself to fit, so deleting the window
        // deletes the editor too.
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    // The host closes the window itself, so the close button does nothing.
    void closeButtonPressed() override {}
};

// Lets timers, repaints and window events run for the given time; without it the editor would
// exist but not be drawn or updated.
void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace

EditorCycler::EditorCycler (juce::AudioPluginInstance& p, const Expectations& e, CheckReport& r)
    : plugin (p),
      expected (e),
      report (r)
{
}

bool EditorCycler::canShowWindows()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void EditorCycler::run (int numCycles)
{
    auto* automated = findParameter (plugin, expected.automatedParameter);

    auto automatedName = "\"" + expected.automatedParameter + "\"";

    if (! report.expect (automated != nullptr, "automated parameter", automatedName))
        return;

    if (! report.expect (plugin.hasEditor(), "has editor", plugin.hasEditor() ? "yes" : "no"))
        return;

    // Read before the automation starts, because the sweep overwrites it.
    auto originalValue = automated->getValue();
    plugin.prepareToPlay (sampleRate, blockSize);

    {
        // 200 blocks of 512 samples are 102400 samples, about 2.13 s at 48 kHz.
        AudioThread audio (plugin, makeTestProgramme (sampleRate, 200 * blockSize / sampleRate), sampleRate, blockSize);
        AutomationThread automation (*automated);
        audio.startThread();
        automation.startThread();

        for (int cycle = 1; cycle <= numCycles; ++cycle)
            runCycle (cycle, audio, automation);

        // Stopped explicitly before the report, so that the block count and the finite flag no
        // longer change while they are read.
        automation.stopThread (2000);
        audio.stopThread (2000);

        report.expect (audio.outputWasFinite(), "audio while editing",
                       juce::String (audio.getBlocksProcessed()) + " blocks, "
                           + (audio.outputWasFinite() ? "all finite" : "NaN or infinity in the output"));
    }

    // Both threads have ended with the scope above, so no processBlock call overlaps this one and
    // no sweep step overwrites the value restored below.
    plugin.releaseResources();
    automated->setValueNotifyingHost (originalValue);
}

void EditorCycler::holdOpen (double seconds)
{
    if (! report.expect (plugin.hasEditor(), "has editor", plugin.hasEditor() ? "yes" : "no"))
        return;

    // One second of a 1 kHz sine at -12 dBFS: whole cycles, so it loops without a seam.
    juce::AudioBuffer<float> sine (2, (int) sampleRate);

    for (int i = 0; i < sine.getNumSamples(); ++i)
    {
        const auto sample = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));
        sine.setSample (0, i, sample);
        sine.setSample (1, i, sample);
    }

    plugin.prepareToPlay (sampleRate, blockSize);

    {
        AudioThread audio (plugin, std::move (sine), sampleRate, blockSize);
        audio.startThread();

        auto* editor = plugin.createEditorIfNeeded();

        if (report.expect (editor != nullptr, "opens", editor != nullptr ? "editor created" : "no editor"))
        {
            auto window = std::make_unique<EditorWindow> (plugin.getName(), editor);
            std::cout << "editor open, idle, for " << seconds << " s" << std::endl;
            runMessageLoop ((int) (1000.0 * seconds));
            // Deletes the editor, then gives the loop 50 ms to deliver what the closing left
            // pending, with the audio thread still running.
            window.reset();
            runMessageLoop (50);
        }

        audio.stopThread (2000);
        report.expect (audio.outputWasFinite(), "audio while open",
                       juce::String (audio.getBlocksProcessed()) + " blocks");
    }

    plugin.releaseResources();
}

void EditorCycler::runCycle (int cycle, AudioThread& audio, AutomationThread& automation)
{
    auto name = "cycle " + juce::String (cycle);
    auto* editor = plugin.createEditorIfNeeded();

    if (! report.expect (editor != nullptr, name + " opens", editor != nullptr ? "editor created" : "no editor"))
        return;

    // The counters run on across cycles, so only the difference from these starting values shows
    // work done while this editor was open. With waits of 10 ms, 400 ms leaves room for roughly 40
    // blocks at most.
    auto blocksBefore = audio.getBlocksProcessed();
    auto changesBefore = automation.getChangesMade();
    auto window = std::make_unique<EditorWindow> (plugin.getName(), editor);
    runMessageLoop (openMilliseconds);

    // Measured before the window is reset, since the editor is deleted with it.
    auto width = editor->getWidth(), height = editor->getHeight();
    report.expect (width == expected.editorWidth && height == expected.editorHeight && window->isOnDesktop(),
                   name + " editor size",
                   juce::String (width) + " x " + juce::String (height) + ", expected "
                       + juce::String (expected.editorWidth) + " x " + juce::String (expected.editorHeight));

    auto blocks = audio.getBlocksProcessed() - blocksBefore;
    auto changes = automation.getChangesMade() - changesBefore;
    window.reset();
    runMessageLoop (50);

    // A null active editor also means that createEditorIfNeeded builds a new editor in the next
    // cycle instead of handing back the old one.
    report.expect (plugin.getActiveEditor() == nullptr && blocks > 0 && changes > 0, name + " closes",
                   juce::String (blocks) + " audio blocks and " + juce::String (changes)
                       + " automation steps while open; "
                       + (plugin.getActiveEditor() == nullptr ? "editor gone" : "editor still active"));
}
