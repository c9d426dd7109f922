/*
 * Escapes text for logs and terminals and tests it for unwanted characters. escapeForLog works
 * byte by byte, while the other public functions step through the text with decodeUtf8, moving on
 * by a single byte where no character can be decoded, so that the walk always advances.
 */
#include "dataserver/service/SafeText.h"

#include "core/Utf8Text.h"

#include <cstdint>
#include <cstdio>

namespace {

bool isControl(std::uint32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool isBidiControl(std::uint32_t code)
{
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendHex(std::string& out, const char* format, unsigned value)
{
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

template <typename Test>
bool anyCharacter(std::string_view text, Test test)
{
    for (std::size_t at = 0; at < text.size();) {
        const CUtf8Character c = decodeUtf8(text.substr(at));
        if (c.length > 0 && test(c.code))
            return true;
        at += c.length > 0 ? c.length : 1;
    }
    return false;
}

} // namespace

std::string escapeForLog(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Goes through unsigned char because a negative char would widen to something like
        // FFFFFFE9 instead of E9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == '\\')
            appendHex(out, "\\x%02X", byte);
        else
            out += c;
    }
    return out;
}

std::string escapeControlCharacters(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const CUtf8Character c = decodeUtf8(utf8.substr(at));
        if (c.length == 0 || (c.length == 1 && isControl(c.code)))
            appendHex(out, "\\x%02X", static_cast<unsigned char>(utf8[at]));
        else if (isControl(c.code) || isBidiControl(c.code))
            appendHex(out, "\\u%04X", c.code);
        else if (c.code == '\\')
            out += "\\\\";
        else
            out.append(utf8.substr(at, c.length));
        at += c.length > 0 ? c.length : 1;
    }
    return out;
}

bool hasBidiControls(std::string_view utf8)
{
    return anyCharacter(utf8, isBidiControl);
}

bool hasControlCharacters(std::string_view utf8)
{
    return anyCharacter(utf8, isControl);
}
