/*
 * Serves the data server's HTTP side on top of the draw store: it registers the routes when
 * constructed, and each handler validates its input, asks the store or the shared feed cache, and
 * answers with a document or a short refusal. Requests run on pool threads, so the state they
 * share is atomic, behind a mutex, or kept per thread. Feed and status requests first give the
 * sample history a chance to grow. A caller is expected to prepare the store, bind, then run;
 * stopping may come from another thread at any moment.
 */
#include "dataserver/DataService.h"

#include "dataserver/FeedDocument.h"
#include "dataserver/LotteryRules.h"
#include "dataserver/Pages.h"
#include "dataserver/SampleHistory.h"
#include "dataserver/UploadForm.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <thread>

namespace {

constexpr int feedDraws = 100;
constexpr const char* plainText = "text/plain; charset=utf-8";
constexpr const char* htmlText = "text/html; charset=utf-8";

// When this thread began the request it is serving, for the log line.
thread_local std::chrono::steady_clock::time_point requestStart{};

// These go out as defaults with the responses. The policy blocks scripts, images and form posts
// and leaves only inline styles, so a page that needs anything more has to have it allowed here
// first.
httplib::Headers securityHeaders()
{
    return {
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; "
                                    "form-action 'none'; frame-ancestors 'none'"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cache-Control", "no-store"},
    };
}

// The uid segment: a signed 32-bit decimal as the program writes it with "%d".
std::optional<std::int32_t> parseUid(const std::string& text)
{
    // At most ten digits may follow the sign, which keeps the 64-bit sum below from overflowing.
    // An empty text and a lone "-" both have size equal to `at` and are refused; "+5" fails at the
    // digit test.
    std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (text.size() == at || text.size() - at > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    if (text[0] == '-')
        value = -value;
    // Ten digits can still exceed 32 bits: "-2147483648" becomes exactly the minimum and passes,
    // while "2147483648" is one above the maximum and is refused.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool isFormContentType(std::string type)
{
    // Parameters and letter case do not matter: "Application/X-WWW-Form-Urlencoded ;
    // charset=utf-8" is cut at the semicolon, loses its trailing space and is lowered before the
    // comparison. Without a semicolon, find gives npos and the whole text stays.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    for (char& c : type)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return type == "application/x-www-form-urlencoded";
}

void refuse(httplib::Response& response, int status, const std::string& reason)
{
    // The body set here is never empty, so the error handler in Routes leaves this more precise
    // text in place.
    response.status = status;
    response.set_content(reason + "\n", plainText);
}

void appendPrintable(std::string& out, std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up would count as negative and turn
    // into '?', spoiling UTF-8 text. A newline does become '?', so one request stays on one log
    // line.
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
}

// The request target for the log, as sent, with the query's values left out (they may hold a
// user's numbers) and control characters made harmless.
std::string loggedTarget(const httplib::Request& request)
{
    const std::string_view target = request.target.empty() ? std::string_view(request.path) : request.target;
    const std::size_t question = target.find('?');
    std::string out;
    appendPrintable(out, target.substr(0, question));
    if (question == std::string_view::npos)
        return out;
    std::string_view query = target.substr(question + 1);
    char separator = '?';
    // Each round takes one field up to the next '&' and keeps only its name: "/a?x=1&y&z=2" is
    // logged as "/a?x=...&y&z=...". A field without '=' is shown as it is.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view field = query.substr(0, amp);
        out += separator;
        separator = '&';
        appendPrintable(out, field.substr(0, field.find('=')));
        if (field.find('=') != std::string_view::npos)
            out += "=...";
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    }
    return out;
}

} // namespace

// The parameters are moved from in the initialiser list, so the feed cache has to read
// `this->publicBaseUrl`. That works because the member is declared before `feedCache` and is
// therefore initialised first.
CDataService::CDataService(CDrawStore& store, Clock clock, std::string publicBaseUrl, int threads)
    : store(store), clock(std::move(clock)), publicBaseUrl(std::move(publicBaseUrl)),
      feedCache(store, feedDraws, this->publicBaseUrl + "/"), server(std::make_unique<httplib::Server>())
{
    const std::size_t poolSize = threads > 0 ? static_cast<std::size_t>(threads) : 1;
    // The library takes ownership of the pool. A worker stays with its connection until that
    // closes, so the short keep-alive and read timeouts below are what free workers from idle
    // clients.
    server->new_task_queue = [poolSize] { return new httplib::ThreadPool(poolSize); };
    server->set_payload_max_length(maxUploadBodyBytes);
    // Headers and body go out in separate writes; with Nagle's algorithm the body would wait
    // for the client's delayed acknowledgement (40 ms).
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(100);
    server->set_keep_alive_timeout(2);
    server->set_read_timeout(5);
    server->set_write_timeout(5);
    server->set_default_headers(securityHeaders());
    // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second
    // server on the same port share it silently instead of failing to start.
    server->set_socket_options([this](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Remembered so that Bind can call listen on the same socket again.
        listenSocket = socket;
    });
    Routes();
}

CDataService::~CDataService()
{
    // The handlers capture `this`, so Run must have returned before the members go away.
    Stop();
}

void CDataService::Routes()
{
    server->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        // Runs ahead of the route lookup, and Unhandled lets that lookup go on. A request refused
        // earlier never gets here, which is why Log copes with an unset start time.
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server->Get(
        R"(/index\.php/Index/list_data14/uid/([^/]*))",
        [this](const httplib::Request& request, httplib::Response& response) { Feed(request, response); });
    server->Post("/Post/post_exports2", [this](const httplib::Request& request, httplib::Response& response) {
        Upload(request, response);
    });
    server->Get("/shuangseqiu/confirm.html",
                [](const httplib::Request& request, httplib::Response& response) {
                    response.set_content(confirmPage(request.get_param_value("playcode"),
                                                     request.get_param_value("datalist"),
                                                     request.get_param_value("multi")),
                                         htmlText);
                });
    server->Get("/donate.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(donationPage(), htmlText);
    });
    server->Get("/", [this](const httplib::Request&, httplib::Response& response) { Status(response); });
    // Every refusal carries a short text; an oversized body is a bad request like any other.
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 413)
            response.status = 400;
        if (response.body.empty())
            response.set_content(response.status == 404 ? "not found\n" : "bad request\n", plainText);
    });
    server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        Log(request, response);
    });
}

