/*
 * Draws the graph from back to front: the two spectra, the tone wedge, the zero line with the
 * response curve, then the nodes. paint() fixes the areas and reads the sample rate once, and the
 * helpers take the remaining values from the parameters and the processor as they draw. The curve
 * shares the gain scale and frequency mapping of the node positions, so both move together when
 * extendedRange changes, while the wedge keeps a fixed scale. A rate of 0 leaves out spectra and
 * curve but still draws the rest.
 */
#include "editor/EQGraphComponent.h"

#include "processor/BandIndex.h"
#include "processor/ParameterDefaults.h"
#include "processor/PluginProcessor.h"
#include "processor/SlopeCode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Alpha comes first: the input fill is about 8 % opaque and the output line about 25 %, so the
// output stands out where they overlap.
const juce::Colour inputSpectrumColour { 0x14ffffff };
const juce::Colour outputSpectrumColour { 0x40ffffff };
const juce::Colour toneWedgeColour { 0x4c696865 };
const juce::Colour zeroLineColour { 0x66ffffff };
const juce::Colour responseCurveColour { 0x80ffffff };
const juce::Colour bandFallbackFill { 0xffd2cdc7 };
const juce::Colour cutFallbackFill { 0xffb4d2c8 };
const juce::Colour fallbackOutline { 0xff696865 };

constexpr float minDisplayHz = 20.0f;
constexpr float maxDisplayHz = 20000.0f;
constexpr float nodeDrawOffsetY = 4.0f;
constexpr float fallbackDiameter = 15.0f;
// Distance in px beyond the plot up to which curve points are kept, so that steep slopes run off
// the edge at their true angle.
constexpr float offPlotMargin = 1000.0f;
constexpr float neutralToneDistance = 0.01f + 1.0e-6f;

const juce::PathStrokeType onePixelStroke { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

using ParameterDefaults::isOn;

// The same log mapping as frequencyToProportion, scaled to the given area: 200 Hz lies one third
// of the way across. The frequency must be above 0.
float frequencyToX (float frequencyHz, juce::Rectangle<float> area) noexcept
{
    return area.getX() + std::log (frequencyHz / 20.0f) / std::log (1000.0f) * area.getWidth();
}

// Two straight segments: -100 dB at the bottom, -60 dB at 95 %, -10 dB at 85 % of the height.
float spectrumLevelToY (float levelDb, juce::Rectangle<float> area) noexcept
{
    float p;

    // Both segments meet at 0.95 for -60 dB. On the way, -80 dB gives 1 - 20 * 0.05 / 40 = 0.975,
    // and 0 dB gives 0.95 - 60 * 0.1 / 50 = 0.83, so ordinary levels stay in the lowest fifth of
    // the area.
    if (levelDb < -60.0f)
        p = 1.0f + (levelDb + 100.0f) * (0.95f - 1.0f) / 40.0f;
    else
        p = 0.95f + (levelDb + 60.0f) * (0.85f - 0.95f) / 50.0f;

    // A NaN level would poison the path; it lies on the floor like silence.
    p = std::isnan (p) ? 1.0f : juce::jlimit (0.0f, 1.0f, p);

    return area.getY() + p * area.getHeight();
}
} // namespace

void EQGraphComponent::paint (juce::Graphics& g)
{
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());

    // Must stay equal to the area behind plotWidth() and plotHeight(), from which the node
    // positions come.
    const juce::Rectangle<float> plotArea { 10.0f, 10.0f, std::max (width - 20.0f, 0.0f),
                                            std::max (height - 20.0f, 0.0f) };
    // Inset a further 1.5 px on each side and shifted down by 4 px.
    const juce::Rectangle<float> spectrumArea { 11.5f, 14.0f, std::max (plotArea.getWidth() - 3.0f, 0.0f),
                                                plotArea.getHeight() };

    // One reading for the whole picture, as the host may change it at any time;
    // a rate that is no positive number counts as none.
    const double publishedRate = audioProcessor.preparedSampleRate.load();
    // With 0, every bin's frequency is 0 and is dropped, and the analyser gives no curve.
    const double sampleRate = std::isfinite (publishedRate) && publishedRate > 0.0 ? publishedRate : 0.0;

    drawSpectrum (g, spectrumArea, sampleRate);
    drawToneLine (g, plotArea);
    drawResponseCurve (g, plotArea, sampleRate);
    drawBandNodes (g);
}

