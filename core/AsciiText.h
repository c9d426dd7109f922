// Reading ASCII text the same way everywhere: decimal numbers (on std::from_chars), hex digits,
// lower case. Each reader's own rule (the feed's leniency, the data server's strictness) is an
// argument or a thin wrapper here, not a loop of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Strict: the whole of `text` is an optional '-' and 1 to `maxDigits` decimal digits (no '+',
// no blanks, nothing after), with a value in [low, high]. Nothing otherwise, overflow included.
std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t low, std::int64_t high,
                                         std::size_t maxDigits = 18);

// Strict and unsigned: the whole of `text` is 1 to `maxDigits` decimal digits (no sign at all)
// with a value up to `high`. Nothing otherwise, overflow included.
std::optional<std::int64_t> parseDigits(std::string_view text,
                                        std::int64_t high = std::numeric_limits<std::int64_t>::max(),
                                        std::size_t maxDigits = 19);

// Fixed-width two-digit numbers with one given character after each but the last: "01,04#16"
// with separators ",#" gives 1, 4, 16 in out[0..2]. The whole of `text` must be exactly that
// (3 * n - 1 characters for n numbers); false otherwise, with `out` partly written.
bool parseTwoDigitFields(std::string_view text, std::string_view separators, std::int32_t* out);

// A signed 32-bit decimal as "%d" writes it: an optional '-' and 1 to 10 digits in range.
std::optional<std::int32_t> parseInt32(std::string_view text);

// Lenient: a signed decimal at the start of `text`. Leading white space is skipped, one '+' or
// '-' is accepted, digits are read up to the first non-digit ("07" 7, " 12 " 12, "14020a"
// 14020). Text that does not begin that way gives 0. Values beyond the range saturate at its
// ends instead of wrapping round.
std::int64_t leadingDecimal(std::string_view text);

// White space as the C locale has it: ' ', '\t', '\n', '\v', '\f', '\r'.
bool isSpace(char c);

// 0 to 15 for '0'-'9', 'a'-'f', 'A'-'F'; -1 for anything else.
int hexDigitValue(char c);

// `text` with 'A'-'Z' turned into 'a'-'z' and every other character kept (std::string or
// std::wstring).
template <typename Text>
Text asciiLower(Text text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<typename Text::value_type>(c - 'A' + 'a');
    return text;
}
