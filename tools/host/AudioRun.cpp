/*
 * Renders a stereo signal offline through a loaded plug-in, prints the levels before and after,
 * and can write the result to a WAV file. The signal is either an audio file or a generated test
 * programme. The program is chosen first, then single parameters are set on top of it, and only
 * then is the plug-in prepared and run. runAudio() returns 0 on success, 1 if the output holds
 * samples that are not finite, and 2 if an input, an option or the output file cannot be used.
 */
#include "AudioRun.h"

#include "JuceCompat.h"
#include "OfflineRender.h"
#include "PluginLoader.h"
#include "TestProgramme.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// Rate and length apply to the generated programme only; a file keeps its own rate.
constexpr double programmeRate = 48000.0;
constexpr double programmeSeconds = 6.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

// Keeps the samples together with the rate they belong to, since the plug-in must be prepared for
// that rate and the output written with it.
struct SourceAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = programmeRate;
    juce::String description;
};

// Reads a file as stereo: mono is copied to both sides, extra channels are dropped.
std::optional<SourceAudio> readWav (const juce::File& file, double maxSeconds)
{
    // Registers JUCE's basic formats, so the file type is not limited to WAV.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        std::cerr << "cannot read audio from " << file.getFullPathName() << std::endl;
        return std::nullopt;
    }

    auto length = reader->lengthInSamples;

    // Zero or less reads the whole file. Otherwise the limit is cut to what the file has: 1.5 s at
    // 44100 Hz is 66150 samples, or fewer if the file ends sooner.
    if (maxSeconds > 0.0)
        length = juce::jmin (length, (juce::int64) (maxSeconds * reader->sampleRate));

    SourceAudio source;
    source.sampleRate = reader->sampleRate;
    source.buffer.setSize (numChannels, (int) length);
    // The last two arguments ask for the file's left and right channels. A mono file is asked for
    // the left one only, and the copy below gives the second side the same samples.
    reader->read (&source.buffer, 0, (int) length, 0, true, reader->numChannels > 1);

    if (reader->numChannels == 1)
        source.buffer.copyFrom (1, 0, source.buffer, 0, 0, (int) length);

    source.description = file.getFileName() + " (" + juce::String (reader->numChannels) + " channel"
                         + (reader->numChannels == 1 ? "" : "s") + ")";
    return source;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // JUCE opens an existing file for appending, so an old one has to go first or the new audio
    // would land behind it.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    // 32-bit float keeps anything the plug-in pushes above full scale.
    auto writer = JuceCompat::createFloatWavWriter (stream, sampleRate, audio.getNumChannels());

    if (writer == nullptr)
        return false;

    // Leaving the function destroys the writer, which completes the WAV header with the final
    // length.
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Expects at most two channels, as there are two names, and an output with no fewer channels than
// the input. runAudio() meets the second by copying the input to make the output.
void printLevels (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    auto in = measureLevels (input, 0, input.getNumSamples());
    auto out = measureLevels (output, 0, output.getNumSamples());
    const char* names[] = { "L", "R" };

    std::cout << "channel  in RMS  in peak  out RMS  out peak  (dBFS)" << std::endl;

    for (size_t channel = 0; channel < in.size(); ++channel)
        std::cout << juce::String (names[channel]).paddedRight (' ', 7)
                  << formatDecibels (in[channel].rms).paddedLeft (' ', 8)
                  << formatDecibels (in[channel].peak).paddedLeft (' ', 9)
                  << formatDecibels (out[channel].rms).paddedLeft (' ', 9)
                  << formatDecibels (out[channel].peak).paddedLeft (' ', 10) << std::endl;
}
} // namespace

int runAudio (juce::AudioPluginInstance& plugin, const AudioRunOptions& options)
{
    std::optional<SourceAudio> source;

    // A default File means no input was given.
    if (options.input != juce::File())
        source = readWav (options.input, options.seconds);
    else
    {
        auto seconds = options.seconds > 0.0 ? options.seconds : programmeSeconds;
        source = SourceAudio { makeTestProgramme (programmeRate, seconds), programmeRate,
                               "test programme, " + juce::String (seconds, 2) + " s" };
    }

    // Only a file that could not be read leaves this empty, and readWav() has already said so.
    if (! source)
        return 2;

    // A negative number keeps whichever program the plug-in has selected.
    if (options.program >= 0)
    {
        // With 4 programs, 0 to 3 are accepted.
        if (options.program >= plugin.getNumPrograms())
        {
            std::cerr << "program " << options.program << " out of range (0.." << plugin.getNumPrograms() - 1 << ")"
                      << std::endl;
            return 2;
        }

        plugin.setCurrentProgram (options.program);
    }

    // Applied after the program, which could otherwise overwrite them. They take effect in the
    // order given, so the last of two settings for one name wins.
    for (const auto& setting : options.settings)
    {
        auto* parameter = findParameter (plugin, setting.name);

        if (parameter == nullptr)
        {
            std::cerr << "no parameter named \"" << setting.name << "\"" << std::endl;
            return 2;
        }

        // Takes a normalised value from 0 to 1; the line printed next shows what the plug-in makes
        // of it.
        parameter->setValueNotifyingHost (setting.value);
        std::cout << "set " << setting.name << " to " << parameter->getCurrentValueAsText() << std::endl;
    }

    plugin.prepareToPlay (source->sampleRate, blockSize);

    // A copy, so the untouched input is still there to be measured against the output.
    juce::AudioBuffer<float> output (source->buffer);
    renderInBlocks (plugin, output, blockSize);
    plugin.releaseResources();

    // Asked of the plug-in, as the option may be negative and then names no program.
    auto programIndex = plugin.getCurrentProgram();
    std::cout << plugin.getName() << " processing " << source->description << " at " << source->sampleRate << " Hz, "
              << blockSize << "-sample blocks, program " << programIndex << " \""
              << plugin.getProgramName (programIndex) << "\"" << std::endl;
    std::cout << "latency " << plugin.getLatencySamples() << " samples, tail " << plugin.getTailLengthSeconds() << " s"
              << std::endl;
    printLevels (source->buffer, output);

    // Checked after the levels are printed, so they can help to find the cause, and before
    // writing, so no file is made from such output.
    if (! allSamplesFinite (output))
    {
        std::cerr << "the output holds NaN or infinite samples" << std::endl;
        return 1;
    }

    if (options.output != juce::File())
    {
        if (! writeWav (options.output, output, source->sampleRate))
        {
            std::cerr << "cannot write " << options.output.getFullPathName() << std::endl;
            return 2;
        }

        std::cout << "wrote " << options.output.getFullPathName() << std::endl;
    }

    return 0;
}
