/*
 * Turns the feed's field texts into numbers and prepares notice texts and links for display. The
 * lenient number readers give a value for any text, while the strict ones, like the notice
 * functions, give nothing when the text does not qualify. The 32-bit readers go through the 64-bit
 * ones and then narrow the result.
 */
#include "server/FeedValues.h"

#include "core/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

bool isBidiControl(wchar_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Control characters: C0 but tab, CR and LF (a NUL arrives as SUB), DEL, C1.
bool isNoText(wchar_t c)
{
    if (c == L'\t' || c == L'\r' || c == L'\n')
        return false;
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

std::optional<std::wstring> cleaned(const std::wstring& text)
{
    std::wstring kept;
    kept.reserve(text.size());
    for (wchar_t c : text) {
        // One such character refuses the whole text, whereas a bidirectional control is only
        // dropped.
        if (isNoText(c))
            return std::nullopt;
        if (!isBidiControl(c))
            kept += c;
    }
    return kept;
}

} // namespace

std::int64_t leadingInteger64(const char* text)
{
    return text ? leadingDecimal(text) : 0;
}

std::int32_t leadingInteger32(const char* text)
{
    const std::int64_t value = leadingInteger64(text);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::optional<std::int64_t> wholeInteger64(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    // Most values are a few digits and nothing else; up to 18 of them cannot overflow.
    std::int64_t plain = 0;
    const char* at = text;
    // "07" gives 7 here; a sign, white space or a 19th digit ends the loop before the NUL, and the
    // text is then read again from its start below.
    for (; at - text < 18 && *at >= '0' && *at <= '9'; ++at)
        plain = plain * 10 + (*at - '0');
    if (*at == '\0' && at != text)
        return plain;
    std::string_view view(text);
    while (!view.empty() && isSpace(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && isSpace(view.back()))
        view.remove_suffix(1);
    // The plus stays in front of a minus, so "+-5" does not turn into "-5".
    if (!view.empty() && view.front() == '+' && view.size() > 1 && view[1] != '-')
        view.remove_prefix(1);
    return parseDecimal(view, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 19);
}

std::optional<std::int32_t> wholeInteger32(const char* text)
{
    const std::optional<std::int64_t> value = wholeInteger64(text);
    // "3000000000" gives nothing here, where leadingInteger32 gives 2147483647.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::wstring> shownNoticeText(const std::wstring& text)
{
    std::optional<std::wstring> kept = cleaned(text);
    // Cut after the removals, so dropped controls do not use up the limit.
    if (kept && kept->size() > noticeTextMax)
        kept->resize(noticeTextMax);
    return kept;
}

std::optional<std::wstring> shownNoticeLink(const std::wstring& link)
{
    // Measured before the removals.
    if (link.size() > noticeLinkMax)
        return std::nullopt;
    return cleaned(link);
}
