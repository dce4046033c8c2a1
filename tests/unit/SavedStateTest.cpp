/*
 * Checks how the processor's state is written, read back and refused, treating it as the byte
 * block a host would store: four magic bytes, a little-endian text length, one line of XML and a
 * closing zero. Some tests save the fixture's processor and restore the block, others build a
 * block from handwritten XML or raw bytes to reach cases the processor would not write itself.
 * Results are compared either value by value or as one text snapshot taken before and after, so an
 * unwanted change in any saved value shows up. Between them the tests fix what happens to missing,
 * unknown, out-of-range and unreadable values.
 */
#include "support/ProcessorFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The helpers go both ways between XML text and state blocks, and take or disturb a snapshot of
// the processor. A test that expects "nothing changed" needs the disturbance first, or a reset to
// defaults would look the same as no change.
class SavedStateTest : public ProcessorFixture
{
protected:
    // The text is parsed and then written out again by JUCE, so the processor sees JUCE's own
    // serialisation and not these exact bytes. Text that does not parse cannot be turned into a
    // block here; tests that need such text put the bytes together themselves.
    static juce::MemoryBlock blockFromXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        const auto xml = juce::parseXML (xmlText);
        // The fatal ASSERT form only works in functions returning void, so this one has to use
        // EXPECT.
        EXPECT_NE (xml, nullptr);
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    // Needs a block of at least 8 bytes with a truthful header. The length at offset 4 counts the
    // text alone, so the closing zero stays out of the returned string.
    static juce::String xmlOf (const juce::MemoryBlock& block)
    {
        const auto length =
            static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4));
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, length);
    }

    // Every value a saved state carries, as one comparable text.
    juce::String everything()
    {
        // Separators keep neighbouring numbers from running together, as 1 and 25 would with 12
        // and 5. The two switches need none between them because each is a single digit. The
        // focused band and the program number are left out, since restoring is not meant to touch
        // them.
        juce::String s;
        // getValue() gives the normalised 0 to 1 value as it stands, so a switch left at 0.3
        // differs from one at 0 even though both read as off.
        for (auto* parameter : processor.getParameters())
            s << parameter->getValue() << ";";
        for (const auto& q : processor.bandQ)
            s << q.load() << ";";
        s << (int) processor.band1IsShelf.load() << (int) processor.band6IsShelf.load() << ";"
          << processor.band1RememberedQ.load() << ";" << processor.band6RememberedQ.load();
        return s;
    }

    // The seed is fixed, so each run tests the same values and a failure can be repeated.
    void setEverythingAwayFromDefaults()
    {
        juce::Random random (42);
        // Switches get exactly 1 and not a random value, because restoring settles them to 0 or 1
        // and a value in between would not survive an exact comparison.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->isBoolean() ? 1.0f : random.nextFloat());
        // Gives each band its own Q, so swapped bands are noticed: band 0 gets 0.1, band 1 gets
        // 1.47 and band 7 gets 9.69. All lie between 0.03 and 20, the limits applied on restoring;
        // a Q outside them would come back changed.
        for (size_t i = 0; i < processor.bandQ.size(); ++i)
            processor.bandQ[i].store (0.1f + 1.37f * static_cast<float> (i));
        processor.band1IsShelf.store (true);
        processor.band6IsShelf.store (true);
        // The two remembered Qs differ from each other and from the default of 0.707, so neither a
        // mix-up nor a fallback can pass unseen.
        processor.band1RememberedQ.store (2.25f);
        processor.band6RememberedQ.store (0.3333f);
    }
};
} // namespace

