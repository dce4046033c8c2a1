/*
 * Turns the bytes of a saved-state block into an XML tree, and number texts into doubles.
 * readStateBlock checks the header, then the UTF-8, then lets PlainXmlScanner walk the text once;
 * only a text that passes reaches JUCE's parser, and the resulting tree then loses base64
 * attributes that declare an impossible size. The scanner shares one cursor among its methods: it
 * only moves forward, and the first false ends the whole scan, so no method rewinds on failure.
 * readStateNumber stands apart and keeps no state.
 */
#include "processor/StateBlock.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Compared with a little-endian read, so the lowest byte, 0x56 or 'V', comes first in memory.
constexpr juce::uint32 magic = 0x21324356; // "VC2!"
// The root is level 1, so a 65th level is refused. The cap bounds the recursion of scanElement and
// scanContent, and with it that of dropUnsafeBinaryAttributes over the parsed tree.
constexpr int maxDepth = 64;

// A strict scanner for the XML subset that saved states are made of.
class PlainXmlScanner
{
public:
    // Needs a non-null text and a positive count, which isPlainWellFormedXml checks first.
    PlainXmlScanner (const char* text, int numBytes)
        : pos (text),
          end (text + numBytes)
    {
        // JUCE's strings end at the first zero byte, and so does the text it parses.
        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, static_cast<size_t> (numBytes))))
            end = zero;
    }

    bool scanDocument()
    {
        skipSpace();

        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;

        // A doctype is not skipped: scanElement finds '!' where a name must start and fails.
        if (! skipMisc() || ! scanElement (1))
            return false;

        // A second root or stray text leaves the cursor short of the end and fails the document.
        return skipMisc() && pos == end;
    }