bool CDataService::PrepareStore()
{
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return false;
    if (status->draws == 0) {
        const std::int64_t now = clock();
        // The last entry is taken as the newest draw, and its issue number decides the sample
        // pool. FillSample checks again for stored draws within its transaction, so the message
        // appears only if this call really filled the store.
        const std::vector<CStoredDraw> history = sampleHistory(now);
        if (!history.empty() && store.FillSample(history, samplePool(history.back().numbers[0])) && logging)
            std::fprintf(stderr,
                         "quorvel-dataserver: no draws stored; serving a sample history of %zu draws "
                         "until real results are imported\n",
                         history.size());
    }
    // Zero makes the next request look at the sample again, even after an earlier look had
    // switched that off for good.
    nextSampleDue = 0;
    feedCache.Invalidate();
    return true;
}

void CDataService::ExtendSample()
{
    const std::int64_t now = clock();
    // Nearly every request leaves here without taking the lock. The same test is repeated under
    // the lock, because a thread that waited for it may find the work already done.
    if (now < nextSampleDue.load())
        return;
    std::lock_guard<std::mutex> lock(sampleMutex);
    if (now < nextSampleDue.load())
        return;
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return;
    if (!status->sample) {
        nextSampleDue = std::numeric_limits<std::int64_t>::max(); // real results from now on
        return;
    }
    // If real results arrive between the status read and this write, the store refuses the
    // extension; the next request then sees that the sample is gone. With no draws due, nothing is
    // written but the next time is still set.
    const std::vector<CStoredDraw> due = sampleDrawsBetween(localDrawTime(status->newestDay), now);
    if (!due.empty() && !store.ExtendSample(due, samplePool(due.back().numbers[0])))
        return; // try again at the next request
    // The cache is invalidated before the new time is published. The other way round, another
    // thread could skip this function and still be handed the feed without the new draws.
    feedCache.Invalidate();
    nextSampleDue = nextDrawTimeAfter(now);
}