// Pins the format byte by byte, because sessions saved by hosts depend on it: a change that fails
// here also changes what those sessions are read against.
TEST_F (SavedStateTest, FreshInstanceWritesJuceBinaryXmlWithTheExtraAttributes)
{
    const auto block = saveState();
    const auto* bytes = static_cast<const char*> (block.getData());

    // Eight header bytes and the closing zero make 9, so anything larger holds some text. The
    // check is fatal because the reads below rely on it.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The stored length leaves out both the header and the closing zero, hence 8 + length + 1 for
    // the whole block.
    const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    EXPECT_EQ (block.getSize(), 8 + length + 1);
    EXPECT_EQ (bytes[8 + length], 0);

    const auto text = xmlOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");

    // The order counts, as the loop below compares by index. Two switches, eight Qs and two
    // remembered Qs make the 12 attributes.
    const char* expectedAttributes[] { "band1IsShelf", "band6IsShelf", "bandQ0",           "bandQ1",
                                       "bandQ2",       "bandQ3",       "bandQ4",           "bandQ5",
                                       "bandQ6",       "bandQ7",       "band1RememberedQ", "band6RememberedQ" };
    // Fatal, so that the loops below do not index past the attributes that exist.
    ASSERT_EQ (xml->getNumAttributes(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedAttributes[i]);

    EXPECT_EQ (xml->getStringAttribute ("band1IsShelf"), "0");
    EXPECT_EQ (xml->getStringAttribute ("band6IsShelf"), "0");
    // Starts at 2 to skip the switches. The long text is the float 0.707f widened to double and
    // written in full; writing it shorter would alter the saved text even where the value reads
    // back the same.
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ (xml->getAttributeValue (i), "0.7070000171661377") << expectedAttributes[i];

    EXPECT_EQ (xml->getNumChildElements(), 24);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "PARAM");
}

// Restores along two routes: into a new instance, which must then write the same XML, and back
// into the processor that saved it.
TEST_F (SavedStateTest, RoundTripRestoresEveryValueExactly)
{
    setEverythingAwayFromDefaults();
    const auto saved = everything();
    const auto block = saveState();

    // A second instance shares no values with the first, so whatever it writes afterwards came
    // from the block or from its own defaults.
    MIRVELAudioProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (xmlOf (again), xmlOf (block));

    // Something has to change before the block is restored, otherwise the comparison below would
    // hold even if restoring did nothing.
    processor.setCurrentProgram (0);
    restoreState (block);
    EXPECT_EQ (everything(), saved);
}

// A host may set a switch to any value from 0 to 1; 0.3 reads as off, 0.7 as on.
// Restoring must still leave exactly the saved 0 or 1 for hosts to read back.
TEST_F (SavedStateTest, RestoringSettlesSwitchesAHostLeftBetweenOffAndOn)
{
    // In both pairs the host's value reads the same as the saved one: 0.3 is off like 0, and 0.7
    // is on like 1. A restore that only compared on with off would see no difference and leave 0.3
    // or 0.7 behind.
    for (const auto& [savedValue, hostValue] : { std::pair { 0.0f, 0.3f }, std::pair { 1.0f, 0.7f } })
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->isBoolean())
                parameter->setValueNotifyingHost (savedValue);

        // Taken after the switches are set, so the snapshot holds exact 0s or 1s for them.
        const auto saved = everything();
        const auto block = saveState();

        for (auto* parameter : processor.getParameters())
            if (parameter->isBoolean())
                parameter->setValueNotifyingHost (hostValue);

        restoreState (block);
        EXPECT_EQ (everything(), saved) << "switches saved at " << savedValue << ", set to " << hostValue;
    }
}

// Each block is spoilt in one way only, so a failure names the check that let it through.
TEST_F (SavedStateTest, RejectedBlocksChangeNothing)
{
    // With values away from their defaults, a rejection that resets the processor counts as a
    // change too.
    setEverythingAwayFromDefaults();
    const auto before = everything();

    const auto valid = saveState();

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    auto zeroLength = valid;
    // Bytes 4 to 7 hold the text length; the magic and the text stay valid.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    auto negativeLength = valid;
    // Four 0xff bytes are -1 as a signed 32-bit number, and over four thousand million as an
    // unsigned one.
    std::memset (static_cast<char*> (negativeLength.getData()) + 4, 0xff, 4);

    // Only the header is left, and it still states the full text length.
    juce::MemoryBlock tooShort (valid.getData(), 8);

    juce::MemoryBlock unparsable;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Parameters"), unparsable);
    // Overwrite the XML with text that does not parse, keeping the header.
    {
        const char garbage[] = "<?xml version=\"1.0\"?><Parameters <<<";
        // sizeof counts the closing zero, the stated length does not: the text has 36 characters,
        // so the block takes 8 + 37 = 45 bytes and the header says 36. Resizing keeps the first 8
        // bytes, and with them the magic.
        unparsable.setSize (8 + sizeof (garbage));
        const auto n = static_cast<juce::uint32> (sizeof (garbage) - 1);
        std::memcpy (static_cast<char*> (unparsable.getData()) + 4, &n, 4);
        std::memcpy (static_cast<char*> (unparsable.getData()) + 8, garbage, sizeof (garbage));
    }

    // This one parses and carries values that would show if they were applied: the shelf switch is
    // on at this point, and the block says off.
    const auto otherRoot = blockFromXml ("<Other band1IsShelf=\"0\"><PARAM id=\"band1_gain\" value=\"5\"/></Other>");

    const std::pair<const char*, juce::MemoryBlock> blocks[] {
        { "too short", tooShort },     { "wrong magic", wrongMagic },
        { "zero length", zeroLength }, { "negative length", negativeLength },
        { "unparsable", unparsable },  { "other root tag", otherRoot },
    };

    for (const auto& [name, block] : blocks)
    {
        restoreState (block);
        EXPECT_EQ (everything(), before) << name;
    }

    // Called directly, as a null pointer with no bytes cannot be expressed as a block with
    // contents.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (everything(), before);
}

