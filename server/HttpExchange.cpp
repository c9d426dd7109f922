/*
 * Sends a GET or POST through performTransfer, trying again on failure, and keeps the status and
 * the body decoded to UTF-8. The setters only store values in Impl; Send copies them into a
 * request, so they take effect only when called before it. The body and status readers then return
 * what the last response received left in Impl.
 */
#include "server/HttpExchange.h"

#include "core/AsciiText.h"
#include "core/WideText.h"
#include "server/CurlTransfer.h"
#include "server/SystemProxy.h"
#include "server/TextDecoding.h"

#include <string_view>
#include <strings.h>

namespace {

// Each attempt may make two transfers, one of them through the user's proxy, so one Send makes at
// most six.
constexpr int maxAttempts = 3;

// A page that opens "<html>" but never closes it was cut short on the way.
bool containsNoCase(const std::string& text, std::string_view tag)
{
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
        if (text.size() - at >= tag.size() && strncasecmp(text.c_str() + at, tag.data(), tag.size()) == 0)
            return true;
    return false;
}

bool isCutShort(const std::string& text)
{
    // Text without an "<html>" tag, such as an XML feed, never counts as cut short.
    return containsNoCase(text, "<html>") && !containsNoCase(text, "</html>");
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // With "a\n" the last pass starts at the end of the text, finds an empty line, drops it and
    // moves past the end, which stops the loop.
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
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

// Past the overall limit, or cancelled: no further attempt.
bool overdue(const CCurlRequest& request)
{
    return std::chrono::steady_clock::now() >= request.deadline ||
           (request.cancel != nullptr && request.cancel->load());
}

// One attempt: directly (or through the proxy of the environment), and when that fails, once
// more through the proxy that the user's configuration names for this URL.
CCurlResponse attempt(CCurlRequest& request)
{
    // The request is reused between attempts, so a proxy set by the previous one must go first.
    request.proxy.clear();
    CCurlResponse response = performTransfer(request);
    // A response of any status ends the attempt; only a transfer without one is worth the second
    // route, and not once time is up.
    if (response.received || overdue(request))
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
    const std::atomic<bool>* cancel = nullptr;
    std::string text; // UTF-8
    long status = 0;
};

void prepareHttpExchanges()
{
    prepareTransfers();
}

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
    // Set for null data too, so that a POST can carry an empty body on purpose.
    impl->hasBody = true;
}

void HttpExchange::SetTimeLimits(const TimeLimits& limits)
{
    impl->limits = limits;
}

void HttpExchange::SetCancelFlag(const std::atomic<bool>* cancel)
{
    impl->cancel = cancel;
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
    // A GET gets a body only when there are bytes to send, a POST also an empty one that was set.
    request.hasBody = impl->hasBody && (post || !impl->body.empty());
    request.limits = impl->limits;
    request.cancel = impl->cancel;
    // Fixed once before the loop, so all attempts share it: with a total of 20000, a first attempt
    // of 15 seconds leaves 5 for the rest. A total of 0 leaves no overall limit.
    if (impl->limits.total > 0)
        request.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(impl->limits.total);

    bool received = false;
    for (int i = 0; i < maxAttempts && !overdue(request); ++i) {
        CCurlResponse response = attempt(request);
        if (!response.received)
            continue;
        // Stays true if a later retry fails; the cut page from the earlier attempt then remains
        // the result.
        received = true;
        impl->status = response.status;
        impl->text = decodeBodyToUtf8(std::move(response.body), charsetFromHeaders(response.headers));
        // An answered POST is not sent again, even if its page is cut short, since the server may
        // already have acted on it.
        if (post || !isCutShort(impl->text))
            break;
    }
    return received;
}

std::wstring HttpExchange::BodyText() const
{
    return wideFromUtf8(impl->text);
}

const std::string& HttpExchange::BodyUtf8() const
{
    return impl->text;
}

std::string HttpExchange::TakeBodyUtf8()
{
    // Moves the text out without a copy, so read it through the other body methods before this
    // call, not after.
    return std::move(impl->text);
}

long HttpExchange::StatusCode() const
{
    return impl->status;
}
