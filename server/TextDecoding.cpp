#include "server/TextDecoding.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace {

// Strict: nothing on a bad or cut-off sequence or an unknown character set.
std::optional<std::string> convertText(const std::string& bytes, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    bool ok = true;
    bool flushing = false; // the last call, without input, ends any shift state
    while (true) {
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t r =
            flushing ? iconv(cd, nullptr, nullptr, &dst, &outLeft) : iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            ok = false; // EILSEQ: a bad sequence; EINVAL: cut off at the end
            break;
        }
        if (flushing)
            break;
        flushing = true;
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(used);
    return out;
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

std::optional<std::wstring> toWide(const std::string& bytes, const char* charset)
{
    std::optional<std::string> raw = convertText(bytes, charset, "WCHAR_T");
    if (!raw)
        return std::nullopt;
    std::wstring text(raw->size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), raw->data(), text.size() * sizeof(wchar_t));
    return text;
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
    const std::size_t nul = text->find(L'\0');
    if (nul != std::wstring::npos)
        text->resize(nul);
    return std::move(*text);
}
