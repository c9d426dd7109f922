#include "server/TextDecoding.h"

#include "core/Utf8Text.h"
#include "core/WideText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <optional>
#include <string_view>
#include <strings.h>

namespace {

constexpr char substituteCharacter = '\x1A';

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

bool isUtf8Label(const char* charset)
{
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

// Eight bytes with neither a byte at or above 0x80 nor a NUL among them.
bool isPlainAscii(const char* at)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return ((word | ((word - ones) & ~word)) & highs) == 0;
}

// The same for 64 bytes, 16 at a time: a byte b is 0 or at or above 0x80 exactly when b or b - 1
// has its top bit set.
bool arePlainAscii(const char* at)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes flags{};
    for (int i = 0; i < 4; ++i) {
        Bytes bytes;
        std::memcpy(&bytes, at + 16 * i, sizeof bytes);
        flags |= bytes | (bytes - 1);
    }
    std::uint64_t words[2];
    std::memcpy(words, &flags, sizeof words);
    return ((words[0] | words[1]) & 0x8080808080808080u) == 0;
}

// One step over `bytes` from `at`: the length of the well-formed character there (0 when the
// bytes there are broken). Runs of plain ASCII are passed over 64 bytes at a time, then eight.
std::size_t wellFormedRun(std::string_view bytes, std::size_t at)
{
    std::size_t end = at;
    while (end + 64 <= bytes.size() && arePlainAscii(bytes.data() + end))
        end += 64;
    while (end + 8 <= bytes.size() && isPlainAscii(bytes.data() + end))
        end += 8;
    if (end > at)
        return end - at;
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead != 0 && lead < 0x80)
        return 1;
    return lead == 0 ? 0 : decodeUtf8(bytes.substr(at)).length;
}

// UTF-8 with every broken sequence turned into one U+FFFD and every NUL into SUB. The common
// case, nothing to mend, is one pass over the bytes and no copy.
std::string mendedUtf8(std::string bytes)
{
    const std::string_view view(bytes);
    std::size_t at = 0;
    for (std::size_t step; at < view.size() && (step = wellFormedRun(view, at)) > 0;)
        at += step;
    if (at == view.size())
        return bytes;
    std::string out;
    out.reserve(view.size() + view.size() / 8);
    out.append(view.substr(0, at));
    while (at < view.size()) {
        if (const std::size_t step = wellFormedRun(view, at); step > 0) {
            out.append(view.substr(at, step));
            at += step;
        } else if (view[at] == '\0') {
            out += substituteCharacter;
            ++at;
        } else {
            out += utf8Replacement;
            at += brokenUtf8Length(view.substr(at));
        }
    }
    return out;
}

// Bytes in another character set to UTF-8 with glibc's iconv: a byte that starts no valid
// sequence becomes one replacement character and decoding goes on after it; a sequence cut off
// at the end becomes one replacement character. Nothing when the character set is unknown.
std::optional<std::string> convertedToUtf8(const std::string& bytes, const char* charset)
{
    CIconv cd("UTF-8", charset);
    if (!cd.Valid())
        return std::nullopt;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    char piece[16384];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    for (bool flushed = false; !flushed;) {
        char* out = piece;
        std::size_t outLeft = sizeof piece;
        // With the input used up, one last call without input ends any shift state.
        const bool flushing = inLeft == 0;
        const std::size_t r = flushing ? iconv(cd.Get(), nullptr, nullptr, &out, &outLeft)
                                       : iconv(cd.Get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        text.append(piece, sizeof piece - outLeft);
        if (r != static_cast<std::size_t>(-1)) {
            flushed = flushing;
        } else if (error == E2BIG) {
            continue;
        } else if (flushing) {
            flushed = true;
        } else {
            text += utf8Replacement;
            const std::size_t skip = error == EILSEQ ? 1 : inLeft; // EINVAL: cut off at the end
            in += skip;
            inLeft -= skip;
        }
    }
    // A NUL would end the text here, and with it the rest of the document: it becomes SUB, the
    // control character for one that cannot be shown, which the readers refuse where it stands.
    std::replace(text.begin(), text.end(), '\0', substituteCharacter);
    return text;
}

std::optional<std::string> toUtf8(std::string& bytes, const char* charset)
{
    if (isUtf8Label(charset))
        return mendedUtf8(std::move(bytes));
    return convertedToUtf8(bytes, charset);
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

std::string decodeBodyToUtf8(std::string bytes, const std::string& charset)
{
    std::optional<std::string> text;
    if (!charset.empty())
        text = toUtf8(bytes, labelledCharset(charset).c_str());
    if (!text)
        text = toUtf8(bytes, nl_langinfo(CODESET)); // honours the thread's own locale
    return text ? std::move(*text) : std::string();
}

std::wstring decodeBody(const std::string& bytes, const std::string& charset)
{
    return wideFromUtf8(decodeBodyToUtf8(bytes, charset));
}
