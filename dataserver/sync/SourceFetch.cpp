/*
 * Runs one blocking GET and turns its outcome into either a body or an error text. fetchSource
 * sets up a fresh handle for each call; while curl_easy_perform runs, curl calls collect with the
 * data and progress for the cancel flag. Both callbacks get raw pointers, so the body and the flag
 * must outlive the transfer.
 */
#include "dataserver/sync/SourceFetch.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct CCurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CCurlHandle = std::unique_ptr<CURL, CCurlDeleter>;

struct CBody {
    std::string text;
    std::size_t limit = 0;
    bool tooLarge = false;
};

// Returning fewer bytes than were given makes curl abort with a write error, and tooLarge records
// the real reason. With a limit of 100 and 90 held, a block of 20 is refused whole.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<CBody*>(user);
    const std::size_t bytes = size * count;
    if (body->text.size() + bytes > body->limit) {
        body->tooLarge = true;
        return 0; // ends the transfer
    }
    body->text.append(data, bytes);
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// The static local runs the global initialisation once, even when several threads fetch first at
// the same time, and a failure is remembered for later calls.
bool curlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

void setOptions(CURL* curl, const std::string& url, const CFetchLimits& limits, CBody& body,
                const std::atomic<bool>* cancel)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // timeouts without signals: the server has threads
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalMs);
    // Lets curl give up early on an announced size; collect covers answers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "quorvel-dataserver");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Progress calls are off by default, and without them a cancel would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
}

} // namespace

CFetchResult fetchSource(const std::string& url, const CFetchLimits& limits, const std::atomic<bool>* cancel)
{
    CFetchResult result;
    const CCurlHandle curl(curlReady() ? curl_easy_init() : nullptr);
    if (!curl) {
        result.error = "the HTTP client cannot start";
        return result;
    }
    CBody body;
    body.limit = limits.maxBytes;
    setOptions(curl.get(), url, limits, body, cancel);
    const CURLcode code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    // The size is tested first, because a stop by collect also arrives as a curl error and would
    // be reported as no answer. An HTTP error status is no curl error here, so it needs its own
    // test.
    if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
    else if (code != CURLE_OK)
        result.error = std::string("no answer: ") + curl_easy_strerror(code);
    else if (result.status < 200 || result.status > 299)
        result.error = "the source answered HTTP " + std::to_string(result.status);
    else {
        result.ok = true;
        result.body = std::move(body.text);
    }
    return result;
}