// The three texts end, or seem to go on, in the middle of something the parser is still reading.
// Without a check beforehand it would look for the rest beyond the stated length.
TEST_F (SavedStateTest, TextThatWouldMakeTheParserReadPastItsEndIsRejected)
{
    setEverythingAwayFromDefaults();
    const auto before = everything();

    // Unlike JUCE's own writer this adds no closing zero, so the block ends with the last byte of
    // the text and nothing behind it stops a reader.
    const auto blockOfText = [] (const std::string& text)
    {
        juce::MemoryBlock block ("VC2!", 4);
        const auto length = static_cast<juce::uint32> (text.size());
        block.append (&length, 4);
        block.append (text.data(), text.size());
        return block;
    };

    // In UTF-8 the byte 0xe8 opens a three-byte character, but here the text ends right after it.
    const std::string truncatedCharacter = "<?xml version=\"1.0\"?><Parameters band1IsShelf=\"1\" tone=\"\xe8";
    // Here 0xe8 is followed by bytes that cannot continue a character, and they stand where the
    // closing quote and the tag's end should be.
    const std::string brokenCharacter =
        "<Parameters band1IsShelf=\"1\"><PARAM id=\"tone\" value=\"0.5\xe8\xd0\xc1\xc3/Parameters>";
    // Ends inside a hexadecimal character reference, before any digit or semicolon.
    const std::string unfinishedReference = "<Parameters band1IsShelf=\"1\" note=\"&#x";

    // Accepting any of these would show: none of them names band6IsShelf, which is on now and
    // reads off when missing.
    for (const auto& text : { truncatedCharacter, brokenCharacter, unfinishedReference })
    {
        restoreState (blockOfText (text));
        EXPECT_EQ (everything(), before) << text;
    }
}

// Checks an attribute and a child element, so the lower-case root must lead to the whole state
// being applied and not just a part.
TEST_F (SavedStateTest, RootTagIsComparedWithoutRegardToCase)
{
    restoreState (
        blockFromXml ("<parameters band1IsShelf=\"1\"><PARAM id=\"band3_gain\" value=\"-4.5\"/></parameters>"));
    EXPECT_TRUE (processor.band1IsShelf.load());
    EXPECT_FLOAT_EQ (value ("band3_gain"), -4.5f);
}

TEST_F (SavedStateTest, ShelfSwitchesAcceptTheUsualTruthTexts)
{
    const struct
    {
        const char* text;
        bool on;
    } cases[] { { "true", true },   { "yes", true }, { "1", true },  { "  Y", true }, { "T", true },
                { "false", false }, { "no", false }, { "0", false }, { "", false } };

    for (const auto& c : cases)
    {
        // Starting from the opposite value means each case has to write the switch; a text that
        // was ignored would fail.
        processor.band1IsShelf.store (! c.on);
        processor.band6IsShelf.store (true);
        restoreState (blockFromXml (juce::String ("<Parameters band1IsShelf=\"") + c.text + "\"/>"));
        EXPECT_EQ (processor.band1IsShelf.load(), c.on) << '"' << c.text << '"';
        EXPECT_FALSE (processor.band6IsShelf.load()) << "a missing switch reads off";
    }
}

