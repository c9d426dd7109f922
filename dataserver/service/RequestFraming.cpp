/*
 * Looks through a request's headers for anything that leaves its extent or its fields in doubt.
 * framingProblem and headerProblem each walk the header list once through a libmicrohttpd
 * callback, tally what they find in a local struct and judge only afterwards. Both return a fixed
 * text for the first problem, or null when there is none; framingProblem also sets the HTTP status
 * to answer with, which headerProblem leaves to its caller.
 */
#include "dataserver/service/internal/RequestFraming.h"

#include <microhttpd.h>
#include <strings.h>

#include <cstring>
#include <utility>

namespace {

bool sameName(const char* a, const char* b)
{
    // strcasecmp may not be given null, so a missing name or value counts as no match; a
    // Transfer-Encoding without a value therefore clears chunkedOnly.
    return a && strcasecmp(a, b) == 0;
}

} // namespace

// Any doubt is refused.
const char* framingProblem(MHD_Connection* connection, int* status)
{
    *status = 400;
    struct CCount {
        int contentLength = 0;
        int transferEncoding = 0;
        bool chunkedOnly = true;
    } count;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            auto* c = static_cast<CCount*>(cls);
            if (sameName(key, MHD_HTTP_HEADER_CONTENT_LENGTH))
                ++c->contentLength;
            if (sameName(key, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
                ++c->transferEncoding;
                c->chunkedOnly = c->chunkedOnly && sameName(value, "chunked");
            }
            return MHD_YES;
        },
        &count);
    if (count.contentLength > 1)
        return "two Content-Length headers";
    if (count.transferEncoding > 0 && count.contentLength > 0)
        return "Transfer-Encoding with Content-Length";
    if (count.transferEncoding > 1 || !count.chunkedOnly)
        return "a Transfer-Encoding other than chunked";
    // The library reads a chunk size of 2^64 - 1 as a real one and waits for its bytes, and
    // answers 500 to a chunk extension longer than its buffer. Our uploads are small forms sent
    // with Content-Length, so a body without one is refused before any of it is read.
    if (count.transferEncoding > 0) {
        *status = 411;
        return "a chunked body; send it with Content-Length";
    }
    return nullptr;
}

bool isToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        // Letters and digits are tested by range, so the result does not depend on the locale.
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

const char* headerProblem(MHD_Connection* connection)
{
    struct CScan {
        int hosts = 0;
        bool control = false;
        bool name = false;
    } scan;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, std::size_t keySize, const char* value,
           std::size_t valueSize) {
            auto* s = static_cast<CScan*>(cls);
            if (sameName(key, MHD_HTTP_HEADER_HOST))
                ++s->hosts;
            if (!key || !isToken(std::string_view(key, keySize)))
                s->name = true;
            // A NUL inside the text makes strlen stop short of the size: for a, NUL, b it gives 1
            // against 3. A null value is skipped.
            for (const auto& [text, size] : {std::pair{key, keySize}, std::pair{value, valueSize}})
                if (text && (std::strlen(text) != size || std::memchr(text, '\r', size) ||
                             std::memchr(text, '\n', size)))
                    s->control = true;
            return MHD_YES;
        },
        &scan);
    if (scan.hosts > 1)
        return "two Host headers";
    // A line break in a name also fails isToken, so this test goes first to give the more exact
    // cause.
    if (scan.control)
        return "a control character in a header";
    if (scan.name)
        return "a header name that is not a token";
    return nullptr;
}
