#pragma once

#include "editor/RadialGradientIndexMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// How the glow looks and moves; the editor fills every field.
struct GlowSettings
{
    juce::Colour edgeColour { 0xffffffff };
    juce::Colour midColour { 0xfffff5ee };
    float breathingStep = 0.14f;   // radians per tick
    float pulseStep = 0.06f;       // radians per tick
    float riseRate = 0.05f;        // smoothing while the centre glow rises, and of the mouse glow
    float fallRate = 0.25f;        // smoothing while the centre glow falls
    float baseGlow = 0.2f;         // level the mouse glow settles at
    float secondaryRadius = 0.25f; // mouse glow radius, fraction of the larger side
    float breathingMax = 0.85f;
    float breathingMin = 0.0f;
    int featherPixels = 8;
    int framesPerSecond = 30;
};

// A transparent layer over the whole window: a centre glow driven by a one-shot
// pulse and a breathing, plus a small glow that follows the mouse. The mask cuts
// the glow away where it is opaque and fades it in over a few pixels at its edge.
class GlowOverlay : public juce::Component, public juce::Timer
{
public:
    explicit GlowOverlay (const GlowSettings& settingsToUse);
    ~GlowOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A null image removes the mask.
    void setMaskImage (const juce::Image& newMask);
    // Starts the pulse, or starts a running one again.
    void triggerPulse();
    // The breathing resumes where it stopped.
    void setBreathing (bool shouldBreathe);
    // Fractions of the overlay's width and height, clamped to 0..1.
    void setGlowCentre (float x, float y);

private:
    void timerCallback() override;

    // Both render the region through the gradient maps; the second masks on the
    // way, which needs the mask cache.
    void renderGlow();
    void renderMaskedGlow();
    void composeGlow (const juce::Image::BitmapData* mask);
    juce::ColourGradient centreGradient() const;
    struct MouseGlowCircle
    {
        juce::Point<float> centre;
        float radius;
    };
    MouseGlowCircle mouseGlowCircle() const;
    juce::ColourGradient mouseGradient() const;
    // Beyond it the mouse glow is fully transparent and changes nothing.
    juce::Rectangle<int> mouseReach() const;
    void applyMask();
    void rebuildScaledMask();
    bool maskCacheMatches() const noexcept;
    // The parts of the glow image to render: all of it, or only around the
    // interior that the cached mask cuts completely.
    juce::RectangleList<int> renderRegion() const;

    GlowSettings settings;
    juce::Image maskImage;
    juce::Image glowImage;
    float breathingPhase = 0.0f;
    float glowLevel = 0.0f;
    float baseLevel = 0.0f;
    juce::Point<float> glowCentre { 0.5f, 0.5f };
    bool pulseActive = false;
    float pulsePhase = 0.0f;
    bool breathingEnabled = false;
    juce::Image scaledMask;
    bool scaledMaskValid = false;
    // With the cache: the largest rectangle that the mask cuts completely. Nothing
    // needs rendering, masking or drawing there, as masking would clear it anyway.
    juce::Rectangle<int> cutInterior;
    bool interiorRendered = true;
    RadialGradientIndexMap centreMap, mouseMap;
    std::vector<juce::PixelARGB> centreColours, mouseColours;

    friend struct GlowOverlayTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowOverlay)
};
