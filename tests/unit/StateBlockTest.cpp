/*
 * Feeds short texts to isPlainWellFormedXml and checks that it takes simple, complete documents
 * and refuses malformed ones, as well as XML features such as DOCTYPE and CDATA that are legal
 * elsewhere.
 */
#include "processor/StateBlock.h"

#include <gtest/gtest.h>

namespace
{
bool plain (const std::string& text) { return isPlainWellFormedXml (text.data(), static_cast<int> (text.size())); }

// Opens depth elements inside one another and closes them again, so that nothing but the depth can
// decide the result: 64 levels pass and 65 are refused.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST (StateBlock, AcceptsThePlainXmlThatStatesAreMadeOf)
{
    const char* accepted[] {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters band1IsShelf=\"0\"><PARAM id=\"tone\" "
        "value=\"0.5\"/></Parameters>",
        "<a/>",
        "  <!-- note --> <a x='1' y = \"2\" >text &amp; &lt;more&gt; &#65; &#x42;<b/><!-- c --></a> \n",
        "<a note=\"&quot;quoted&apos; &#x1F600;\"/>",
        "<a>\xc3\xa9t\xc3\xa9</a>",
    };

    for (const auto* text : accepted)
        EXPECT_TRUE (plain (text)) << text;

    EXPECT_TRUE (plain (nested (64)));
}

TEST (StateBlock, RefusesBrokenOrExoticXml)
{
    const char* refused[] {
        "",
        "<a",
        "<a>",
        "<a></b>",
        "<a b=c/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=\"1/>",
        "<a b=\"&#x\"/>",
        "<a b=\"&#xZZ;\"/>",
        "<a>&unknown;</a>",
        "<a>&#x",
        "<a b=\"<\"/>",
        "<!DOCTYPE a><a/>",
        "<a/><b/>",
        "<a/>trailing",
        "<?xml version=\"1.0\"",
        "<!-- unfinished <a/>",
        "<a><![CDATA[x]]></a>",
    };

    for (const auto* text : refused)
        EXPECT_FALSE (plain (text)) << text;

    EXPECT_FALSE (plain (nested (65)));
}

TEST (StateBlock, TextEndsAtItsFirstZeroByteAsJuceStringsDo)
{
    // The length of 13 is spelled out because a plain C string would end at the zero byte. Without
    // that rule the rest would count as trailing text and be refused.
    const std::string text ("<a/>\0garbage<", 13);
    EXPECT_TRUE (plain (text));
}
