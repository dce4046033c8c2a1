#include "processor/PluginProcessor.h"
#include "processor/StateBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to setStateInformation. A block the processor must
// reject may change nothing at all; an accepted one must leave every value
// usable, so that audio stays finite.
namespace
{
bool isAccepted (const void* data, int size)
{
    const auto xml = readStateBlock (data, size);
    return xml != nullptr && xml->hasTagName ("Parameters");
}

juce::MemoryBlock stateOf (MIRVELAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void check (bool condition, const char* what)
{
    if (! condition)
    {
        fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: libFuzzer leaves through exit(), after JUCE's own
    // statics are gone, so a shutdown there would free them a second time.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    MIRVELAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto before = stateOf (processor);

    processor.setStateInformation (data, static_cast<int> (size));

    if (! isAccepted (data, static_cast<int> (size)))
    {
        check (stateOf (processor) == before, "a rejected block changed the state");
        return 0;
    }

    for (auto* parameter : processor.getParameters())
        check (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f,
               "a parameter left its range");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, std::sin (0.05f * static_cast<float> (i + 256 * block)) * 0.5f);

        processor.processBlock (buffer, midi);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            check (std::isfinite (buffer.getSample (c, i)), "audio went non-finite after a restore");

    return 0;
}
