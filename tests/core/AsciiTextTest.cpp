/*
 * Checks conversions between text and numbers and between UTF-8 and wide strings, mostly as tables
 * of input and expected result run through one loop. Two ways of reading decimals are held apart.
 * The strict readers answer nullopt unless the whole text is a number within the limits, while
 * leadingDecimal takes what it can from the front and falls back to 0 or to the nearest 64-bit
 * bound. The tests share nothing but the two limits below, so their order does not matter.
 */
#include "core/AsciiText.h"
#include "core/WideText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// Serve both as the widest bounds a caller can pass and as the results expected at the edges of
// the type.
constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64min = std::numeric_limits<std::int64_t>::min();

TEST(AsciiText, StrictDecimalsTakeTheWholeTextOrNothing)
{
    struct Case {
        const char* text;
        // Both bounds are inclusive: with high 65535 the text 65535 is read and 65536 is refused.
        std::int64_t low, high;
        std::size_t maxDigits;
        // nullopt is a refusal, which keeps it distinct from a valid 0 such as the one read from
        // "-0".
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0, 9, 18, 0},
        {"0042", 0, 100, 18, 42},
        {"-17", -100, 100, 18, -17},
        {"-0", 0, 9, 18, 0},
        {"65535", 0, 65535, 6, 65535},
        {"65536", 0, 65535, 6, std::nullopt},    // above the range
        {"-1", 0, 9, 18, std::nullopt},          // below it
        {"1234567", 0, i64max, 6, std::nullopt}, // more digits than allowed
        {"-123456", -999999, 0, 6, -123456},     // the sign is no digit
        {"", 0, 9, 18, std::nullopt},
        {"-", -9, 9, 18, std::nullopt},
        {"+5", 0, 9, 18, std::nullopt},
        {" 5", 0, 9, 18, std::nullopt},
        {"5 ", 0, 9, 18, std::nullopt},
        {"5a", 0, 99, 18, std::nullopt},
        {"--5", -9, 9, 18, std::nullopt},
        {"0x10", 0, 99, 18, std::nullopt},
        {"99999999999999999999", i64min, i64max, 20, std::nullopt}, // overflow
        {"9223372036854775807", i64min, i64max, 19, i64max},
    };
    // The quotes in the message make the empty text and a leading or trailing space visible when a
    // case fails.
    for (const Case& c : cases)
        EXPECT_EQ(parseDecimal(c.text, c.low, c.high, c.maxDigits), c.value) << '"' << c.text << '"';
}

TEST(AsciiText, DigitsTakeNoSignAtAll)
{
    struct Case {
        const char* text;
        // Only an upper bound is needed, since without a sign no result can lie below zero.
        std::int64_t high;
        std::size_t maxDigits;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"07", i64max, 2, 7},
        {"2024078", 9999999, 7, 2024078},
        {"123", i64max, 2, std::nullopt},      // longer than the field
        {"-0", i64max, 19, std::nullopt},      // a sign, even before zero
        {"-5", i64max, 19, std::nullopt},
        {"+5", i64max, 19, std::nullopt},
        {"", i64max, 19, std::nullopt},
        {"1025", 1024, 19, std::nullopt},      // above the bound
        {"9223372036854775807", i64max, 19, i64max},
        {"9223372036854775808", i64max, 19, std::nullopt}, // overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDigits(c.text, c.high, c.maxDigits), c.value) << '"' << c.text << '"';
}

TEST(AsciiText, Int32IsWhatPercentDWrites)
{
    EXPECT_EQ(parseInt32("2147483647"), 2147483647);
    EXPECT_EQ(parseInt32("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(parseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(parseInt32("00000000001"), std::nullopt); // eleven digits
    // Ten digits still pass, so the refusal above is about length, zeros included, and not about
    // the value.
    EXPECT_EQ(parseInt32("0000000001"), 1);
    EXPECT_EQ(parseInt32("12345"), 12345);
    EXPECT_EQ(parseInt32("+1"), std::nullopt);
}

TEST(AsciiText, LeadingDecimalsAreLenientAndSaturate)
{
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Blanks, then one sign, may come before the digits, and the first other character ends the
    // number: "14020a" gives 14020, but in "+-5" the second sign comes before any digit, so the
    // result is 0. A caller cannot tell such a 0 from a real zero.
    const Case cases[] = {
        {"07", 7},
        {" 12 ", 12},
        {"\t\n-3x", -3},
        {"+8", 8},
        {"14020a", 14020},
        {"", 0},
        {"abc", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"-", 0},
        {"   ", 0},
        {"99999999999999999999999", i64max},
        {"-99999999999999999999999", i64min},
        {"-9223372036854775808", i64min},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(AsciiText, HexDigitsInEitherCase)
{
    const std::string digits = "0123456789abcdefABCDEF";
    // Matched to digits by position, so both must stay equally long: index 10 is 'a' and index 16
    // is 'A', and both give 10.
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(hexDigitValue(digits[i]), values[i]) << digits[i];
    // The explicit length 10 keeps the final NUL in the string. '/' and ':' border the digits in
    // ASCII, '@' and '`' come just before the letters, and 'g' just after 'f', so a range check
    // off by one would show here.
    for (char c : std::string("gG@`/:xX \0", 10))
        EXPECT_EQ(hexDigitValue(c), -1) << int(c);
}

TEST(AsciiText, LowerCaseTouchesOnlyAsciiLetters)
{
    // '@' and '[' border A to Z, and adding 32 to them would give '`' and '{'; they must come out
    // unchanged.
    EXPECT_EQ(asciiLower(std::string("Text/XML; Charset=UTF-8 @[`{")), "text/xml; charset=utf-8 @[`{");
    EXPECT_EQ(asciiLower(std::wstring(L"<HTML>开奖ÄZ")), L"<html>开奖Äz");
}

TEST(WideText, Utf8OfEveryLengthAndNothingForWhatCannotBeEncoded)
{
    EXPECT_EQ(utf8FromWide(L"a"), "a");
    EXPECT_EQ(utf8FromWide(L"\u00e9"), "\xC3\xA9");
    EXPECT_EQ(utf8FromWide(L"开奖"), "\xE5\xBC\x80\xE5\xA5\x96");
    // One wchar_t holds the whole code point, so this needs a 32-bit wchar_t, as on Linux.
    EXPECT_EQ(utf8FromWide(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
    // A lone surrogate or a value past U+10FFFF is dropped without a replacement character, so its
    // neighbours join up. The other direction, tested below, does leave a mark.
    EXPECT_EQ(utf8FromWide(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}), "ab");
    EXPECT_EQ(utf8FromWide(std::wstring{L'a', static_cast<wchar_t>(0x110000), L'b'}), "ab");
}

TEST(WideText, WideOfUtf8KeepsEveryCharacterAndReplacesEachBrokenSequence)
{
    struct Case {
        // A std::string, not a char pointer, so that a case can hold a NUL byte.
        std::string utf8;
        std::wstring wide;
    };
    // In the fourth row FF is one broken sequence and E5 BC, cut off by the c, is another. ED A0
    // 80 counts as three, because A0 may not follow ED and each byte then stands alone.
    const Case cases[] = {
        {"a\xC3\xA9\xE5\xBC\x80\xE5\xA5\x96", L"a\u00e9开奖"},
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"a\xFF" "b\xE5\xBC" "c\xED\xA0\x80", L"a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE5\xBC", L"\uFFFD"},                         // cut short at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideFromUtf8(c.utf8), c.wide) << c.utf8;
}

} // namespace
