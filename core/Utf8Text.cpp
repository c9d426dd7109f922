#include "core/Utf8Text.h"

namespace {

// How far the sequence at the start of `text` is right: the bytes it should have, the bytes
// that are right in a row from the lead on, and the code point they give.
struct CUtf8Scan {
    std::size_t expected = 0; // 0 for a byte that cannot lead
    std::size_t matched = 0;
    std::uint32_t code = 0;
};

CUtf8Scan scanUtf8(std::string_view text)
{
    CUtf8Scan scan;
    if (text.empty())
        return scan;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The first continuation byte's range keeps out overlong forms, surrogates and values
    // above U+10FFFF; later ones are any of 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        scan.expected = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        scan.expected = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        scan.expected = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        scan.expected = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return scan;
    scan.matched = 1;
    scan.code = scan.expected == 1 ? lead : lead & (0x7Fu >> scan.expected);
    for (; scan.matched < scan.expected && scan.matched < text.size();
         ++scan.matched, low = 0x80, high = 0xBF) {
        const auto byte = static_cast<unsigned char>(text[scan.matched]);
        if (byte < low || byte > high)
            break;
        scan.code = (scan.code << 6) | (byte & 0x3Fu);
    }
    return scan;
}

} // namespace

CUtf8Character decodeUtf8(std::string_view text)
{
    const CUtf8Scan scan = scanUtf8(text);
    if (scan.expected == 0 || scan.matched < scan.expected)
        return {};
    return {scan.code, scan.expected};
}

std::size_t brokenUtf8Length(std::string_view text)
{
    const CUtf8Scan scan = scanUtf8(text);
    return scan.matched > 0 ? scan.matched : 1;
}

std::string repairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = decodeUtf8(text).length;
        if (length == 0) {
            out += utf8Replacement;
            text.remove_prefix(1);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}
