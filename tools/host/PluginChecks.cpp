/*
 * Compares a loaded plug-in instance with the expectations and writes each verdict, with the
 * values found, to the shared report. The groups run one after another on the same instance, so
 * whatever one leaves changed is what the next one sees. Parameters are looked up by name, and a
 * missing one fails its check without stopping the run. The audio groups render a test programme
 * through renderInBlocks and judge it by RMS, while the state group compares snapshots of the
 * parameter values.
 */
#include "PluginChecks.h"

#include "OfflineRender.h"
#include "PluginLoader.h"
#include "TestProgramme.h"

#include <cmath>
#include <limits>

namespace
{
juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

juce::String layoutName (const Expectations::LayoutCase& layout)
{
    return layout.inputName + " -> " + layout.outputName;
}

juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

// The seed fixes the bytes, so a garbage check that fails can be repeated with the same input.
juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::MemoryBlock block ((size_t) size);
    juce::Random (seed).fillBitsRandomly (block.getData(), block.getSize());
    return block;
}
} // namespace

// Keeps references only, so the plug-in, description, expectations and report must all outlive
// this object.
PluginChecks::PluginChecks (juce::AudioPluginInstance& p, const juce::PluginDescription& d, const Expectations& e,
                            CheckReport& r)
    : plugin (p),
      description (d),
      expected (e),
      report (r)
{
}

// The order matters. Texts read a new instance's values, so they come before anything that loads a
// program or a state; checkPrograms follows the audio groups because it leaves its last program
// selected.
void PluginChecks::runAll()
{
    checkIdentity();
    checkParameterList();
    checkTexts();
    checkBusLayouts();
    checkProcessing();
    checkHostileInput();
    checkPrograms();
    checkState();
}

// Reports a missing parameter as a failure under the caller's own check name, in place of the
// result that check would have given. Callers have to skip the case on null.
juce::AudioProcessorParameter* PluginChecks::parameterOrFail (const juce::String& name, const juce::String& checkName)
{
    auto* parameter = findParameter (plugin, name);

    if (parameter == nullptr)
        report.expect (false, checkName, "no parameter named " + quoted (name));

    return parameter;
}

void PluginChecks::checkIdentity()
{
    report.expect (description.name == expected.name && plugin.getName() == expected.name, "name",
                   quoted (description.name) + " (instance " + quoted (plugin.getName()) + "), expected "
                       + quoted (expected.name));
    report.expect (description.manufacturerName == expected.manufacturer, "manufacturer",
                   quoted (description.manufacturerName) + ", expected " + quoted (expected.manufacturer));
    report.expect (description.version == expected.version, "version",
                   quoted (description.version) + ", expected " + quoted (expected.version));

    // A category such as "Fx|EQ" splits into "Fx" and "EQ". The order is free and extra entries in
    // the plug-in pass; only a missing one fails.
    auto categories = juce::StringArray::fromTokens (description.category, "|", {});
    juce::StringArray missing;

    for (auto& category : expected.categories)
        if (! categories.contains (category))
            missing.add (category);

    report.expect (missing.isEmpty(), "category",
                   quoted (description.category)
                       + (missing.isEmpty() ? juce::String() : ", missing " + missing.joinIntoString (", ")));

    report.expect (plugin.acceptsMidi() == expected.acceptsMidi && plugin.producesMidi() == expected.producesMidi,
                   "midi",
                   juce::String ("input ") + (plugin.acceptsMidi() ? "yes" : "no") + ", output "
                       + (plugin.producesMidi() ? "yes" : "no"));
}

void PluginChecks::checkParameterList()
{
    auto& parameters = plugin.getParameters();
    report.expect (parameters.size() == expected.parameters.size(), "parameter count",
                   juce::String (parameters.size()) + ", expected " + juce::String (expected.parameters.size()));

    juce::StringArray mismatches;

    // Stops at the shorter list, since a difference in length has already failed the count check.
    // One parameter inserted early shifts those behind it, so a single insertion can list many
    // mismatches.
    for (int i = 0; i < juce::jmin (parameters.size(), expected.parameters.size()); ++i)
        if (auto name = parameters[i]->getName (1024); name != expected.parameters[i])
            mismatches.add ("#" + juce::String (i) + " " + quoted (name) + " not " + quoted (expected.parameters[i]));

    report.expect (mismatches.isEmpty(), "parameter order",
                   mismatches.isEmpty() ? "names and order as expected" : mismatches.joinIntoString ("; "));
}