void CDataService::Feed(const httplib::Request& request, httplib::Response& response)
{
    const std::optional<std::int32_t> uid = parseUid(request.matches[1].str());
    if (!uid)
        return refuse(response, 404, "not found");
    ExtendSample();
    // Holding the shared pointer keeps these parts alive for this request, even if another thread
    // replaces the cached copy meanwhile.
    const std::shared_ptr<const CSharedFeed> shared = feedCache.Get();
    // A missing shared part also leaves the predictions empty, so the single check below covers
    // both failures and protects the later use of `shared`.
    const std::optional<std::vector<PredictionRecord>> predictions =
        shared ? store.ReadPredictions(*uid) : std::nullopt;
    if (!predictions)
        return refuse(response, 500, "database unavailable");
    response.set_content(assembleFeedDocument(shared->parts, *predictions, clock()),
                         "text/xml; charset=utf-8");
}

void CDataService::Upload(const httplib::Request& request, httplib::Response& response)
{
    if (!isFormContentType(request.get_header_value("Content-Type")))
        return refuse(response, 400, "bad request: expected application/x-www-form-urlencoded");
    std::string problem;
    const std::optional<CUploadForm> form = parseUploadForm(request.body, &problem);
    if (!form)
        return refuse(response, 400, "bad request: " + problem);
    // "ok" is sent only after the store has committed. A client that missed the answer can send
    // the same form again, since the store counts it once.
    if (!store.AddPredictions(*form, clock()))
        return refuse(response, 500, "database unavailable");
    response.set_content("ok", plainText);
}

void CDataService::Status(httplib::Response& response)
{
    ExtendSample();
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return refuse(response, 500, "database unavailable");
    response.set_content(statusPage(*status, clock()), htmlText);
}

void CDataService::Log(const httplib::Request& request, const httplib::Response& response) const
{
    if (!logging)
        return;
    const auto now = std::chrono::steady_clock::now();
    const double ms = requestStart == std::chrono::steady_clock::time_point{}
                          ? 0.0
                          : std::chrono::duration<double, std::milli>(now - requestStart).count();
    // Cleared so that a later request on this thread that is refused before routing is logged with
    // 0.0 ms, not with the age of this one.
    requestStart = {};
    const std::time_t wall = std::time(nullptr);
    std::tm local{};
    localtime_r(&wall, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s %s %s %d %.1fms\n", stamp, request.method.c_str(), loggedTarget(request).c_str(),
                 response.status, ms);
}

int CDataService::Bind(const std::string& host, int port)
{
    const int bound = port == 0                          ? server->bind_to_any_port(host)
                      : server->bind_to_port(host, port) ? port
                                                         : -1;
    // The library listens with a backlog of 5, too few for a burst of clients: connections
    // beyond it wait for the kernel's SYN retry (a second or more). Listening again widens it.
    if (bound > 0 && listenSocket >= 0)
        ::listen(listenSocket, SOMAXCONN);
    return bound;
}

bool CDataService::Run()
{
    // Set before `stopRequested` is read, while Stop writes `stopRequested` before it reads
    // `runState`. Whichever comes first, either Run sees the request and never listens, or Stop
    // sees 1 and keeps asking.
    runState = 1;
    const bool served = stopRequested || server->listen_after_bind();
    runState = 2;
    return served;
}

void CDataService::Stop()
{
    stopRequested = true;
    // The library's stop acts only once it listens; keep asking until Run has returned.
    while (runState == 1) {
        server->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