private:
    bool atEnd() const noexcept { return pos >= end; }

    bool startsWith (const char* s) const noexcept
    {
        const auto n = static_cast<std::ptrdiff_t> (std::strlen (s));
        // The remaining length is tested first, so memcmp stays within the text.
        return end - pos >= n && std::memcmp (pos, s, static_cast<size_t> (n)) == 0;
    }

    // Leaves the cursor just after the first match, or at the end if there is none.
    bool skipPast (const char* s) noexcept
    {
        for (; ! atEnd(); ++pos)
        {
            if (startsWith (s))
            {
                pos += std::strlen (s);
                return true;
            }
        }

        return false;
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Letters are ASCII only, so a multi-byte UTF-8 character fails in a name, though it passes in
    // values and character data.
    static bool isNameStart (char c) noexcept { return juce::CharacterFunctions::isLetter (c) || c == '_' || c == ':'; }
    static bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || juce::CharacterFunctions::isDigit (c) || c == '-' || c == '.';
    }

    void skipSpace() noexcept
    {
        while (! atEnd() && isSpace (*pos))
            ++pos;
    }

    // White space and comments.
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();

            if (! startsWith ("<!--"))
                return true;

            pos += 4;

            if (! skipPast ("-->"))
                return false;
        }
    }

    bool scanName (std::string* name = nullptr)
    {
        if (atEnd() || ! isNameStart (*pos))
            return false;

        const auto* start = pos;

        while (! atEnd() && isNameChar (*pos))
            ++pos;

        if (name != nullptr)
            name->assign (start, pos);

        return true;
    }

    // Expects the cursor on '&' and leaves it after the ';'. A bare ampersand or an unknown entity
    // fails.
    bool scanReference() noexcept
    {
        ++pos; // '&'

        for (const char* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                pos += std::strlen (entity);
                return true;
            }
        }

        if (! startsWith ("#"))
            return false;

        ++pos;
        const bool hex = ! atEnd() && (*pos == 'x' || *pos == 'X');
        pos += hex ? 1 : 0;

        int digits = 0;

        while (! atEnd()
               && (hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*pos)) >= 0
                       : juce::CharacterFunctions::isDigit (*pos)))
        {
            ++pos;
            ++digits;
        }

        // Limits the number of digits, not the value: "&#x41;" has two hex digits and passes,
        // "&#;" has none and fails.
        if (digits == 0 || digits > (hex ? 8 : 12) || atEnd() || *pos != ';')
            return false;

        ++pos;
        return true;
    }

    bool scanAttributeValue()
    {
        if (atEnd() || (*pos != '"' && *pos != '\''))
            return false;

        const char quote = *pos++;

        while (! atEnd() && *pos != quote)
        {
            if (*pos == '<')
                return false;

            if (*pos == '&')
            {
                if (! scanReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        if (atEnd())
            return false;

        ++pos;
        return true;
    }

    // Expects the cursor on the opening '<' and leaves it after the element's end, children
    // included.
    bool scanElement (int depth)
    {
        if (depth > maxDepth || atEnd() || *pos != '<')
            return false;

        ++pos;
        std::string tag;

        if (! scanName (&tag))
            return false;

        for (;;)
        {
            const auto* beforeSpace = pos;
            skipSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }

            if (startsWith (">"))
            {
                ++pos;
                break;
            }

            // An attribute needs white space before it: in b="1"c="2" the cursor has not moved
            // since the closing quote, so the element fails.
            if (pos == beforeSpace || ! scanName())
                return false;

            skipSpace();

            if (atEnd() || *pos != '=')
                return false;

            ++pos;
            skipSpace();

            if (! scanAttributeValue())
                return false;
        }

        return scanContent (tag, depth);
    }

    // Starts after the opening tag and consumes the closing one, whose name must match exactly.
    // CDATA and processing instructions fail in scanElement, since '!' and '?' start no name.
    bool scanContent (const std::string& tag, int depth)
    {
        while (! atEnd())
        {
            if (startsWith ("</"))
            {
                pos += 2;
                std::string closing;

                if (! scanName (&closing) || closing != tag)
                    return false;

                skipSpace();

                if (atEnd() || *pos != '>')
                    return false;

                ++pos;
                return true;
            }

            if (startsWith ("<!--"))
            {
                pos += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (*pos == '<')
            {
                if (! scanElement (depth + 1))
                    return false;
            }
            else if (*pos == '&')
            {
                if (! scanReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        // The text ran out before the closing tag.
        return false;
    }

    // Both point into the caller's buffer, which must outlive the scanner; pos is read only after
    // a check against end.
    const char* pos;
    const char* end;
};

// JUCE's value tree decodes an attribute named "base64:..." whose text has a dot
// as binary data, and first allocates the byte count before the dot, read as an
// int: "-1.AA" asks for the whole address space. A count beyond what the text
// can carry is not JUCE's encoding; such an attribute is dropped.
bool isSafeBinaryText (const juce::String& text)
{
    if (! text.containsChar ('.'))
        return true; // kept as text

    const auto count = text.upToFirstOccurrenceOf (".", false, false);
    const auto numChars = text.length() - count.length() - 1;

    // Nine digits at most keep the count below 2^31, so it fits an int.
    if (count.isEmpty() || count.length() > 9 || ! count.containsOnly ("0123456789"))
        return false;

    // Each character carries six bits. "3.AAAA" has 4 characters, so the limit is 4 * 6 / 8 + 1 =
    // 4 and 3 passes; "9.AAAA" is dropped.
    return count.getLargeIntValue() <= static_cast<juce::int64> (numChars) * 6 / 8 + 1;
}

void dropUnsafeBinaryAttributes (juce::XmlElement& element)
{
    // Runs backwards because a removal shifts the attributes behind it.
    for (int i = element.getNumAttributes(); --i >= 0;)
        if (element.getAttributeName (i).startsWith ("base64:") && ! isSafeBinaryText (element.getAttributeValue (i)))
            element.removeAttribute (element.getAttributeName (i));

    for (auto* child : element.getChildIterator())
        dropUnsafeBinaryAttributes (*child);
}
} // namespace

bool isPlainWellFormedXml (const char* text, int numBytes)
{
    return text != nullptr && numBytes > 0 && PlainXmlScanner (text, numBytes).scanDocument();
}

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    // The header takes 8 bytes, so at least one byte of text must follow.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    // A stored length of 2^31 or more turns negative in the cast and is refused here too.
    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // A length beyond the block is cut to the bytes present; what remains must still be a complete
    // document.
    const auto numBytes = juce::jmin (sizeInBytes - 8, length);

    if (! juce::CharPointer_UTF8::isValidString (text, numBytes) || ! isPlainWellFormedXml (text, numBytes))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, numBytes));

    if (xml != nullptr)
        dropUnsafeBinaryAttributes (*xml);

    return xml;
}

std::optional<double> readStateNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();

    // JUCE writes no plus sign but reads one; from_chars does not.
    const bool plus = first != last && *first == '+';
    first += plus ? 1 : 0;

    // from_chars would also take "inf" and "nan", hence the test of the first character. After a
    // plus, a minus is refused, so "+-5" is no number.
    if (first == last || ! (juce::CharacterFunctions::isDigit (*first) || *first == '.' || (*first == '-' && ! plus)))
        return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);

    // "1e999" gives a range error, "1.5x" stops before the end, and "-inf" passes the
    // first-character test but is not finite.
    if (error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
