// Reading UTF-8 the same way everywhere: one decoder of a character at a time, and what each
// reader does with a broken sequence (one U+FFFD per byte for the data server's stores and feed,
// one per maximal subpart for the program's feed reader) as a thin function over it. Well-formed
// means as Unicode has it: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The character at the start of `text`: its code point and its length in bytes, or length 0
// when the bytes there are not a well-formed character (also for empty text, and for one cut
// short by the end).
struct CUtf8Character {
    std::uint32_t code = 0;
    std::size_t length = 0;
};
CUtf8Character decodeUtf8(std::string_view text);

// The bytes of a broken sequence at the start of `text` that make one replacement character:
// the lead byte and the continuation bytes that were still right for it (Unicode's "maximal
// subpart"), so that a sequence cut short mid-text counts as one, as at the end. At least 1.
std::size_t brokenUtf8Length(std::string_view text);

// Valid UTF-8 stays as it is; every byte that begins no well-formed character becomes U+FFFD.
std::string repairUtf8(std::string_view text);

// U+FFFD as UTF-8.
inline constexpr std::string_view utf8Replacement = "\xEF\xBF\xBD";
