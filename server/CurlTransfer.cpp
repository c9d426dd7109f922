/*
 * Runs one blocking HTTP transfer with libcurl and hands back either a complete response or an
 * empty one. performTransfer keeps a CTransferState on its stack, and setOptions gives its address
 * to the callbacks, which fill in body, headers and activity times while curl_easy_perform runs. A
 * callback stops the transfer through its return value, which surfaces as a result other than
 * CURLE_OK. The request must stay alive and unchanged until then, since the state and libcurl
 * point into it.
 */
#include "server/CurlTransfer.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// call_once makes concurrent first transfers wait until the global set-up has finished, so no
// handle is created before it.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The inactivity clock starts once the connection stands (connect has its own limit) and is
// reset by every byte sent or received.
struct CProgress {
    const HttpExchange::TimeLimits* limits = nullptr;
    bool connected = false;
    Clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
};

struct CTransferState {
    CCurlResponse response;
    CProgress progress;
    bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<CTransferState*>(user);
    const std::size_t n = size * count;
    // The check comes before the append, so the stored body never passes the limit: exactly
    // 67108864 bytes are kept, one more ends the transfer.
    if (state->response.body.size() + n > maxResponseBody) {
        state->tooLarge = true;
        return 0; // fails the transfer
    }
    state->response.body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<CTransferState*>(user);
    const std::size_t n = size * count;
    // A status line starts the headers of the next response (redirect, 100 Continue, proxy).
    if (n >= 5 && std::string_view(data, 5) == "HTTP/")
        state->response.headers.clear();
    // Header lines that would pass the limit are dropped, yet n is still returned, because a
    // different count would make libcurl fail the transfer.
    if (state->response.headers.size() + n <= maxResponseBody)
        state->response.headers.append(data, n);
    return n;
}

int onConnected(void* user, char*, char*, int, int)
{
    auto* progress = &static_cast<CTransferState*>(user)->progress;
    progress->connected = true;
    progress->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t upTotal, curl_off_t up)
{
    CProgress& p = static_cast<CTransferState*>(user)->progress;
    if (!p.connected)
        return 0;
    const Clock::time_point now = Clock::now();
    if (down != p.lastDown || up != p.lastUp) {
        p.lastDown = down;
        p.lastUp = up;
        p.lastActivity = now;
        return 0;
    }
    // Unsent request bytes select the send limit: with 400 of 1000 bytes out, send applies; at
    // 1000 of 1000, or for a GET without a body (0 of 0), receive applies.
    const long limit = up < upTotal ? p.limits->send : p.limits->receive;
    if (limit <= 0)
        return 0;
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - p.lastActivity);
    // With a limit of 30000, 30000 ms of silence is still allowed and 30001 aborts.
    return idle.count() > limit ? 1 : 0; // non-zero aborts the transfer
}

bool isHttps(const std::string& url)
{
    return url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8);
}

void setOptions(CURL* curl, const CCurlRequest& request, curl_slist* headers, CTransferState& state)
{
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "WinHttpClient");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(request.url) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.proxy.empty())
        curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.c_str());

    if (request.limits.connect > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.limits.connect);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &state);
    // Progress reporting is off by default; without this line onProgress would not be called and
    // the inactivity limits would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);

    if (request.post || request.hasBody) {
        // The explicit size lets a body contain zero bytes; POSTFIELDS stores just the pointer, so
        // request.body must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    // POSTFIELDS has switched the handle to POST, so the method name is overridden here while the
    // body is kept.
    if (!request.post && request.hasBody)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET"); // a GET that carries a body
    else if (!request.post)
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
}

} // namespace

CCurlResponse performTransfer(const CCurlRequest& request)
{
    initCurlOnce();
    CTransferState state;
    state.progress.limits = &request.limits;
    CURL* curl = curl_easy_init();
    if (!curl)
        return {};

    // "Expect:" keeps libcurl from waiting for 100 Continue before a larger body.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const std::string& line : request.headerLines)
        headers = curl_slist_append(headers, line.c_str());

    setOptions(curl, request, headers, state);
    const CURLcode result = curl_easy_perform(curl);
    // The status lives in the handle, so it is read before cleanup; the header list is freed once
    // the handle using it is gone.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &state.response.status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    state.response.received = result == CURLE_OK && !state.tooLarge;
    if (!state.response.received)
        state.response = CCurlResponse{};
    return std::move(state.response);
}
