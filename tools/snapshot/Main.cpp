// Renders the plug-in's editor to PNG in the states a user meets, at scale 1 and
// 2, from a real processor that has been playing audio:
//
//   mirvel_snapshot OUTPUT_FOLDER
//
// The editor stays offscreen and its timers are stopped; every tick comes from
// here, between audio blocks, so each picture is the same from run to run. Only
// the hover read-outs need a real pointer: for those the window goes on screen
// (a display such as Xvfb is needed) and the pointer is moved over the knob.
#include "editor/EQGraphComponent.h"
#include "editor/GlowOverlay.h"
#include "editor/PluginEditor.h"
#include "editor/PresetMenuComponent.h"
#include "processor/ParamIDs.h"
#include "processor/PluginProcessor.h"
#include "support/OpenEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

template <typename ChildType>
ChildType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

    return nullptr;
}

juce::Slider* findKnob (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (auto* knob = dynamic_cast<juce::Slider*> (child); knob != nullptr && knob->getName() == name)
            return knob;

    return nullptr;
}

juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                             bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1,
                             dragged);
}

// The tool's own connection to the X server, opened before JUCE opens its own.
//
// JUCE 7 sets WM_PROTOCOLS and friends on every new window but only looks them
// up, so on an X server without a window manager (a bare Xvfb) they do not exist
// and the first window dies with BadAtom: they are interned here first, and the
// connection stays open, since a bare server forgets its atoms when its last
// client leaves. The pointer is moved through this connection too: a move queued
// on JUCE's connection waits there unsent, while one made here reaches JUCE's
// window as an ordinary motion event.
class XConnection
{
public:
    XConnection()
    {
#if JUCE_LINUX
        if (! x11.open ("libX11.so.6"))
            return;

        auto openDisplay = reinterpret_cast<void* (*) (const char*)> (x11.getFunction ("XOpenDisplay"));
        auto internAtom =
            reinterpret_cast<unsigned long (*) (void*, const char*, int)> (x11.getFunction ("XInternAtom"));
        warpPointer = reinterpret_cast<WarpPointer> (x11.getFunction ("XWarpPointer"));
        rootWindow = reinterpret_cast<unsigned long (*) (void*)> (x11.getFunction ("XDefaultRootWindow"));
        flush = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XFlush"));

        if (openDisplay == nullptr || internAtom == nullptr || warpPointer == nullptr || rootWindow == nullptr
            || flush == nullptr)
            return;

        display = openDisplay (nullptr);

        if (display == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);

        flush (display);
#endif
    }

    bool movePointer (juce::Point<int> screenPosition)
    {
#if JUCE_LINUX
        if (display == nullptr)
            return false;

        warpPointer (display, 0, rootWindow (display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
        flush (display);
#else
        // Elsewhere JUCE's own move reaches the window as a plain mouse move.
        juce::Desktop::setMousePosition (screenPosition);
#endif
        return true;
    }

private:
    using WarpPointer = int (*) (void*, unsigned long, unsigned long, int, int, unsigned int, unsigned int, int, int);

    juce::DynamicLibrary x11;
    void* display = nullptr;
    WarpPointer warpPointer = nullptr;
    unsigned long (*rootWindow) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
};

XConnection& xConnection()
{
    static XConnection connection;
    return connection;
}

void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// One processor that has been playing for a while, and its editor.
class Scene
{
public:
    Scene()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        play (200);
    }

    ~Scene()
    {
        editor.reset();
        processor.releaseResources();
    }

    void open()
    {
        editor = openEditor (processor);
        editor->setVisible (true); // as a host shows it; hit-testing skips hidden components
        dynamic_cast<juce::Timer&> (*editor).stopTimer();
        glow().stopTimer();
    }

    juce::AudioProcessorEditor& window() { return *editor; }
    MIRVELAudioProcessor& plugin() { return processor; }
    EQGraphComponent& graph() { return *findChild<EQGraphComponent> (*editor); }
    PresetMenuComponent& presetMenu() { return *findChild<PresetMenuComponent> (*editor); }
    GlowOverlay& glow() { return *findChild<GlowOverlay> (*editor); }
    juce::Slider& knob (const juce::String& name) { return *findKnob (*editor, name); }

    // Frames at the editor's rate, with the audio that plays meanwhile.
    void tick (int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            play (3);
            dynamic_cast<juce::Timer&> (*editor).timerCallback();
            static_cast<juce::Timer&> (glow()).timerCallback();
        }
    }

    // Where the user's pointer is, in the editor's coordinates; the glow's small
    // light follows it. Offscreen the editor's origin is the screen's.
    void pointAt (juce::Point<int> inEditor)
    {
        juce::Desktop::setMousePosition (editor->localPointToGlobal (inEditor));
    }

    // A press, a drag in a few steps and, unless held, the release, on the graph.
    void dragNode (int band, juce::Point<float> by, bool release)
    {
        auto& g = graph();
        const auto from = g.getBandPosition (band);
        g.mouseDown (mouseEvent (g, from, from, false));

        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
        {
            const auto to = from + by * (static_cast<float> (i) / steps);
            g.mouseDrag (mouseEvent (g, to, from, true));
            pointAt ((to + g.getPosition().toFloat()).roundToInt());
        }

        if (release)
            g.mouseUp (mouseEvent (g, from + by, from, true));
    }

    void clickNode (int band)
    {
        auto& g = graph();
        const auto at = g.getBandPosition (band);
        g.mouseDown (mouseEvent (g, at, at, false));
        g.mouseUp (mouseEvent (g, at, at, false));
        pointAt ((at + g.getPosition().toFloat()).roundToInt());
    }