void PluginChecks::checkTexts()
{
    for (auto& textCase : expected.texts)
    {
        // No value means the untouched default, NaN is sent on purpose, and a number such as 0.5
        // is labelled "0.50". The emptiness test comes first because the later branches
        // dereference the optional.
        auto at = ! textCase.normalisedValue               ? juce::String ("default")
                  : std::isnan (*textCase.normalisedValue) ? juce::String ("nan")
                                                           : juce::String (*textCase.normalisedValue, 2);
        auto checkName = "text " + textCase.parameter + " @ " + at;
        auto* parameter = parameterOrFail (textCase.parameter, checkName);

        if (parameter == nullptr)
            continue;

        if (! textCase.normalisedValue)
        {
            // A new instance's current value and the default the host would reset to.
            auto current = parameter->getCurrentValueAsText();
            auto reset = parameter->getText (parameter->getDefaultValue(), 1024);
            // Both must match, as a plug-in may start with a value other than the default it
            // declares.
            report.expect (current == textCase.text && reset == textCase.text, checkName,
                           quoted (current) + (reset != current ? " (default value shows " + quoted (reset) + ")" : "")
                               + ", expected " + quoted (textCase.text));
            continue;
        }

        // The text is read while the test value is in force, then the old value goes back, so
        // later cases on the same parameter and the audio groups start from the earlier values.
        auto original = parameter->getValue();
        parameter->setValueNotifyingHost (*textCase.normalisedValue);
        auto text = parameter->getCurrentValueAsText();
        parameter->setValueNotifyingHost (original);

        report.expect (text == textCase.text, checkName, quoted (text) + ", expected " + quoted (textCase.text));
    }
}

// Tries each layout by asking and by applying. An accepted case needs yes to both and a refused
// one no to both, so a plug-in whose answer disagrees with its behaviour fails either way.
void PluginChecks::checkBusLayouts()
{
    auto original = plugin.getBusesLayout();

    for (auto& layoutCase : expected.layouts)
    {
        auto layout = makeLayout (layoutCase.input, layoutCase.output);
        auto supported = plugin.checkBusesLayoutSupported (layout);
        auto applied = plugin.setBusesLayout (layout) && plugin.getBusesLayout() == layout;
        // Going back after each case lets the next one start from the original layout; the check
        // after the loop confirms it for the audio groups.
        plugin.setBusesLayout (original);

        report.expect (
            supported == layoutCase.accepted && applied == layoutCase.accepted, "layout " + layoutName (layoutCase),
            juce::String (supported ? "supported" : "not supported") + ", " + (applied ? "applied" : "not applied")
                + ", expected " + (layoutCase.accepted ? "accepted" : "refused"));
    }

    report.expect (plugin.getBusesLayout() == original, "layout restored",
                   juce::String (plugin.getTotalNumInputChannels()) + " in, "
                       + juce::String (plugin.getTotalNumOutputChannels()) + " out");
}

void PluginChecks::checkProcessing()
{
    constexpr int numBlocks = 300;
    constexpr int numChannels = 2;

    plugin.prepareToPlay (sampleRate, blockSize);

    // 300 blocks of 512 samples are 153600 samples, or 3.2 seconds at 48 kHz. The division is done
    // in double because sampleRate is one, so the fraction survives.
    auto input = makeTestProgramme (sampleRate, numBlocks * blockSize / sampleRate);
    juce::AudioBuffer<float> output (input);
    renderInBlocks (plugin, output, blockSize);

    auto stereo = plugin.getTotalNumInputChannels() == numChannels && plugin.getTotalNumOutputChannels() == numChannels;
    report.expect (stereo, "processing",
                   juce::String (numBlocks) + (stereo ? " stereo" : " NOT stereo") + " blocks of "
                       + juce::String (blockSize) + " at " + juce::String (sampleRate, 0) + " Hz; latency "
                       + juce::String (plugin.getLatencySamples()) + " samples, tail "
                       + juce::String (plugin.getTailLengthSeconds(), 3) + " s");

    auto finite = allSamplesFinite (output);
    report.expect (finite, "output finite", finite ? "no NaN or infinity" : "NaN or infinity in the output");

    // Measure after the first second, once any parameter smoothing has settled.
    auto start = (int) sampleRate;
    auto length = output.getNumSamples() - start;
    auto in = measureLevels (input, start, length);
    auto out = measureLevels (output, start, length);
    juce::StringArray ratios;
    // Finiteness covers the whole output, including the first second that the level measurement
    // skips, so a NaN there fails this check too.
    bool withinTolerance = finite;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto ratio = (double) out[(size_t) channel].rms / (double) in[(size_t) channel].rms;
        // The deviation is relative to the expected gain: with 0.5 expected, a measured 0.51 gives
        // 0.51 / 0.5 - 1 = 0.02, which passes a tolerance of 0.05 but not one of 0.01.
        auto deviation = std::abs (ratio / expected.outputGain - 1.0);
        withinTolerance = withinTolerance && deviation <= expected.outputGainTolerance;
        ratios.add ((channel == 0 ? "L " : "R ") + juce::String (ratio, 4) + " ("
                    + juce::String (juce::Decibels::gainToDecibels (ratio), 2) + " dB)");
    }

    report.expect (withinTolerance, "output level",
                   "out/in RMS " + ratios.joinIntoString (", ") + "; expected " + juce::String (expected.outputGain, 4)
                       + " within " + juce::String (expected.outputGainTolerance * 100.0, 1) + "%");

    plugin.releaseResources();
}

