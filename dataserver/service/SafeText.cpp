#include "dataserver/service/SafeText.h"

#include <cstdint>
#include <cstdio>

namespace {

// The next UTF-8 character at `at`: its code point and length, or length 0 for a byte that does
// not begin a well-formed character.
struct CCharacter {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

CCharacter decodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5 || length == 0 || at + length > text.size())
        return {};
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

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
        const CCharacter c = decodeAt(text, at);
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
        const CCharacter c = decodeAt(utf8, at);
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
