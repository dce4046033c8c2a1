#pragma once

#include "editor/ResponseAnalyser.h"
#include "processor/ParameterRefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MIRVELAudioProcessor;

// The response graph: spectra, the tone wedge, the response curve and one node
// per filter that the user hovers, selects, drags, clicks and resets.
class EQGraphComponent : public juce::Component
{
public:
    explicit EQGraphComponent (MIRVELAudioProcessor& processor);
    ~EQGraphComponent() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    float gainToProportion (float gainDb) const;
    float proportionToFrequency (float proportion) const;
    float frequencyToProportion (float frequencyHz) const;
    juce::Point<float> getBandPosition (int bandIndex) const;
    int findBandAt (juce::Point<float> position) const;

    // Read by the editor's timer, which also writes extendedRange.
    juce::String tooltipText;
    juce::Point<float> tooltipAnchor;
    bool isHovering = false;
    bool hasMoved = false;
    bool extendedRange = false;

private:
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, double sampleRate);
    void drawToneLine (juce::Graphics& g, juce::Rectangle<float> area);
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area, double sampleRate);
    void drawBandNodes (juce::Graphics& g);

    // The parameter objects that a press, drag or release writes.
    struct WritableParameters
    {
        explicit WritableParameters (juce::AudioProcessorValueTreeState& apvts);

        juce::RangedAudioParameter* bandGain[6] {}; // bands 1..6 at index 0..5
        juce::RangedAudioParameter* bandFreq[6] {};
        juce::RangedAudioParameter* qGlobal = nullptr;
        juce::RangedAudioParameter* gainGlobal = nullptr;
        juce::RangedAudioParameter* freqGlobal = nullptr;
        juce::RangedAudioParameter* lowcutEnabled = nullptr;
        juce::RangedAudioParameter* lowcutFreq = nullptr;
        juce::RangedAudioParameter* highcutEnabled = nullptr;
        juce::RangedAudioParameter* highcutFreq = nullptr;
    };

    // The parameters whose change gestures a press on a node holds open, in order.
    struct GestureSet
    {
        juce::RangedAudioParameter* parameters[4] {};
        int size = 0;
    };

    float plotWidth() const noexcept;
    float plotHeight() const noexcept;
    float bandGainValue (int band) const noexcept;
    float bandFreqValue (int band) const noexcept;
    juce::String nodeText (int bandIndex, float frequencyHz, float gainDb) const;
    GestureSet pressGestures (int bandIndex) const noexcept;
    // Writes inside one change gesture: the one the current press holds open on
    // the parameter, or else one of its own around this write alone.
    void writeInGesture (juce::RangedAudioParameter* parameter, float plainValue);
    void storeFocusedBand (int pressedBand);
    void loadIntoGlobalSlots (int bandIndex);
    void resetNode (int bandIndex);
    void clickNode (int bandIndex);
    void drawNode (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, juce::Colour fallbackFill);

    MIRVELAudioProcessor& audioProcessor;
    ResponseAnalyser responseAnalyser;
    juce::Image nodeImage;
    juce::Image disabledCutImage;
    juce::Image activeNodeImage;
    juce::Image bandNodeImages[6];
    int draggedBand = -1;
    juce::Point<float> mouseDownPosition;
    juce::Point<float> lastDragPosition;

    // Looked up once; the values behind them are read afresh on every event and paint.
    ParameterRefs values;
    WritableParameters parameters;

    // Spectrum copies land here; reused so that a paint does not allocate them.
    std::vector<float> spectrumScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphComponent)
};
