#include "server/CurlTransfer.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

using Clock = std::chrono::steady_clock;

// The calls made into libcurl. The library is opened the first time a transfer runs, on the
// thread that runs it (the feed's fetch, an upload), rather than by the dynamic loader before
// the program starts: with the two dozen libraries it brings it took milliseconds of every start.
struct CCurlCalls {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

template <typename Call>
bool lookUp(void* library, const char* name, Call& call, std::string& why)
{
    call = reinterpret_cast<Call>(dlsym(library, name));
    if (call == nullptr)
        why = std::string(name) + " is missing from it";
    return call != nullptr;
}

// The library opened and every call found; nothing, with the reason in `why`, otherwise (the
// library is then closed again).
std::optional<CCurlCalls> openCurl(const char* soname, std::string& why)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : "it cannot be opened";
        return std::nullopt;
    }
    CCurlCalls calls;
    if (lookUp(library, "curl_global_init", calls.globalInit, why) &&
        lookUp(library, "curl_easy_init", calls.easyInit, why) &&
        lookUp(library, "curl_easy_setopt", calls.easySetopt, why) &&
        lookUp(library, "curl_easy_perform", calls.easyPerform, why) &&
        lookUp(library, "curl_easy_getinfo", calls.easyGetinfo, why) &&
        lookUp(library, "curl_easy_cleanup", calls.easyCleanup, why) &&
        lookUp(library, "curl_slist_append", calls.slistAppend, why) &&
        lookUp(library, "curl_slist_free_all", calls.slistFreeAll, why))
        return calls; // the library stays open for the rest of the process
    dlclose(library);
    return std::nullopt;
}

// Opened and initialised once for the process; null (said once on stderr) when libcurl cannot
// be had, and every transfer then fails as one that reached no server.
const CCurlCalls* curlCalls()
{
    static const std::optional<CCurlCalls> calls = [] {
        std::string why;
        std::optional<CCurlCalls> opened = openCurl(curlSoname, why);
        if (opened)
            opened->globalInit(CURL_GLOBAL_DEFAULT);
        else
            std::fprintf(stderr,
                         "quorvel: cannot use %s (%s): nothing can be fetched from or sent to the server; "
                         "install libcurl4\n",
                         curlSoname, why.c_str());
        return opened;
    }();
    return calls ? &*calls : nullptr;
}

// The inactivity clock starts once the connection stands (connect has its own limit) and is
// reset by every byte sent or received.
struct CProgress {
    const HttpExchange::TimeLimits* limits = nullptr;
    Clock::time_point deadline = Clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr;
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
    const Clock::time_point now = Clock::now();
    if (now >= p.deadline || (p.cancel != nullptr && p.cancel->load()))
        return 1;
    if (!p.connected)
        return 0;
    if (down != p.lastDown || up != p.lastUp) {
        p.lastDown = down;
        p.lastUp = up;
        p.lastActivity = now;
        return 0;
    }
    const long limit = up < upTotal ? p.limits->send : p.limits->receive;
    if (limit <= 0)
        return 0;
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - p.lastActivity);
    return idle.count() > limit ? 1 : 0; // non-zero aborts the transfer
}

bool isHttps(const std::string& url)
{
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

void setOptions(const CCurlCalls& calls, CURL* curl, const CCurlRequest& request, curl_slist* headers,
                CTransferState& state)
{
    calls.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    calls.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    calls.easySetopt(curl, CURLOPT_USERAGENT, "WinHttpClient");
    calls.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    calls.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    calls.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    calls.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    calls.easySetopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    calls.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(request.url) ? "https" : "http,https");
    calls.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.proxy.empty())
        calls.easySetopt(curl, CURLOPT_PROXY, request.proxy.c_str());

    if (request.limits.connect > 0)
        calls.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.limits.connect);
    if (request.deadline != Clock::time_point::max()) {
        // Also bounds name resolution and the connection, which report no progress.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline - Clock::now());
        calls.easySetopt(curl, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<std::int64_t>(left.count(), 1)));
    }
    calls.easySetopt(curl, CURLOPT_PREREQFUNCTION, onConnected);
    calls.easySetopt(curl, CURLOPT_PREREQDATA, &state);
    calls.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    calls.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    calls.easySetopt(curl, CURLOPT_XFERINFODATA, &state);

    calls.easySetopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    calls.easySetopt(curl, CURLOPT_WRITEDATA, &state);
    calls.easySetopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    calls.easySetopt(curl, CURLOPT_HEADERDATA, &state);

    if (request.post || request.hasBody) {
        calls.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        calls.easySetopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (!request.post && request.hasBody)
        calls.easySetopt(curl, CURLOPT_CUSTOMREQUEST, "GET"); // a GET that carries a body
    else if (!request.post)
        calls.easySetopt(curl, CURLOPT_HTTPGET, 1L);
}

} // namespace

void prepareTransfers()
{
    curlCalls();
}

std::string curlLoadProblem(const char* soname)
{
    std::string why;
    return openCurl(soname, why) ? std::string() : why;
}

CCurlResponse performTransfer(const CCurlRequest& request)
{
    const CCurlCalls* const calls = curlCalls();
    if (calls == nullptr)
        return {};
    CTransferState state;
    state.progress.limits = &request.limits;
    state.progress.deadline = request.deadline;
    state.progress.cancel = request.cancel;
    CURL* handle = calls->easyInit();
    if (!handle)
        return {};

    // "Expect:" keeps libcurl from waiting for 100 Continue before a larger body.
    curl_slist* headers = calls->slistAppend(nullptr, "Expect:");
    for (const std::string& line : request.headerLines)
        headers = calls->slistAppend(headers, line.c_str());

    setOptions(*calls, handle, request, headers, state);
    const CURLcode result = calls->easyPerform(handle);
    calls->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &state.response.status);
    calls->easyCleanup(handle);
    calls->slistFreeAll(headers);

    state.response.received = result == CURLE_OK && !state.tooLarge;
    if (!state.response.received)
        state.response = CCurlResponse{};
    return std::move(state.response);
}