// Three kinds behave differently when absent: a band's Q keeps its value, a remembered Q falls
// back to 0.707, and a parameter keeps its value. The block leaves out bandQ3, band6RememberedQ
// and band2_gain to show one of each.
TEST_F (SavedStateTest, MissingNumbersKeepOrDefaultAsTheirKindSays)
{
    // 9 appears nowhere in the block, so finding it afterwards means the Q was kept and not read.
    for (size_t i = 0; i < processor.bandQ.size(); ++i)
        processor.bandQ[i].store (9.0f);
    processor.band6RememberedQ.store (4.0f);
    set ("band2_gain", 6.0f);

    restoreState (blockFromXml ("<Parameters bandQ0=\"1.0\" bandQ1=\"1.5\" bandQ2=\"2.0\" bandQ4=\"4.0\""
                                " bandQ5=\"5.0\" bandQ6=\"6.0\" bandQ7=\"7.0\" band1RememberedQ=\"3.0\">"
                                "<PARAM id=\"band1_gain\" value=\"-2.0\"/></Parameters>"));

    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 9.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[2].load(), 2.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[7].load(), 7.0f);
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 3.0f);
    EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), 0.707f);
    EXPECT_FLOAT_EQ (value ("band1_gain"), -2.0f);
    EXPECT_FLOAT_EQ (value ("band2_gain"), 6.0f) << "a parameter the block does not name keeps its value";
}

// Attributes the processor does not know are kept, and the order of the restored block is kept
// with them. The known ones stay between hostNote and zeta where they stood, and are not moved to
// the front.
TEST_F (SavedStateTest, UnknownRootAttributesTravelOnInTheirPlaces)
{
    restoreState (blockFromXml ("<Parameters hostNote=\"keep me\" bandQ3=\"2.5\" band1IsShelf=\"1\" zeta=\"z\"/>"));

    const auto xml = juce::parseXML (xmlOf (saveState()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAttributeName (0), "hostNote");
    EXPECT_EQ (xml->getStringAttribute ("hostNote"), "keep me");
    EXPECT_EQ (xml->getAttributeName (1), "bandQ3");
    EXPECT_EQ (xml->getAttributeName (2), "band1IsShelf");
    EXPECT_EQ (xml->getAttributeName (3), "zeta");
    EXPECT_EQ (xml->getStringAttribute ("bandQ3"), "2.5");
}

// One bad number does not reject the block, as the 3 dB for band 5 still arrives. A bad number
// counts as missing: the band's Q and the frequency keep their values, the remembered Q takes its
// default.
TEST_F (SavedStateTest, NonFiniteNumbersInABlockAreIgnored)
{
    set ("band4_freq", 1234.0f);
    processor.bandQ[2].store (1.75f);

    restoreState (blockFromXml ("<Parameters bandQ2=\"nan\" band1RememberedQ=\"inf\">"
                                "<PARAM id=\"band4_freq\" value=\"nan\"/><PARAM id=\"band5_gain\" value=\"3.0\"/>"
                                "</Parameters>"));

    EXPECT_FLOAT_EQ (value ("band4_freq"), 1234.0f);
    EXPECT_FLOAT_EQ (value ("band5_gain"), 3.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[2].load(), 1.75f);
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 0.707f);
}

TEST_F (SavedStateTest, NumbersAreReadWhateverTheirExponentsAndOtherAttributesAreKept)
{
    processor.bandQ[2].store (1.75f);
    processor.bandQ[5].store (2.5f);
    set ("tone", 0.3f);
    set ("band1_gain", 4.0f);
    set ("band4_gain", -2.0f);

    // An exponent too long for JUCE's number reader: numbers beyond double's range
    // are ignored (also when written with a character reference), shorter ones and
    // leading zeros are read, and text that is no number at all is ignored.
    restoreState (blockFromXml ("<Parameters hostNote=\"1e70001716619\" bandQ2=\"1e70001716619\""
                                " bandQ3=\"2.5E-00000000000000001\" bandQ4=\"+1.25e0000000000000\" bandQ5=\"abc\">"
                                "<PARAM id=\"tone\" value=\"0.5&#101;99999999999\"/>"
                                "<PARAM id=\"band1_gain\" value=\"1e400\"/>"
                                "<PARAM id=\"band2_gain\" value=\" -4.5e0 \"/>"
                                "<PARAM id=\"band3_gain\" value=\"1e300\"/>"
                                "<PARAM id=\"band4_gain\" value=\"6 dB\"/>"
                                "<PARAM id=\"unknown\" value=\"1e99999999999\"/></Parameters>"));

    EXPECT_FLOAT_EQ (processor.bandQ[2].load(), 1.75f);
    // 2.5E-00000000000000001 is 2.5 times ten to the minus one, so the zeros in the exponent
    // change nothing.
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 0.25f);
    EXPECT_FLOAT_EQ (processor.bandQ[4].load(), 1.25f);
    EXPECT_FLOAT_EQ (processor.bandQ[5].load(), 2.5f);
    // The reference &#101; stands for the letter e, so the text is a number with a huge exponent
    // and the old value stays.
    EXPECT_FLOAT_EQ (value ("tone"), 0.3f);
    EXPECT_FLOAT_EQ (value ("band1_gain"), 4.0f);
    EXPECT_FLOAT_EQ (value ("band2_gain"), -4.5f);
    // 1e300 fits a double but not a float, so it has to be limited to 30 before it is narrowed.
    EXPECT_FLOAT_EQ (value ("band3_gain"), 30.0f) << "limited to the range, in double";
    EXPECT_FLOAT_EQ (value ("band4_gain"), -2.0f);

    const auto saved = juce::parseXML (xmlOf (saveState()));
    ASSERT_NE (saved, nullptr);
    // Only numbers the processor reads are judged. Text of the same shape in a foreign attribute
    // or an unknown PARAM goes back out unchanged.
    EXPECT_EQ (saved->getStringAttribute ("hostNote"), "1e70001716619");
    ASSERT_NE (saved->getChildByAttribute ("id", "unknown"), nullptr);
    EXPECT_EQ (saved->getChildByAttribute ("id", "unknown")->getStringAttribute ("value"), "1e99999999999");
}

