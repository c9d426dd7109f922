#include "server/TextDecoding.h"

#include "core/Utf8Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace {

constexpr wchar_t replacementCharacter = L'\uFFFD';
constexpr wchar_t substituteCharacter = L'\x1A';

// Closes an iconv descriptor when it goes out of scope.
class CIconv {
public:
    CIconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~CIconv()
    {
        if (Valid())
            iconv_close(cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool Valid() const { return cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd; }

private:
    iconv_t cd;
};

// Decodes bytes to wide characters, handing them to `sink(characters, count)` piece by piece.
// A byte that starts no valid sequence becomes one replacement character and decoding goes on
// after it (in UTF-8: after the whole bad sequence); a sequence cut off at the end becomes one
// replacement character.
template <typename Sink>
void decodeWithReplacement(iconv_t cd, const std::string& bytes, bool utf8, Sink sink)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
    wchar_t piece[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    for (bool flushed = false; !flushed;) {
        char* out = reinterpret_cast<char*>(piece);
        std::size_t outLeft = sizeof piece;
        // With the input used up, one last call without input ends any shift state.
        const bool flushing = inLeft == 0;
        const std::size_t r =
            flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft) : iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        sink(piece, (sizeof piece - outLeft) / sizeof(wchar_t));
        if (r != static_cast<std::size_t>(-1)) {
            flushed = flushing;
        } else if (error == E2BIG) {
            continue;
        } else if (flushing) {
            flushed = true;
        } else {
            sink(&replacementCharacter, 1);
            std::size_t skip = inLeft; // EINVAL: cut off at the end
            if (error == EILSEQ)
                skip = utf8 ? brokenUtf8Length(std::string_view(in, inLeft)) : 1;
            in += skip;
            inLeft -= skip;
        }
    }
}

// The text in `charset`: counted first, then written into a string of exactly that size.
// Nothing when the character set is unknown.
std::optional<std::wstring> toWide(const std::string& bytes, const char* charset)
{
    CIconv cd("WCHAR_T", charset);
    if (!cd.Valid())
        return std::nullopt;
    const bool utf8 = strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
    std::size_t length = 0;
    decodeWithReplacement(cd.Get(), bytes, utf8, [&](const wchar_t*, std::size_t n) { length += n; });
    std::wstring text(length, L'\0');
    std::size_t used = 0;
    decodeWithReplacement(cd.Get(), bytes, utf8, [&](const wchar_t* characters, std::size_t n) {
        std::memcpy(text.data() + used, characters, n * sizeof(wchar_t));
        used += n;
    });
    return text;
}

bool isCharsetCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

std::string labelledCharset(const std::string& label)
{
    if (startsWithNoCase(label, "utf-8"))
        return "UTF-8";
    // Servers label GBK text as GB2312 all the time; GBK reads both.
    if (strcasecmp(label.c_str(), "gb2312") == 0)
        return "GBK";
    return label;
}

} // namespace

std::string charsetFromHeaders(const std::string& headers)
{
    static const char key[] = "charset=";
    const std::size_t keyLength = sizeof key - 1;
    for (std::size_t at = 0; at + keyLength <= headers.size(); ++at) {
        if (strncasecmp(headers.c_str() + at, key, keyLength) != 0)
            continue;
        std::size_t begin = at + keyLength;
        if (begin < headers.size() && headers[begin] == '"')
            ++begin;
        std::size_t end = begin;
        while (end < headers.size() && isCharsetCharacter(headers[end]))
            ++end;
        return headers.substr(begin, end - begin);
    }
    return {};
}

std::wstring decodeBody(const std::string& bytes, const std::string& charset)
{
    std::optional<std::wstring> text;
    if (!charset.empty())
        text = toWide(bytes, labelledCharset(charset).c_str());
    if (!text)
        text = toWide(bytes, nl_langinfo(CODESET)); // honours the thread's own locale
    if (!text)
        return {};
    // A NUL would end the text here, and with it the rest of the document: it becomes SUB, the
    // control character for one that cannot be shown, which the readers refuse where it stands.
    std::replace(text->begin(), text->end(), L'\0', substituteCharacter);
    return std::move(*text);
}
