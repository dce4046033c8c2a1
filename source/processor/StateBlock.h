#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the XML of a saved-state block as JUCE's AudioProcessor::getXmlFromBinary
// does ("VC2!", a 32-bit length, UTF-8 text), but hands JUCE's XML parser only
// text it parses safely: valid UTF-8 that is plain well-formed XML (a
// declaration, comments, elements with quoted attributes, character data and
// the standard references), nested at most 64 deep. JUCE 7's parser reads past
// the end of some broken texts and loops forever on others. A tree with a
// number whose exponent has more than nine digits is refused too, since JUCE's
// number reader overflows on it.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);

// The well-formedness test above, on its own.
bool isPlainWellFormedXml (const char* text, int numBytes);