void PluginChecks::checkHostileInput()
{
    // Two seconds, compared over the second one with the same render of ordinary input.
    auto input = makeTestProgramme (sampleRate, 2.0);
    auto start = (int) sampleRate;

    // Each render prepares the plug-in anew and releases it afterwards, so the ordinary and the
    // hostile pass go through the same steps. The audio is copied, which leaves the shared input
    // unchanged.
    auto render = [&] (const juce::AudioBuffer<float>& audio)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> output (audio);
        renderInBlocks (plugin, output, blockSize);
        plugin.releaseResources();
        return output;
    };

    // Passes when the whole output is finite and each channel's RMS in the second second matches
    // the ordinary render. A wrong level in the first second is tolerated: the question is whether
    // the plug-in recovers.
    auto check = [&] (const juce::String& checkName, const juce::AudioBuffer<float>& output,
                      const juce::AudioBuffer<float>& ordinary)
    {
        auto numNonFinite = countNonFiniteSamples (output);
        auto out = measureLevels (output, start, output.getNumSamples() - start);
        auto expectedOut = measureLevels (ordinary, start, ordinary.getNumSamples() - start);
        juce::StringArray levels;
        bool same = numNonFinite == 0;

        for (size_t channel = 0; channel < out.size(); ++channel)
        {
            auto ratio = (double) out[channel].rms / (double) expectedOut[channel].rms;
            // The reference is the ordinary render, not the expected gain, so a ratio of 1 means
            // no lasting effect. Silence in both renders gives 0 / 0, a NaN, and fails.
            same = same && std::abs (ratio - 1.0) <= expected.outputGainTolerance;
            levels.add ((channel == 0 ? "L " : "R ") + formatDecibels (out[channel].rms) + " ("
                        + formatDecibels (expectedOut[channel].rms) + ")");
        }

        report.expect (same, checkName,
                       juce::String (numNonFinite) + " of "
                           + juce::String (output.getNumSamples() * output.getNumChannels())
                           + " samples non-finite; RMS over the second second " + levels.joinIntoString (", ")
                           + " dBFS (without it)");
    };

    if (expected.burstLength > 0)
    {
        juce::AudioBuffer<float> burst (input);

        // The burst starts at sample 2048, about 43 ms in, with the sign flipping on each sample.
        // It must end before sample 48000, or it would reach into the second that is measured.
        for (int channel = 0; channel < burst.getNumChannels(); ++channel)
            for (int i = 0; i < expected.burstLength; ++i)
                burst.setSample (channel, blockSize * 4 + i, i % 2 == 0 ? expected.burstValue : -expected.burstValue);

        check ("overflow burst", render (burst), render (input));
    }

    for (auto& nanCase : expected.nanParameters)
    {
        auto checkName = "NaN for " + nanCase.parameter + " after " + juce::String (nanCase.valueBefore, 2)
                         + (nanCase.switchedOn.isEmpty() ? juce::String() : ", " + nanCase.switchedOn + " on");
        auto* parameter = parameterOrFail (nanCase.parameter, checkName);
        auto* switchParameter =
            nanCase.switchedOn.isEmpty() ? nullptr : parameterOrFail (nanCase.switchedOn, checkName);

        if (parameter == nullptr || (switchParameter == nullptr && nanCase.switchedOn.isNotEmpty()))
            continue;

        auto original = parameter->getValue();
        auto originalSwitch = switchParameter != nullptr ? switchParameter->getValue() : 0.0f;

        // Set before both renders, so that the switch is on in the reference as well and cannot
        // cause a difference by itself.
        if (switchParameter != nullptr)
            switchParameter->setValueNotifyingHost (1.0f);

        parameter->setValueNotifyingHost (nanCase.valueBefore);
        // The reference is rendered with valueBefore in force and the NaN is sent straight after.
        // A plug-in that drops the NaN still holds valueBefore and should give the same level as
        // the reference.
        auto ordinary = render (input);
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        auto output = render (input);
        parameter->setValueNotifyingHost (original);

        if (switchParameter != nullptr)
            switchParameter->setValueNotifyingHost (originalSwitch);

        check (checkName, output, ordinary);
    }
}

