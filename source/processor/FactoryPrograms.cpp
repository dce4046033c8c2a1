/*
 * Offers the host a fixed list of programs and loads the chosen one. Parameter values go through
 * setParameterPlainValue, which notifies the host, while Q values, focus and shelf switches are
 * stored straight into the processor's atomics. The audio thread picks both up in its next block.
 * A load ends with the shelf reset check and a repaint request.
 */
#include "processor/ParamIDs.h"
#include "processor/ParameterDefaults.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr int numPrograms = 6;
// The position is the program number, and loadFactoryPreset branches on the same numbers, so the
// two must be changed together.
const char* const programNames[numPrograms] { "init", "high", "mid-high", "mid-low", "low", "telephone" };

constexpr float defaultQ = ParameterDefaults::q;

// Programs 1 to 4 share one shape; their values, band by band.
struct ShapedProgram
{
    float lowcutFreq;
    // Index 0 is band 1 in these three arrays, unlike the processor's bandQ, where slot 0 belongs
    // to the low cut.
    float bandFreq[6];
    float bandGain[6];
    float bandQ[6];
    int focusedBand;
    // These repeat the focused band's own gain, frequency and Q, because the audio path reads the
    // global values for that band. "high" focuses band 5, so it has -3 dB, 3100 Hz and 4.0 in both
    // places. If they differed, the band would not sound as its table row says.
    float gainGlobal, freqGlobal, qGlobal;
};

constexpr ShapedProgram shapedPrograms[4] {
    // "high"
    { 130.0f,
      { 40.0f, 77.0f, 550.0f, 1200.0f, 3100.0f, 9000.0f },
      { 0.0f, 0.0f, 1.8f, 0.0f, -3.0f, 1.5f },
      { 0.707f, 0.707f, 1.3f, 1.3f, 4.0f, 3.2f },
      5,
      -3.0f,
      3100.0f,
      4.0f },
    // "mid-high"
    { 130.0f,
      { 40.0f, 77.0f, 425.0f, 1300.0f, 3000.0f, 7000.0f },
      { 0.0f, 0.0f, 2.0f, 0.0f, -3.0f, 3.6f },
      { 0.707f, 0.707f, 1.0f, 0.707f, 3.4f, 2.9f },
      6,
      3.6f,
      7000.0f,
      2.9f },
    // "mid-low"
    { 55.0f,
      { 30.0f, 130.0f, 260.0f, 604.0f, 2500.0f, 7500.0f },
      { 0.0f, 0.0f, -5.0f, 2.3f, 0.0f, 3.5f },
      { 0.707f, 0.707f, 1.0f, 1.0f, 0.707f, 2.7f },
      6,
      3.5f,
      7500.0f,
      2.7f },
    // "low"
    { 55.0f,
      { 25.0f, 120.0f, 250.0f, 650.0f, 4500.0f, 7000.0f },
      { 0.0f, 1.0f, -2.0f, 2.5f, 0.0f, 3.5f },
      { 0.707f, 1.0f, 1.0f, 0.7f, 0.707f, 4.0f },
      6,
      3.5f,
      7000.0f,
      4.0f },
};

bool isValidProgram (int index) noexcept
{
    // One comparison rejects both ends: -1 becomes a huge unsigned number, which is not below 6.
    return static_cast<unsigned int> (index) < static_cast<unsigned int> (numPrograms);
}
} // namespace

int MIRVELAudioProcessor::getNumPrograms() { return numPrograms; }

int MIRVELAudioProcessor::getCurrentProgram() { return currentProgram.load(); }

void MIRVELAudioProcessor::setCurrentProgram (int index)
{
    if (! isValidProgram (index))
        return;

    // Stored before the load, so code that reacts to the parameter writes already reads the new
    // program number.
    currentProgram.store (index);
    loadFactoryPreset (index);
}

const juce::String MIRVELAudioProcessor::getProgramName (int index)
{
    // A number out of range gets the name of program 0, "init".
    return programNames[isValidProgram (index) ? index : 0];
}

void MIRVELAudioProcessor::changeProgramName (int, const juce::String&) {}

void MIRVELAudioProcessor::setParameterPlainValue (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = apvts.getParameter (parameterID))
    {
        // Snapping also clamps to the range, so a gain of 35 dB would be sent as 30 dB. The host
        // expects the normalised 0..1 form, hence the conversion. An unknown ID is ignored.
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    }
}

