/*
 * Turns a request described through setters into up to three attempts and keeps the last received
 * response as decoded text and status. Send copies the stored URL, headers, body and limits into a
 * CCurlRequest, so the setters must be called before it. Each attempt calls performTransfer once
 * or twice, and the accessors return what Send stored.
 */
#include "server/HttpExchange.h"

#include "core/AsciiText.h"
#include "core/WideText.h"
#include "server/CurlTransfer.h"
#include "server/SystemProxy.h"
#include "server/TextDecoding.h"

namespace {

constexpr int maxAttempts = 3;

// A page that opens "<html>" but never closes it was cut short on the way.
bool isCutShort(const std::wstring& text)
{
    const std::wstring lower = asciiLower(text);
    // Just the bare tag counts, in any letter case: a page opening with "<html lang=...>" does not
    // match and is not tried again.
    return lower.find(L"<html>") != std::wstring::npos && lower.find(L"</html>") == std::wstring::npos;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        // With no newline left, end becomes the text size and begin then size + 1, which ends the
        // loop. Empty lines are dropped: "A: 1\r\n\r\nB: 2" gives "A: 1" and "B: 2".
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

// One attempt: directly (or through the proxy of the environment), and when that fails, once
// more through the proxy that the user's configuration names for this URL.
CCurlResponse attempt(CCurlRequest& request)
{
    // The request is reused between attempts and may still hold the proxy of the one before.
    request.proxy.clear();
    CCurlResponse response = performTransfer(request);
    if (response.received)
        return response;
    request.proxy = systemProxyFor(request.url);
    if (request.proxy.empty())
        return response;
    return performTransfer(request);
}

} // namespace

struct HttpExchange::Impl {
    std::string url; // UTF-8
    std::vector<std::string> headerLines;
    std::string body;
    bool hasBody = false;
    TimeLimits limits;
    std::wstring text;
    long status = 0;
};

HttpExchange::HttpExchange(std::wstring url) : impl(std::make_unique<Impl>())
{
    impl->url = utf8FromWide(url);
}

HttpExchange::~HttpExchange() = default; // here, where Impl is complete

void HttpExchange::SetExtraHeaders(const std::wstring& headers)
{
    impl->headerLines = splitLines(utf8FromWide(headers));
}

void HttpExchange::SetBody(const void* data, std::size_t size)
{
    if (data)
        impl->body.assign(static_cast<const char*>(data), size);
    else
        impl->body.clear();
    impl->hasBody = true;
}

void HttpExchange::SetTimeLimits(const TimeLimits& limits)
{
    impl->limits = limits;
}

bool HttpExchange::Send(const std::wstring& verb)
{
    const std::wstring lowerVerb = asciiLower(verb);
    const bool post = lowerVerb == L"post";
    if (impl->url.empty() || (!post && lowerVerb != L"get"))
        return false;

    CCurlRequest request;
    request.url = impl->url;
    request.post = post;
    request.headerLines = impl->headerLines;
    request.body = impl->body;
    // A GET carries a body when one was set and is not empty; a POST may send an empty one.
    request.hasBody = impl->hasBody && (post || !impl->body.empty());
    request.limits = impl->limits;

    bool received = false;
    for (int i = 0; i < maxAttempts; ++i) {
        const CCurlResponse response = attempt(request);
        if (!response.received)
            continue;
        received = true;
        impl->status = response.status;
        impl->text = decodeBody(response.body, charsetFromHeaders(response.headers));
        // A POST is never repeated once answered, since that could submit it twice. A GET cut
        // short in all three attempts keeps the last text and still returns true.
        if (post || !isCutShort(impl->text))
            break;
    }
    return received;
}

std::wstring HttpExchange::BodyText() const
{
    return impl->text;
}

long HttpExchange::StatusCode() const
{
    return impl->status;
}
