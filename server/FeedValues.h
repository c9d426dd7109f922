// How the feed's values are read from their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A signed decimal at the start of `text`: leading white space is skipped, one '+' or '-' is
// accepted, digits are read up to the first non-digit ("07" 7, " 12 " 12, "14020a" 14020).
// Text that does not begin that way, and null, give 0. Values beyond the range saturate at its
// ends, so a huge number in a hostile feed cannot wrap round into a plausible one.
std::int64_t leadingInteger64(const char* text);

// The same, saturated to the signed 32-bit range.
std::int32_t leadingInteger32(const char* text);

// A number that is the whole text: white space around it, one '+' or '-', then only digits
// ("07" 7, " 12 " 12, "+5" 5). Nothing for null, empty or blank text, anything else after the
// digits ("14020a", "2\uFFFD6": a bad byte inside a number), and values outside the range.
std::optional<std::int64_t> wholeInteger64(const char* text);
std::optional<std::int32_t> wholeInteger32(const char* text);

// How much of a notice is shown; the rest is cut.
inline constexpr std::size_t noticeTextMax = 200;
// A longer link is no link a person would follow.
inline constexpr std::size_t noticeLinkMax = 2048;

// A notice's text as it may be shown: bidirectional controls (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069) removed, then cut after noticeTextMax characters. Nothing when it
// holds a character that is no text: a control character other than tab, CR and LF (a NUL of
// the body arrives as one). A byte that could not be decoded stays as its replacement character.
std::optional<std::wstring> shownNoticeText(const std::wstring& text);

// A notice's link: the same removals; nothing when it holds a control character or is longer
// than noticeLinkMax.
std::optional<std::wstring> shownNoticeLink(const std::wstring& link);
