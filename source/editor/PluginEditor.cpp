/*
 * Builds the plug-in window, lays out its children and paints its background. The constructor
 * loads the artwork, binds the knobs to their parameters, registers the listeners, puts the glow
 * on top and starts the timer, which from then on keeps the controls in step with the processor.
 * The destructor first cuts the callback that can come from another thread, then stops the timer
 * and releases the glow. Painting picks one of four pictures from the extended-range flag, which
 * the timer sets, and the filter in focus, and keeps a copy scaled to the window.
 */
#include "editor/PluginEditor.h"

#include "JuceCompat.h"
#include "processor/BandIndex.h"
#include "processor/ParamIDs.h"

#include "BinaryData.h"

#ifndef MIRVEL_LOGO_LINK_ADDRESS
  #error "MIRVEL_LOGO_LINK_ADDRESS must name the page the logo opens"
#endif

namespace
{
// The maker's page that lists all of its plug-ins; fixed by the build.
const char* const logoLinkAddress = MIRVEL_LOGO_LINK_ADDRESS;

const juce::Colour windowFill { 0xfff0ebe5 };
const juce::Colour readoutText { 0xffffffff };
// 0xff696865 at 0.9 opacity: 0.9 x 255 rounds to 229. JUCE 7's withAlpha (0.9f)
// lands on 229.5 in single precision and rounds that to 230, so the byte is given.
const juce::Colour readoutBackground = juce::Colour (0xff696865).withAlpha (static_cast<juce::uint8> (229));

// Must equal the constant of the same name in EditorControls.cpp, which readoutWidth uses to size
// the labels.
constexpr float readoutFontHeight = 18.0f;

// The cache hands out images that share their pixels, so keeping or assigning one copies no
// picture. Data that cannot be decoded gives an invalid image, which the callers test for.
juce::Image loadImage (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

MIRVELAudioProcessorEditor::MIRVELAudioProcessorEditor (MIRVELAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p),
      values (p.apvts),
      eqGraph (p),
      presetMenu (p),
      logoLink (logoLinkAddress)
{
    // Only this first picture decides the window's size; the other three are stretched to fill it.
    backgroundImage = loadImage (BinaryData::MIRVEL_Ui_Change_BG_4_png, BinaryData::MIRVEL_Ui_Change_BG_4_pngSize);
    extendedBackgroundImage =
        loadImage (BinaryData::MIRVEL_Ui_Change_BG_5_extended_png, BinaryData::MIRVEL_Ui_Change_BG_5_extended_pngSize);
    dbOctBackgroundImage =
        loadImage (BinaryData::MIRVEL_Ui_Change_BG_4_dbOct_png, BinaryData::MIRVEL_Ui_Change_BG_4_dbOct_pngSize);
    extendedDbOctBackgroundImage = loadImage (BinaryData::MIRVEL_Ui_Change_BG_5_extended_dbOct_png,
                                              BinaryData::MIRVEL_Ui_Change_BG_5_extended_dbOct_pngSize);

    // The artwork is drawn at twice the window's resolution.
    if (backgroundImage.isValid())
        setSize (static_cast<int> (static_cast<float> (backgroundImage.getWidth()) * 0.5f),
                 static_cast<int> (static_cast<float> (backgroundImage.getHeight()) * 0.5f));
    else
        setSize (694, 607);

    setResizable (false, false);
    setOpaque (false);

    configureKnob (gainSlider, "Gain", "0.0 dB", ParamIDs::gainGlobal, gainAttachment);
    configureKnob (freqSlider, "Freq", "1.0 kHz", ParamIDs::freqGlobal, freqAttachment);
    configureKnob (qSlider, "Q", "Q", ParamIDs::qGlobal, qAttachment);

    // After the attachments: their initial value updates stay away from the
    // handler, and on every later change the attachment has already written
    // the edit slot when the handler runs.
    qSlider.addListener (this);
    gainSlider.addListener (this);
    freqSlider.addListener (this);

    // This knob gets no listener, as it belongs to no filter: its attachment alone writes the
    // parameter.
    configureKnob (toneSlider, "Tone", "Neutral", ParamIDs::tone, toneAttachment);

    // Children added later lie in front, so the labels come after the knobs and the graph, and the
    // glow after the labels.
    for (auto* child : std::initializer_list<juce::Component*> { &gainSlider, &freqSlider, &qSlider, &toneSlider,
                                                                 &eqGraph, &presetMenu, &logoLink })
        addAndMakeVisible (*child);

    for (auto* label : { &graphTooltipLabel, &qValueLabel, &gainValueLabel, &freqValueLabel, &toneValueLabel })
        configureLabel (*label);

    // From here on parameterChanged may run on another thread, even before the constructor has
    // finished. It uses only the processor, which already exists.
    audioProcessor.apvts.addParameterListener (ParamIDs::qGlobal, this);

    glowMaskImage = loadImage (BinaryData::MIRVEL_glow_mask_png, BinaryData::MIRVEL_glow_mask_pngSize);

    // These values repeat the defaults in GlowSettings, so changing a default there alone does not
    // alter this window. With 0.14 radians per tick at 30 ticks a second, one breathing cycle of 2
    // pi takes about 45 ticks, or 1.5 seconds.
    GlowSettings settings;
    settings.edgeColour = juce::Colour (0xffffffff);
    settings.midColour = juce::Colour (0xfffff5ee);
    settings.breathingStep = 0.14f;
    settings.pulseStep = 0.06f;
    settings.riseRate = 0.05f;
    settings.fallRate = 0.25f;
    settings.baseGlow = 0.2f;
    settings.secondaryRadius = 0.25f;
    settings.breathingMax = 0.85f;
    settings.breathingMin = 0.0f;
    settings.featherPixels = 8;
    settings.framesPerSecond = 30;
    glowOverlay = std::make_unique<GlowOverlay> (settings);

    glowOverlay->setMaskImage (glowMaskImage);
    // The overlay covers the whole window in front of everything else; if it took the mouse, no
    // knob or menu would receive a click.
    glowOverlay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*glowOverlay);
    // Needed here because setSize above ran resized() before the overlay existed.
    glowOverlay->setBounds (0, 0, 694, 607);
    glowOverlay->toFront (false);

    glowOverlay->triggerPulse();

    startTimer (33);
}

MIRVELAudioProcessorEditor::~MIRVELAudioProcessorEditor()
{
    // First, under the parameter tree's listener lock: no "q_global" callback
    // from another thread can reach the editor once this returns.
    audioProcessor.apvts.removeParameterListener (ParamIDs::qGlobal, this);
    stopTimer();
    glowOverlay.reset();

    // The knobs point to a look-and-feel that the editor owns. Clearing the pointers means no knob
    // refers to it during member destruction, whatever the order of the members.
    for (auto* knob : { &gainSlider, &freqSlider, &qSlider, &toneSlider })
        knob->setLookAndFeel (nullptr);
}

void MIRVELAudioProcessorEditor::configureKnob (
    juce::Slider& knob, const juce::String& name, const juce::String& tooltip, const juce::String& parameterID,
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel (&neomorphicLookAndFeel);
    knob.setName (name);
    knob.setTooltip (tooltip);

    // Creating the attachment gives the knob the parameter's range and current value. Without such
    // a parameter the knob stays unbound. The attachments are declared after the sliders in the
    // class and so are destroyed before them, while there is still a slider to detach from.
    if (audioProcessor.apvts.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts,
                                                                                             parameterID, knob);
}

void MIRVELAudioProcessorEditor::configureLabel (juce::Label& label)
{
    label.setFont (JuceCompat::plainFont (readoutFontHeight));
    label.setColour (juce::Label::textColourId, readoutText);
    label.setColour (juce::Label::backgroundColourId, readoutBackground);
    label.setJustificationType (juce::Justification::centred);
    // Clicks and hovering pass through, so a label under the pointer cannot end the hover that
    // shows it.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    // addAndMakeVisible has just shown the label; it stays hidden until a timer tick finds
    // something to display.
    label.setVisible (false);
    label.toFront (false);
}

void MIRVELAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Null during the first call, which comes from setSize in the constructor.
    if (glowOverlay != nullptr)
    {
        glowOverlay->setBounds (0, 0, w, h);
        glowOverlay->toFront (false);
    }

