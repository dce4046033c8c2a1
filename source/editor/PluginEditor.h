#pragma once

#include "editor/EQGraphComponent.h"
#include "editor/GlowOverlay.h"
#include "editor/LogoLinkComponent.h"
#include "editor/NeomorphicLookAndFeel.h"
#include "editor/PresetMenuComponent.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The plug-in window: background artwork, four knobs bound to the edit slots and
// the tone, the EQ graph, the preset menu, the logo link, the hover read-outs
// and the glow on top.
class MIRVELAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Timer,
                                   public juce::Slider::Listener,
                                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit MIRVELAudioProcessorEditor (MIRVELAudioProcessor& processorToEdit);
    ~MIRVELAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The knobs, the read-outs and the glow follow the processor on every tick.
    void timerCallback() override;
    // Gain, Freq and Q knobs: applies the knob to the filter in focus.
    void sliderValueChanged (juce::Slider* slider) override;
    // "q_global": keeps the Q store of the filter in focus in line. Any thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void configureKnob (juce::Slider& knob, const juce::String& name, const juce::String& tooltip,
                        const juce::String& parameterID,
                        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment);
    void configureLabel (juce::Label& label);

    const juce::Image& chooseBackground() const noexcept;
    void drawBackground (juce::Graphics& g, const juce::Image& background) const;

    void writeParameter (const juce::String& parameterID, float plainValue);

    void showHoverLabel (juce::Label& label, const juce::Component& knob, const juce::String& text);
    void updateGraphTooltip();
    static bool isHovered (const juce::Component& knob);
    static int readoutWidth (const juce::String& text);

    static juce::String qReadoutText (int band, float q, float storedSlope);
    static juce::String gainReadoutText (float gain);
    static juce::String freqReadoutText (float frequency);
    static juce::String toneReadoutText (float tone);

    MIRVELAudioProcessor& audioProcessor;
    // Looked up once; the timer reads the values behind them on every tick.
    ParameterRefs values;
    NeomorphicLookAndFeel neomorphicLookAndFeel;

    juce::Image backgroundImage;
    juce::Image extendedBackgroundImage;
    juce::Image dbOctBackgroundImage;
    juce::Image extendedDbOctBackgroundImage;
    bool extendedRange = false;

    EQGraphComponent eqGraph;
    PresetMenuComponent presetMenu;
    LogoLinkComponent logoLink;

    juce::Slider gainSlider, freqSlider, qSlider, toneSlider;

    juce::Label graphTooltipLabel;
    juce::Label gainValueLabel, freqValueLabel, qValueLabel, toneValueLabel;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment, freqAttachment, qAttachment,
        toneAttachment;

    int lastFocusedBand = -1;

    std::unique_ptr<GlowOverlay> glowOverlay;
    juce::Image glowMaskImage;

    // The window's fill and chosen background as drawn at scale 1, reused while
    // the choice and the size stay: scaling the 2x artwork is most of a frame.
    juce::Image scaledBackground;
    juce::Image scaledBackgroundSource;

    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIRVELAudioProcessorEditor)
};