void PluginChecks::checkPrograms()
{
    report.expect (plugin.getNumPrograms() == expected.programs.size(), "program count",
                   juce::String (plugin.getNumPrograms()) + ", expected " + juce::String (expected.programs.size()));

    juce::StringArray names;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));

    report.expect (names == expected.programs, "program names",
                   names.joinIntoString (", ")
                       + (names == expected.programs ? "" : "; expected " + expected.programs.joinIntoString (", ")));

    for (auto& programCase : expected.programTexts)
    {
        auto checkName = "program " + juce::String (programCase.program) + " sets " + programCase.parameter;
        auto* parameter = parameterOrFail (programCase.parameter, checkName);

        if (parameter == nullptr)
            continue;

        // Nothing puts the earlier program back, so each case starts from the one before, and
        // checkState takes the last program's values as its baseline.
        plugin.setCurrentProgram (programCase.program);
        resyncHostValues();
        auto text = parameter->getCurrentValueAsText();
        auto current = plugin.getCurrentProgram();

        report.expect (text == programCase.text && current == programCase.program, checkName,
                       quoted (text) + ", expected " + quoted (programCase.text) + "; current program "
                           + juce::String (current));
    }
}

void PluginChecks::resyncHostValues()
{
    // Without an open editor a JUCE plug-in on Linux treats its own background thread
    // as its message thread, so the values it sets while loading a program reach
    // JUCE's VST3 host only as output of process(), which that host hands to the
    // edit controller but not to its own parameter values. Reloading the plug-in's
    // state makes the host read every value back from the controller.
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

std::vector<float> PluginChecks::snapshotValues() const
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// Lists the parameters that moved since the given snapshot; callers take an empty string as no
// difference. The small threshold absorbs rounding on the way through a saved state: 0.5 against
// 0.5000005 passes, 0.5 against 0.501 is listed.
juce::String PluginChecks::describeDifferences (const std::vector<float>& before) const
{
    juce::StringArray changed;
    auto after = snapshotValues();

    for (size_t i = 0; i < juce::jmin (before.size(), after.size()); ++i)
        if (std::abs (after[i] - before[i]) > 1.0e-6f)
            changed.add (plugin.getParameters()[(int) i]->getName (1024) + " " + juce::String (before[i], 4) + " -> "
                         + juce::String (after[i], 4));

    return changed.joinIntoString ("; ");
}

// Save and restore, then two kinds of garbage, all compared with the values taken at the start. If
// an early step leaves something changed, the later ones can fail as well. Without the named
// parameter none of them runs.
void PluginChecks::checkState()
{
    auto* parameter = parameterOrFail (expected.stateParameter, "state round trip");

    if (parameter == nullptr)
        return;

    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    auto savedValues = snapshotValues();
    report.expect (saved.getSize() > 0, "state saved", juce::String ((int) saved.getSize()) + " bytes");

    auto savedText = parameter->getCurrentValueAsText();
    parameter->setValueNotifyingHost (expected.stateValue);
    auto changedText = parameter->getCurrentValueAsText();

    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
    auto differences = describeDifferences (savedValues);
    // The text has to change in between. Otherwise a stateValue that shows the same text as the
    // saved value would let a restore that does nothing pass.
    report.expect (changedText != savedText && differences.isEmpty(), "state round trip",
                   expected.stateParameter + " " + quoted (savedText) + " -> " + quoted (changedText) + " -> "
                       + quoted (parameter->getCurrentValueAsText())
                       + (differences.isEmpty() ? "" : "; differs after restore: " + differences));

    auto garbage = randomBytes (4096, 0x5eed);
    plugin.setStateInformation (garbage.getData(), (int) garbage.getSize());
    differences = describeDifferences (savedValues);
    report.expect (differences.isEmpty(), "state garbage block ignored",
                   differences.isEmpty() ? "4096 random bytes changed nothing" : "changed: " + differences);

    // JUCE's VST3 host keeps the plug-in's own state as base64 under "IComponent";
    // random bytes there reach the plug-in's setState unfiltered.
    juce::XmlElement wrapped ("VST3PluginState");
    wrapped.createNewChildElement ("IComponent")->addTextElement (randomBytes (4096, 0xbad).toBase64Encoding());
    juce::MemoryBlock wrappedBlock;
    // Packs the XML in the binary form that JUCE's getXmlFromBinary unpacks, so the host can parse
    // the wrapper and go on to decode the bytes inside.
    juce::AudioProcessor::copyXmlToBinary (wrapped, wrappedBlock);
    plugin.setStateInformation (wrappedBlock.getData(), (int) wrappedBlock.getSize());
    differences = describeDifferences (savedValues);
    report.expect (differences.isEmpty(), "state garbage component state ignored",
                   differences.isEmpty() ? "4096 random bytes as the plug-in's own state changed nothing"
                                         : "changed: " + differences);
}
