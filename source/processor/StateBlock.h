#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Reads the XML of a saved-state block as JUCE's AudioProcessor::getXmlFromBinary
// does ("VC2!", a 32-bit length, UTF-8 text), but hands JUCE's XML parser only
// text it parses safely: valid UTF-8 that is plain well-formed XML (a
// declaration, comments, elements with quoted attributes, character data and
// the standard references), nested at most 64 deep. JUCE 7's parser reads past
// the end of some broken texts and loops forever on others. A binary
// ("base64:") attribute whose byte count its text cannot carry is dropped.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);

// A number the state reads (a parameter value, a stored Q): the whole text,
// white space around it aside, in the form JUCE writes doubles ("0.707000017",
// "-30.0", "1e-05"), with an optional sign. Nothing for any other text, for a
// value beyond double's range and for NaN or infinity. JUCE's own reader is
// left out: it reads the exponent into an int without a bound, so a long one
// overflows.
std::optional<double> readStateNumber (const juce::String& text);

// The well-formedness test above, on its own.
bool isPlainWellFormedXml (const char* text, int numBytes);