    // The knob bodies are painted into the background pictures, so these positions can change only
    // together with the artwork.
    gainSlider.setBounds (155, 178, 90, 90);
    freqSlider.setBounds (251, 178, 90, 90);
    qSlider.setBounds (347, 178, 90, 90);
    toneSlider.setBounds (443, 178, 90, 90);
    eqGraph.setBounds (108, 288, 485, 217);
    // For a width of 694 the menu starts at x = 528 and reaches past the right edge to 709, but
    // the caret area ends at 528 + 76 + 87 = 691, inside the window.
    presetMenu.setBounds (w - 166, 4, 181, 201);
    presetMenu.caretBounds = { 76, 3, 87, 88 };
    logoLink.setBounds ((w - 33) / 2, static_cast<int> (static_cast<float> (h) * 0.05f), 33, 85);
    presetMenu.listBounds = { 0, 0, 181, 201 };
}

// Returns a reference to a member, which may be an invalid image if loading failed; drawBackground
// then paints the fill alone.
const juce::Image& MIRVELAudioProcessorEditor::chooseBackground() const noexcept
{
    const bool cutFocused = BandIndex::isCut (audioProcessor.focusedBand.load());

    if (extendedRange)
        return cutFocused ? extendedDbOctBackgroundImage : extendedBackgroundImage;

    return cutFocused ? dbOctBackgroundImage : backgroundImage;
}

void MIRVELAudioProcessorEditor::drawBackground (juce::Graphics& g, const juce::Image& background) const
{
    // The fill shows through transparent parts of the artwork, so it has to come first.
    g.fillAll (windowFill);

    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void MIRVELAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto& background = chooseBackground();

    // At other scales (a HiDPI screen, a scaled snapshot) the artwork is drawn
    // afresh, so it keeps its full resolution.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // An empty window also takes this path, since no image can be created with a zero width or
    // height.
    if (scale < 1.0f || scale > 1.0f || getWidth() <= 0 || getHeight() <= 0)
    {
        drawBackground (g, background);
        return;
    }

    // Comparing images checks whether they share the same pixel data, not the pixels, so it is
    // cheap on every paint. The cache starts out empty, so its bounds differ and the first paint
    // fills it.
    if (scaledBackgroundSource != background || scaledBackground.getBounds() != getLocalBounds())
    {
        // Opaque, with the fill under the artwork, so it is copied rather than blended.
        scaledBackground = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true);
        juce::Graphics cache (scaledBackground);
        drawBackground (cache, background);
        // Holding the source image also keeps its pixel data alive, so a later picture cannot be
        // mistaken for it.
        scaledBackgroundSource = background;
    }

    g.drawImageAt (scaledBackground, 0, 0);
}