// Input and output share one scratch vector, so the input must be drawn completely before the
// output is fetched.
void EQGraphComponent::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, double sampleRate)
{
    auto& spectrum = spectrumScratch;

    // Walks every third bin from bin 1 and calls addPoint with the kept ones.
    const auto forEachDrawnBin = [&] (auto&& addPoint)
    {
        const int count = static_cast<int> (spectrum.size());
        // The bins are taken to span 0 Hz to half the sample rate: 1024 bins at 48 kHz lie 23.4 Hz
        // apart, and the first two visited, 1 and 4, stand at 23.4 and 93.75 Hz.
        const double binHz = sampleRate / (2.0 * count);

        for (int i = 1; i < count; i += 3)
        {
            const float f = static_cast<float> (i * binHz);

            // Bins from 1 to 20 Hz pass although the axis starts at 20 Hz; the clamp below puts
            // them on the left edge, so the shape begins there.
            if (! (f >= 1.0f && f <= maxDisplayHz))
                continue;

            const float x = juce::jlimit (area.getX(), area.getRight(), frequencyToX (f, area));
            addPoint (x, spectrumLevelToY (spectrum[static_cast<size_t> (i)], area));
        }
    };

    // Cleared first, so that bins of an earlier paint cannot be drawn again if the analyser
    // delivers nothing.
    spectrum.clear();
    audioProcessor.inputAnalyser.getSpectrum (spectrum);

    if (! spectrum.empty())
    {
        juce::Path region;
        // A path element with one point takes three floats: a marker, x and y.
        region.preallocateSpace (3 * (static_cast<int> (spectrum.size()) / 3 + 4));
        // Starts and ends on the bottom edge to close the area under the spectrum. If no bin is
        // kept, the region has no height and fills nothing.
        region.startNewSubPath (area.getX(), area.getBottom());
        forEachDrawnBin ([&region] (float x, float y) { region.lineTo (x, y); });
        region.lineTo (area.getRight(), area.getBottom());
        region.closeSubPath();

        g.setColour (inputSpectrumColour);
        g.fillPath (region);
    }

    spectrum.clear();
    audioProcessor.outputAnalyser.getSpectrum (spectrum);

    if (spectrum.empty())
        return;

    juce::Path line;
    line.preallocateSpace (3 * (static_cast<int> (spectrum.size()) / 3 + 2));
    bool started = false;

    forEachDrawnBin (
        [&line, &started] (float x, float y)
        {
            // The first kept bin must open the sub-path; a lineTo on an empty path would draw a
            // line from the origin.
            if (started)
                line.lineTo (x, y);
            else
                line.startNewSubPath (x, y);

            started = true;
        });

    if (! started)
        return;

    g.setColour (outputSpectrumColour);
    g.strokePath (line, onePixelStroke);
}

void EQGraphComponent::drawToneLine (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float amount = values.tone.load() - 0.5f;

    // One 0.01 step either side of neutral draws nothing. The parameter's grid
    // stores 0.49 one float step below 0.49f, 0.0100000203 from 0.5, and 0.51
    // as 0.51f, 0.0099999905 from it; the allowance treats both steps alike.
    if (std::abs (amount) < neutralToneDistance)
        return;

    const float halfHeight = area.getHeight() * 0.5f;
    const float centreY = area.getY() + halfHeight;
    // In dB at the right edge: a tone of 1 gives 0.5 * 12 = 6. The left edge gets the opposite
    // sign.
    const float tilt = amount * 12.0f;

    juce::Path wedge;
    // One start, 101 points, one end and the close make 104 elements.
    wedge.preallocateSpace (3 * 104);
    wedge.startNewSubPath (area.getX(), centreY);

    for (int i = 0; i <= 100; ++i)
    {
        const float t = static_cast<float> (i) / 100.0f;
        // Always on the 18 dB scale, whatever extendedRange says. A tilt of 6 dB reaches one third
        // of the half-height above the centre on the right and as far below it on the left, so the
        // path forms two triangles meeting in the middle.
        wedge.lineTo (area.getX() + t * area.getWidth(), centreY - (2.0f * t - 1.0f) * tilt / 18.0f * halfHeight);
    }

    wedge.lineTo (area.getRight(), centreY);
    wedge.closeSubPath();

    g.setColour (toneWedgeColour);
    g.fillPath (wedge);
}

