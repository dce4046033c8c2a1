#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the XML of a saved-state block as JUCE's AudioProcessor::getXmlFromBinary
// does ("VC2!", a 32-bit length, UTF-8 text), but never hands JUCE's XML parser
// text it would read past the end of: invalid UTF-8 is refused, and the text
// gets one space of trailing padding, which no XML document depends on.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);
