#include "processor/StateBlock.h"

namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!"
}

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto numBytes = juce::jmin (sizeInBytes - 8, length);

    // JUCE 7's parser steps over a truncated multi-byte character, and over the
    // end of an unfinished character reference, straight past the terminator.
    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes) + " ");
}
