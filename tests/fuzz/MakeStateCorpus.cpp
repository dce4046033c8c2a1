/*
 * Builds seed files by driving one processor through a series of settings and storing its
 * serialised state after each. The processor is reused, so each state builds on the one before,
 * and the order of the steps decides what the later files hold.
 */
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

// Writes real saved-state blocks (a fresh instance, every program, shelves
// switched on, attributes of another writer kept) as the fuzzer's seeds.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }

    // Declared before the processor, so JUCE is still up when the processor is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const auto write = [&] (MIRVELAudioProcessor& processor, const juce::String& name)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
    };

    MIRVELAudioProcessor processor;
    write (processor, "fresh.state");

    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram (program);
        write (processor, "program-" + juce::String (program) + ".state");
    }

    processor.band1IsShelf.store (true);
    processor.band6IsShelf.store (true);
    // Slots 0 and 7 hold cut slopes as codes: 10.0 is step 6, 72 dB/oct, and 4.06 is step 3, 36
    // dB/oct.
    processor.bandQ[0].store (10.0f);
    processor.bandQ[7].store (4.06f);
    write (processor, "shelves-and-slopes.state");

    // Attributes another writer may add: a note kept as text, binary data.
    const auto foreign = juce::String ("<Parameters hostNote=\"1.5e3\" base64:blob=\"")
                         + juce::MemoryBlock ("abc", 3).toBase64Encoding() + "\"/>";
    processor.setStateInformation (nullptr, 0);
    {
        juce::MemoryBlock block;
        // The three bytes encode to a count of 3, a dot and 4 characters; isSafeBinaryText allows
        // up to 4 bytes there, so the attribute survives the reader.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (foreign), block);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
    write (processor, "foreign-attributes.state");
    return 0;
}
