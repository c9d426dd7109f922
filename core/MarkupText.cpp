#include "core/MarkupText.h"

#include "core/Utf8Text.h"

namespace {

// The reference for a character both flavours escape; null for any other.
const char* sharedReference(char c, MarkupFlavour flavour)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return flavour == MarkupFlavour::html ? "&#39;" : "&apos;";
    default:
        return nullptr;
    }
}

// The feed's own rules for a byte of valid UTF-8 at `at`; false when it is an ordinary one.
bool appendFeedOnly(std::string& out, std::string_view valid, std::size_t& at)
{
    const char c = valid[at];
    if (c == '\r') {
        out += "&#13;";
        return true;
    }
    if (c == '\t' || c == '\n')
        return false;
    if (static_cast<unsigned char>(c) < 0x20) {
        out += utf8Replacement;
        return true;
    }
    if (valid.compare(at, 3, "\xEF\xBF\xBE") == 0 || valid.compare(at, 3, "\xEF\xBF\xBF") == 0) {
        out += utf8Replacement; // U+FFFE and U+FFFF are not XML characters either
        at += 2;
        return true;
    }
    return false;
}

} // namespace

std::string markupEscape(std::string_view text, MarkupFlavour flavour)
{
    const std::string repaired = flavour == MarkupFlavour::feedXml ? repairUtf8(text) : std::string();
    const std::string_view valid = flavour == MarkupFlavour::feedXml ? std::string_view(repaired) : text;
    std::string out;
    out.reserve(valid.size() + 16);
    for (std::size_t at = 0; at < valid.size(); ++at) {
        if (const char* reference = sharedReference(valid[at], flavour))
            out += reference;
        else if (flavour != MarkupFlavour::feedXml || !appendFeedOnly(out, valid, at))
            out += valid[at];
    }
    return out;
}
