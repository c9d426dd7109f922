#include "server/TextDecoding.h"

#include "core/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "开奖" (the draw) in UTF-8 and in GBK.
const std::string drawUtf8 = "\xE5\xBC\x80\xE5\xA5\x96";
const std::string drawGbk = "\xBF\xAA\xBD\xB1";

TEST(TextDecoding, WellFormedUtf8ComesBackAsItIsWithoutACopy)
{
    std::string body = "<xml><msg>";
    for (int i = 0; i < 1000; ++i)
        body += drawUtf8 + "\xF0\x9F\x98\x80 x";
    body += "</msg></xml>";
    const std::string expected = body;
    const char* bytes = body.data();
    const std::string text = decodeBodyToUtf8(std::move(body), "utf-8");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.data(), bytes);
}

// What is broken is mended wherever it stands, also inside and at the edges of the runs of
// plain ASCII that are passed over eight bytes at a time.
TEST(TextDecoding, Utf8IsMendedWhereverTheBrokenBytesStand)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string mended;
    };
    const std::string fffd(utf8Replacement);
    const Case cases[] = {
        {"a NUL", std::string(1, '\0'), "\x1A"},
        {"a stray continuation byte", "\x80", fffd},
        {"a byte that leads nothing", "\xFF", fffd},
        {"a sequence cut short", "\xE5\xBC", fffd},
        {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"an overlong form", "\xC0\xAF", fffd + fffd},
    };
    // Longer than two of the steps plain ASCII is passed over in (64 bytes, then 8).
    std::string plain;
    for (int i = 0; i < 150; ++i)
        plain += static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << at);
            const std::string before = plain.substr(0, at), after = plain.substr(at);
            EXPECT_EQ(decodeBodyToUtf8(before + c.bytes + after, "UTF-8"), before + c.mended + after);
            EXPECT_EQ(decodeBodyToUtf8(before + c.bytes + drawUtf8 + after, "utf8"),
                      before + c.mended + drawUtf8 + after);
        }
    }
}

TEST(TextDecoding, OtherCharacterSetsBecomeUtf8)
{
    struct Case {
        const char* charset;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"gb2312", "<m>" + drawGbk + "</m>", "<m>" + drawUtf8 + "</m>"},
        {"GBK", drawGbk + "\xFF" + drawGbk, drawUtf8 + std::string(utf8Replacement) + drawUtf8},
        {"UTF-16LE", std::string("<\0m\0>\0\0\0", 8), "<m>\x1A"},
        {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeBodyToUtf8(c.bytes, c.charset), c.utf8) << c.charset;
}

} // namespace