// JUCE's value tree decodes "base64:" attributes and first allocates the byte
// count their text states: "-1" is the whole address space.
TEST_F (SavedStateTest, BinaryAttributesWithImpossibleByteCountsAreDropped)
{
    juce::MemoryBlock bytes ("abc", 3);
    const auto encoded = bytes.toBase64Encoding();

    // A count of -1, one too large for 32 bits, and two thousand million bytes backed by a single
    // character of data. Each goes without taking the readable values beside it along.
    restoreState (blockFromXml ("<Parameters base64:huge=\"-1.AAAA\" base64:wrapped=\"99999999999.AA\" bandQ3=\"2.5\">"
                                "<PARAM id=\"tone\" value=\"0.25\" base64:note=\"2000000000.A\"/>"
                                "</Parameters>"));
    EXPECT_FLOAT_EQ (processor.bandQ[3].load(), 2.5f);
    EXPECT_FLOAT_EQ (value ("tone"), 0.25f);

    restoreState (blockFromXml ("<Parameters base64:blob=\"" + encoded + "\" base64:note=\"no dot, so text\"/>"));
    const auto saved = juce::parseXML (xmlOf (saveState()));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("base64:blob"), encoded) << "a well-formed one travels on";
    EXPECT_EQ (saved->getStringAttribute ("base64:note"), "no dot, so text");
}

// The block must hold the last usable value, 6 dB, and not the NaN. A second instance reads it, so
// the 6 cannot be left over from the first.
TEST_F (SavedStateTest, AParameterAHostSetToNaNIsSavedWithTheValueInForce)
{
    set ("band3_gain", 6.0f);
    processor.apvts.getParameter ("band3_gain")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    MIRVELAudioProcessor restored;
    const auto block = saveState();
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("band3_gain")->load(), 6.0f);
}

TEST_F (SavedStateTest, StoredQsOutsideTheQRangeAreLimitedToIt)
{
    // 1e300 and -1e300 have no float: they are limited before they are narrowed.
    restoreState (blockFromXml ("<Parameters bandQ1=\"-5\" bandQ7=\"1e9\" bandQ6=\"1e300\""
                                " band1RememberedQ=\"-1e300\" band6RememberedQ=\"0\"/>"));

    // The limits are 0.03 and 20. Zero is below the range like a negative number and ends at 0.03,
    // not at the default.
    EXPECT_FLOAT_EQ (processor.bandQ[1].load(), 0.03f);
    EXPECT_FLOAT_EQ (processor.bandQ[7].load(), 20.0f);
    EXPECT_FLOAT_EQ (processor.bandQ[6].load(), 20.0f);
    EXPECT_FLOAT_EQ (processor.band1RememberedQ.load(), 0.03f);
    EXPECT_FLOAT_EQ (processor.band6RememberedQ.load(), 0.03f);
}

TEST_F (SavedStateTest, RestoringLeavesTheFocusAndTheProgramAlone)
{
    processor.setCurrentProgram (3);
    processor.focusedBand.store (4);
    // The block comes from an instance that never had program 3 or band 4 selected, so both
    // survive only if restoring leaves them alone.
    MIRVELAudioProcessor other;
    juce::MemoryBlock block;
    other.getStateInformation (block);

    restoreState (block);
    EXPECT_EQ (processor.focusedBand.load(), 4);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}