    // As a mouse press at a point of the editor lands after hit-testing.
    void pressAt (juce::Point<int> inEditor)
    {
        if (auto* target = editor->getComponentAt (inEditor))
        {
            const auto local = target->getLocalPoint (editor.get(), inEditor).toFloat();
            target->mouseDown (mouseEvent (*target, local, local, false));
        }

        pointAt (inEditor);
    }

    void moveOverMenu (juce::Point<int> inEditor)
    {
        auto& menu = presetMenu();
        const auto local = menu.getLocalPoint (editor.get(), inEditor).toFloat();
        menu.mouseMove (mouseEvent (menu, local, local, false));
        pointAt (inEditor);
    }

    // Puts the window on screen and the pointer over a component, so that the
    // component really is under the mouse. False without a display.
    bool hover (juce::Component& target)
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return false;

        if (! editor->isOnDesktop())
        {
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
            pump (300);
        }

        if (! xConnection().movePointer (target.getScreenBounds().getCentre()))
            return false;

        for (int i = 0; i < 100 && ! target.isMouseOver (false); ++i)
            pump (20);

        return target.isMouseOver (false);
    }

    bool save (const juce::File& folder, const juce::String& name)
    {
        bool ok = true;

        for (const int scale : { 1, 2 })
        {
            const auto image =
                editor->createComponentSnapshot (editor->getLocalBounds(), true, static_cast<float> (scale));
            const auto file = folder.getChildFile (name + "@" + juce::String (scale) + "x.png");
            file.deleteFile();

            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;

            if (! out.openedOk() || ! png.writeImageToStream (image, out))
            {
                std::cerr << "could not write " << file.getFullPathName() << "\n";
                ok = false;
                continue;
            }

            std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
        }

        return ok;
    }

private:
    // Music-like test signal: a few partials falling with frequency over a little noise.
    void play (int blocks)
    {
        static constexpr double partials[][2] = { { 82.0, 0.20 },   { 196.0, 0.12 },  { 523.0, 0.07 },
                                                  { 1250.0, 0.04 }, { 3100.0, 0.02 }, { 7400.0, 0.01 } };
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = static_cast<double> (sampleIndex++) / sampleRate;
                double s = 0.0;

                for (const auto& p : partials)
                    s += p[1] * std::sin (juce::MathConstants<double>::twoPi * p[0] * t);

                s += 0.02 * (random.nextDouble() * 2.0 - 1.0);

                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, static_cast<float> (s));
            }

            processor.processBlock (buffer, midi);
        }
    }

    MIRVELAudioProcessor processor;
    OpenEditor editor;
    juce::Random random { 42 };
    juce::int64 sampleIndex = 0;
};

void setParameter (MIRVELAudioProcessor& processor, const juce::String& id, float plainValue)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

int run (const juce::File& folder)
{
    int failures = 0;
    const auto check = [&failures] (bool ok, const char* what)
    {
        if (! ok)
        {
            std::cerr << what << "\n";
            ++failures;
        }
    };

    {
        // As the window looks once its opening pulse is over, with music playing.
        Scene scene;
        scene.open();
        scene.pointAt ({ 600, 560 });
        scene.tick (80);
        check (scene.save (folder, "01-default"), "default");
    }

    {
        // Band 3 dragged up and to the right, held, with its tooltip.
        Scene scene;
        scene.open();
        scene.tick (60);
        scene.dragNode (3, { 70.0f, -45.0f }, false);
        scene.tick (2);
        check (scene.graph().isHovering && scene.graph().hasMoved, "band drag: the graph shows no drag");
        check (scene.save (folder, "02-band-drag"), "band drag");
    }

    {
        // The preset list open with the mouse over its third row.
        Scene scene;
        scene.open();
        scene.tick (60);
        scene.pressAt ({ 620, 50 });
        scene.moveOverMenu ({ 600, 85 });
        scene.tick (1);
        check (scene.save (folder, "03-preset-list"), "preset list");
    }

    {
        // The low cut switched on and in focus, its slope turned to 36 dB/oct,
        // the mouse over the slope knob.
        Scene scene;
        scene.open();
        scene.tick (60);
        scene.clickNode (BandIndex::lowCut);
        setParameter (scene.plugin(), ParamIDs::lowcutFreq, 90.0f);
        scene.knob ("Q").setValue (5.0, juce::sendNotificationSync);
        scene.tick (2);
        const bool hovered = scene.hover (scene.knob ("Q"));
        check (hovered, "cut focus: could not put the pointer over the Q knob (no display?)");
        scene.tick (2);
        check (scene.plugin().focusedBand.load() == BandIndex::lowCut, "cut focus: the low cut is not in focus");
        check (scene.save (folder, "04-cut-focus"), "cut focus");
    }

    {
        // Band 2 dragged above +18 dB: the graph and the background switch to ±30 dB.
        Scene scene;
        scene.open();
        scene.tick (60);
        scene.dragNode (2, { 20.0f, -150.0f }, true);
        scene.tick (2);
        check (scene.plugin().apvts.getRawParameterValue (ParamIDs::band2Gain)->load() >= 18.0f,
               "extended range: band 2 did not pass 18 dB");
        check (scene.save (folder, "05-extended-range"), "extended range");
    }

    {
        // Half-way up the opening pulse.
        Scene scene;
        scene.open();
        scene.pointAt ({ 347, 150 });
        scene.tick (30);
        check (scene.save (folder, "06-glow-mid-pulse"), "glow mid-pulse");
    }

    return failures;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: mirvel_snapshot OUTPUT_FOLDER\n";
        return 2;
    }

    xConnection();
    juce::ScopedJuceInitialiser_GUI gui;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const int failures = run (folder);
    juce::DeletedAtShutdown::deleteAll();
    return failures == 0 ? 0 : 1;
}
