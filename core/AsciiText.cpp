/*
 * Turns ASCII text into numbers independently of the locale, in two manners. The strict readers
 * all end in parseDecimal, which checks the shape before std::from_chars converts, and they refuse
 * text that does not fit. leadingDecimal calls from_chars itself and answers 0 or an end of the
 * range instead of failing. No state is kept between calls.
 */
#include "core/AsciiText.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t low, std::int64_t high,
                                         std::size_t maxDigits)
{
    const std::size_t digits = text.size() - (!text.empty() && text.front() == '-' ? 1 : 0);
    // Also keeps back() and the index below from running on empty text.
    if (digits == 0 || digits > maxDigits)
        return std::nullopt;
    // from_chars alone would take "-" followed by nothing or by another sign apart differently.
    if (!isDigit(text.back()) || !isDigit(text[text.size() - digits]))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test catches what the two digit tests let through: "1a2" begins and ends with
    // digits, but conversion stops at the 'a'.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseDigits(std::string_view text, std::int64_t high, std::size_t maxDigits)
{
    // The sign is refused here because parseDecimal would accept "-0", whose value 0 lies in the
    // range.
    if (text.empty() || text.front() == '-')
        return std::nullopt;
    return parseDecimal(text, 0, high, maxDigits);
}

bool parseTwoDigitFields(std::string_view text, std::string_view separators, std::int32_t* out)
{
    const std::size_t count = separators.size() + 1;
    // Two separators mean three fields and 8 characters; with the size fixed, every substr and
    // index in the loop stays inside the text.
    if (text.size() != count * 3 - 1)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::int64_t> number = parseDigits(text.substr(i * 3, 2), 99, 2);
        if (!number || (i + 1 < count && text[i * 3 + 2] != separators[i]))
            return false;
        out[i] = static_cast<std::int32_t>(*number);
    }
    return true;
}

std::optional<std::int32_t> parseInt32(std::string_view text)
{
    // Ten digits can still exceed 32 bits ("2147483648"), so the range makes the cast below
    // lossless.
    const std::optional<std::int64_t> value = parseDecimal(text, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max(), 10);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::int64_t leadingDecimal(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    // Read before a '+' is skipped, so "+-5" leaves this false, fails the digit test and gives 0.
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && text[at] == '+')
        ++at; // from_chars reads a '-' itself but never a '+'
    if (at + (negative ? 1 : 0) >= text.size() || !isDigit(text[at + (negative ? 1 : 0)]))
        return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // from_chars leaves value untouched on overflow, so the sign alone picks the end of the range.
    if (error == std::errc::result_out_of_range)
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return error == std::errc() ? value : 0;
}

int hexDigitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    // Setting bit 0x20 maps 'A'-'F' onto 'a'-'f': 'B' becomes 'b' and gives 11.
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}
