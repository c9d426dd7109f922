/*
 * Covers decoding one UTF-8 character at the front of a text, measuring and repairing bytes that
 * form none, and escaping text for markup. A decoded length of 0 marks a broken sequence, and
 * brokenUtf8Length then tells how many bytes belong to it.
 */
#include "core/Utf8Text.h"
#include "core/MarkupText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CCharacterCase {
    const char* name;
    std::string bytes;
    std::uint32_t code;
};

const CCharacterCase characterCases[] = {
    {"Ascii", "A", 'A'},
    {"TwoBytes", "\xC3\xA9", 0xE9},
    {"ThreeBytes", "\xE4\xB8\xAD", 0x4E2D},
    {"FourBytes", "\xF0\x9F\x98\x80", 0x1F600},
    {"Highest", "\xF4\x8F\xBF\xBF", 0x10FFFF},
};

TEST(Utf8Text, DecodesWellFormedCharacters)
{
    for (const CCharacterCase& c : characterCases) {
        SCOPED_TRACE(c.name);
        // The added z shows that decoding stops at the end of the first character: E4 B8 AD still
        // has length 3.
        const CUtf8Character character = decodeUtf8(c.bytes + "z");
        EXPECT_EQ(character.code, c.code);
        EXPECT_EQ(character.length, c.bytes.size());
        EXPECT_EQ(brokenUtf8Length(c.bytes), c.bytes.size()); // nothing broken to skip
    }
}

struct CBrokenCase {
    const char* name;
    std::string bytes;
    std::size_t broken; // the bytes one replacement character stands for
};

// E4 B8 could begin a character, so both bytes count as one broken piece. In ED A0 80 the second
// byte may not follow ED, so only the lead counts. Even empty text gives 1, so a loop must test
// for the end itself.
const CBrokenCase brokenCases[] = {
    {"LoneContinuation", "\x80", 1},
    {"OverlongTwo", "\xC0\xAF", 1},
    {"OverlongThree", "\xE0\x80\xAF", 1},
    {"OverlongFour", "\xF0\x80\x80\xAF", 1},
    {"Surrogate", "\xED\xA0\x80", 1},
    {"AboveUnicode", "\xF4\x90\x80\x80", 1},
    {"NoLead", "\xF5\x80\x80\x80", 1},
    {"CutShortByTheEnd", "\xE4\xB8", 2},
    {"CutShortMidText",
     "\xF0\x9F\x98"
     "A",
     3},
    {"Empty", "", 1},
};

TEST(Utf8Text, MeasuresBrokenSequencesByTheirMaximalSubpart)
{
    for (const CBrokenCase& c : brokenCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.bytes).length, 0u);
        EXPECT_EQ(brokenUtf8Length(c.bytes), c.broken);
    }
}

TEST(Utf8Text, RepairReplacesEachByteThatBeginsNoCharacter)
{
    EXPECT_EQ(repairUtf8("中文 ok"), "中文 ok");
    // Repair works byte by byte: the cut E4 B8 becomes two replacement characters, though
    // brokenUtf8Length measures it as one piece of 2. The literal is split because b is a hex
    // digit and would join the escape before it.
    EXPECT_EQ(repairUtf8("a\xE4\xB8"
                         "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(repairUtf8("\xFF"), "\xEF\xBF\xBD");
}

TEST(MarkupText, TheFeedFlavourDiffersOnlyWhereTheFeedNeedsIt)
{
    const std::string text = "<a href=\"x\">'&'</a>";
    EXPECT_EQ(markupEscape(text), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(markupEscape(text, MarkupFlavour::feedXml),
              "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    // Bytes pass through html as they are; the feed carries only what XML 1.0 can.
    const std::string awkward = "a\r\n\tb\x01\xFF\xEF\xBF\xBE\xEF\xBF\xBF";
    EXPECT_EQ(markupEscape(awkward), awkward);
    // A bare carriage return would be read back as a newline by an XML parser, hence &#13;. The
    // bytes 01 and FF and the characters U+FFFE and U+FFFF each become one U+FFFD, four in all.
    EXPECT_EQ(markupEscape(awkward, MarkupFlavour::feedXml),
              "a&#13;\n\tb\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
