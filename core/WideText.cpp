/*
 * Converts between wide strings and UTF-8, taking one wchar_t as one whole code point. Encoding
 * builds the bytes by hand and drops what has no UTF-8 form; decoding relies on decodeUtf8 and
 * puts U+FFFD for what it rejects. A wide text with lone surrogates therefore comes back shorter
 * from a round trip.
 */
#include "core/WideText.h"

#include "core/Utf8Text.h"

#include <cstdint>

std::string utf8FromWide(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring wideFromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            text.remove_prefix(1);
            continue;
        }
        const CUtf8Character character = decodeUtf8(text);
        if (character.length == 0) {
            out += L'\uFFFD';
            // Takes at least one byte, so the loop ends; E2 82 before an A goes as one unit.
            text.remove_prefix(brokenUtf8Length(text));
            continue;
        }
        out += static_cast<wchar_t>(character.code);
        text.remove_prefix(character.length);
    }
    return out;
}