void EQGraphComponent::drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> area, double sampleRate)
{
    // The window may have opened before the host's first prepare, or the host
    // may have changed its rate since; a rate of 0 leaves the analyser without a curve.
    if (! responseAnalyser.isPreparedFor (sampleRate))
        responseAnalyser.prepare (sampleRate);

    const float halfHeight = area.getHeight() * 0.5f;
    const float centreY = area.getY() + halfHeight;

    // Drawn before the early returns below, so the line is there even without a curve.
    g.setColour (zeroLineColour);
    g.drawLine (area.getX(), centreY, area.getRight(), centreY, 1.0f);

    // Read once, so that all six bands are compared with the same focus even if it changes
    // meanwhile.
    const int focused = audioProcessor.focusedBand.load();

    float gains[6], frequencies[6], qs[6];
    bool shelves[6];

    for (int band = 1; band <= 6; ++band)
    {
        const int i = band - 1;
        gains[i] = bandGainValue (band);
        frequencies[i] = bandFreqValue (band);
        // The focused band takes its Q from the global slot being edited, the others from the
        // store. With a cut in focus no band matches, and all six come from the store.
        qs[i] = band == focused ? values.qGlobal.load() : audioProcessor.bandQ[static_cast<size_t> (band)].load();
        shelves[i] =
            band == 1 ? audioProcessor.band1IsShelf.load() : (band == 6 ? audioProcessor.band6IsShelf.load() : false);
    }

    // The cut slopes always come from the Q store, whichever filter is in focus.
    responseAnalyser.setEqSettings (
        gains, frequencies, qs, shelves, isOn (values.lowcutEnabled->load()), values.lowcutFreq.load(),
        SlopeCode::slopeCode (audioProcessor.bandQ[BandIndex::lowCut].load()), isOn (values.highcutEnabled->load()),
        values.highcutFreq.load(), SlopeCode::slopeCode (audioProcessor.bandQ[BandIndex::highCut].load()));

    const auto points = responseAnalyser.getMagnitudeResponse (minDisplayHz, maxDisplayHz);

    if (points.empty())
        return;

    // The same ranges as in gainToProportion, which keeps the curve in step with the nodes: on a
    // plot 400 px high, +9 dB lies 100 px above the centre, or 60 px in the extended range.
    const float range = extendedRange ? 30.0f : 18.0f;
    // Lowest and highest refer to the number, and y grows downwards, so lowestY is the limit above
    // the plot.
    const float lowestY = area.getY() - offPlotMargin;
    const float highestY = area.getY() + area.getHeight() + offPlotMargin;

    juce::Path curve;
    curve.preallocateSpace (3 * static_cast<int> (points.size()));
    bool started = false;

    // Points far off the plot are skipped, not clamped: the curve joins their neighbours.
    for (const auto& [frequency, levelDb] : points)
    {
        // A magnitude of zero has no finite level in dB, and a single such point would spoil the
        // path.
        if (! std::isfinite (levelDb))
            continue;

        const float x = frequencyToX (frequency, area);
        const float y = centreY - levelDb / range * halfHeight;

        if (! std::isfinite (y) || y < lowestY || y > highestY)
            continue;

        if (started)
            curve.lineTo (x, y);
        else
            curve.startNewSubPath (x, y);

        started = true;
    }

    if (! started)
        return;

    g.setColour (responseCurveColour);
    g.strokePath (curve, onePixelStroke);
}

void EQGraphComponent::drawNode (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre,
                                 juce::Colour fallbackFill)
{
    if (image.isValid())
    {
        const int iw = image.getWidth();
        const int ih = image.getHeight();
        const auto fw = static_cast<float> (iw);
        const auto fh = static_cast<float> (ih);

        // A third of the image's size, centred on the node.
        g.setOpacity (1.0f);
        // Images are drawn with the current opacity, which the half-transparent curve colour would
        // otherwise have left in force. A 90 px image becomes 30 px wide and starts 15 px left of
        // the centre.
        g.drawImage (image, static_cast<int> (centre.x - fw / 6.0f), static_cast<int> (centre.y - fh / 6.0f),
                     static_cast<int> (fw / 3.0f), static_cast<int> (fh / 3.0f), 0, 0, iw, ih);
        return;
    }

    const juce::Rectangle<float> circle { centre.x - fallbackDiameter * 0.5f, centre.y - fallbackDiameter * 0.5f,
                                          fallbackDiameter, fallbackDiameter };
    g.setColour (fallbackFill);
    g.fillEllipse (circle);
    g.setColour (fallbackOutline);
    g.drawEllipse (circle, 1.0f);
}

// Bands come first and cuts last, so a cut lies on top of a band it overlaps, in line with
// hitTestOrder, where the cuts also win.
void EQGraphComponent::drawBandNodes (juce::Graphics& g)
{
    for (int band = 1; band <= 6; ++band)
    {
        auto centre = getBandPosition (band);
        centre.y += nodeDrawOffsetY;

        const bool shelf =
            (band == 1 && audioProcessor.band1IsShelf.load()) || (band == 6 && audioProcessor.band6IsShelf.load());
        // Without a usable active image, a shelf falls back to the band's ordinary one.
        const auto& candidate = shelf && activeNodeImage.isValid() ? activeNodeImage : bandNodeImages[band - 1];

        // An undecodable image leaves the previous node's image in the slot.
        if (candidate.isValid())
            nodeImage = candidate;

        drawNode (g, nodeImage, centre, bandFallbackFill);
    }

    // Cuts pass their image straight on without the nodeImage slot, so an invalid one leads to the
    // fallback circle, not to a band's picture.
    const auto drawCut = [this, &g] (int bandIndex, float enabledValue)
    {
        auto centre = getBandPosition (bandIndex);
        centre.y += nodeDrawOffsetY;
        drawNode (g, isOn (enabledValue) ? activeNodeImage : disabledCutImage, centre, cutFallbackFill);
    };

    drawCut (BandIndex::lowCut, values.lowcutEnabled->load());
    drawCut (BandIndex::highCut, values.highcutEnabled->load());
}
