#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

// The one place that knows where JUCE 7 and JUCE 8 differ in the APIs the
// plug-in, its tests and tools use.
namespace JuceCompat
{
// For the tests that state where the two versions behave differently.
constexpr bool isJuce8 = JUCE_MAJOR_VERSION >= 8;

// A plain font of the given height with JUCE's legacy metrics, so text measures
// and renders the same under both versions.
inline juce::Font plainFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions {}.withHeight (height).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, juce::Font::plain);
#endif
}

inline float stringWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

// Every plug-in format this build of JUCE can host (JUCE 8 moved this out of the manager).
inline void addDefaultFormats (juce::AudioPluginFormatManager& manager)
{
#if JUCE_MAJOR_VERSION >= 8
    juce::addDefaultFormatsToManager (manager);
#else
    manager.addDefaultFormats();
#endif
}

// A 32-bit float WAV writer. On success it owns the stream and `stream` is
// empty; on failure `stream` is left as it was.
inline std::unique_ptr<juce::AudioFormatWriter> createFloatWavWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                                      double sampleRate, int numChannels)
{
#if JUCE_MAJOR_VERSION >= 8
    using Options = juce::AudioFormatWriterOptions;
    return juce::WavAudioFormat().createWriterFor (stream,
                                                   Options {}
                                                       .withSampleRate (sampleRate)
                                                       .withNumChannels (numChannels)
                                                       .withBitsPerSample (32)
                                                       .withSampleFormat (Options::SampleFormat::floatingPoint));
#else
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer != nullptr)
        stream.release();

    return writer;
#endif
}
} // namespace JuceCompat