// The order of the writes is part of the behaviour: an open editor reacts to
// each one on this thread, with the focus set at that moment.
void MIRVELAudioProcessor::loadFactoryPreset (int index)
{
    if (index == 0)
    {
        // With the focus cleared first, the audio path reads each band's own parameters while they
        // are being rewritten.
        focusedBand.store (BandIndex::none);

        for (int band = 1; band <= 6; ++band)
        {
            setParameterPlainValue (ParamIDs::bandGain (band), 0.0f);
            setParameterPlainValue (ParamIDs::bandFreq (band), ParameterDefaults::bandFrequency (band));
            // Slots 1 to 6 only: the slope codes of the two cuts, in slots 0 and 7, survive a
            // program change.
            bandQ[static_cast<size_t> (band)].store (defaultQ);
        }

        setParameterPlainValue (ParamIDs::lowcutEnabled, 0.0f);
        setParameterPlainValue (ParamIDs::lowcutFreq, 25.0f);
        setParameterPlainValue (ParamIDs::highcutEnabled, 0.0f);
        setParameterPlainValue (ParamIDs::highcutFreq, 16000.0f);
        setParameterPlainValue (ParamIDs::gainGlobal, 0.0f);
        setParameterPlainValue (ParamIDs::freqGlobal, 1000.0f);
        setParameterPlainValue (ParamIDs::qGlobal, defaultQ);
        setParameterPlainValue (ParamIDs::tone, 0.5f);
        band1IsShelf.store (false);
        band6IsShelf.store (false);
    }
    else if (index >= 1 && index <= 4)
    {
        // Program 1 is row 0, so program 3, "mid-low", takes row 2 with its low cut at 55 Hz.
        const auto& program = shapedPrograms[index - 1];

        setParameterPlainValue (ParamIDs::tone, 0.5f);
        setParameterPlainValue (ParamIDs::lowcutEnabled, 1.0f);
        setParameterPlainValue (ParamIDs::lowcutFreq, program.lowcutFreq);
        setParameterPlainValue (ParamIDs::highcutEnabled, 0.0f);

        for (int band = 1; band <= 6; ++band)
        {
            setParameterPlainValue (ParamIDs::bandFreq (band), program.bandFreq[band - 1]);
            setParameterPlainValue (ParamIDs::bandGain (band), program.bandGain[band - 1]);
        }

        for (int band = 1; band <= 6; ++band)
            bandQ[static_cast<size_t> (band)].store (program.bandQ[band - 1]);

        // Focus moves after the band values and before the global ones, so a listener reacting to
        // the global writes finds the band they belong to.
        focusedBand.store (program.focusedBand);
        setParameterPlainValue (ParamIDs::gainGlobal, program.gainGlobal);
        setParameterPlainValue (ParamIDs::freqGlobal, program.freqGlobal);
        setParameterPlainValue (ParamIDs::qGlobal, program.qGlobal);
        band1IsShelf.store (false);
        // Stays on through the reset check below, because these programs enable the low cut and so
        // are not at the defaults.
        band6IsShelf.store (true);
    }
    else if (index == 5)
    {
        setParameterPlainValue (ParamIDs::tone, 0.5f);

        for (int band = 1; band <= 6; ++band)
        {
            setParameterPlainValue (ParamIDs::bandGain (band), 0.0f);
            setParameterPlainValue (ParamIDs::bandFreq (band), ParameterDefaults::bandFrequency (band));
            bandQ[static_cast<size_t> (band)].store (defaultQ);
        }

        // The bands are flat, so the two cuts alone shape the sound, leaving roughly 500 to 3000
        // Hz.
        setParameterPlainValue (ParamIDs::lowcutEnabled, 1.0f);
        setParameterPlainValue (ParamIDs::lowcutFreq, 500.0f);
        setParameterPlainValue (ParamIDs::highcutEnabled, 1.0f);
        setParameterPlainValue (ParamIDs::highcutFreq, 3000.0f);
        setParameterPlainValue (ParamIDs::qGlobal, defaultQ);
        // Without focus the equaliser settings do not use the global gain and frequency, so this
        // program leaves those two as they were.
        focusedBand.store (BandIndex::none);
        band1IsShelf.store (false);
        band6IsShelf.store (false);
    }

    // The equaliser's settings block belongs to the audio thread, and the next
    // block folds these very parameters into it before it filters anything; of
    // the update only the shelf reset has to happen here, on the caller's thread.
    resetShelvesAtDefaults (readParameterSnapshot());
    // Q values, focus and shelf switches notify nobody when stored, so the repaint has to be asked
    // for.
    requestEditorRepaint();
}
