// The engine in four parts: this file holds CImpl (the library's callbacks: admitting a
// connection, reading a request, answering it or handing its work to the workers, and logging
// it) and the listening socket; RequestFraming.cpp what a request's framing and header lines may
// be, ConnectionWatchdog.cpp the deadline of each request and the shedding of connections,
// EngineLog.cpp the stamped and the throttled log lines.
#include "dataserver/service/HttpEngine.h"

#include "dataserver/service/ConnectionBudget.h"
#include "dataserver/service/LogWriter.h"
#include "dataserver/service/SafeText.h"
#include "dataserver/service/WorkPool.h"
#include "dataserver/service/internal/ConnectionWatchdog.h"
#include "dataserver/service/internal/EngineLog.h"
#include "dataserver/service/internal/RequestFraming.h"
#include "dataserver/store/DrawStore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t unreadBodyBytes = 1 << 20; // longer bodies are refused without reading
// Each connection's memory for the request and response heads: half the library's default, since
// the library zeroes all of it after every request; a request head of up to about 14 KiB fits.
constexpr std::size_t connectionMemory = 16 * 1024;
// Deferred work must be answered by its deadline. The store calls it makes give up this long
// before it, so that the work itself answers (503 when the database is busy) and its worker is
// free again; work stuck in a call that cannot be cut (a hung PostgreSQL) is answered by its
// fallback at the watchdog's last look before the deadline.
constexpr std::int64_t storeMarginMs = 250;

// Gives "?" for a null address or a family other than IPv4 and IPv6. Admit and ConnectionStarted
// both name the peer with this text to the budget, so both must go on using the same form.
std::string addressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address && address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

bool isLoopback(const sockaddr* address)
{
    if (address && address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address && address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a))
            return true;
        // An IPv4 client on an IPv6 socket appears as ::ffff:127.0.0.1. Bytes 12 to 15 hold the
        // IPv4 address, so byte 12 is its first part.
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
    }
    return false;
}

// Asks the socket itself, so that binding to port 0 still yields the port the system chose. Other
// families, such as Unix sockets, give -1.
int boundPort(int socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

} // namespace

// State shared by the library's threads, the workers and the watchdog. A request passes through
// UriSeen, several calls of Access, Handle, Answer and Completed; with deferred work, Defer
// suspends the connection after Handle and Settle resumes it, and Access then sends the answer.
// The CConnection attached to the socket carries the request's state between these calls and is
// reset by Completed for the next request on the same connection.
class CHttpEngine::CImpl {
public:
    CImpl(CHttpEngineOptions options, Handler handler)
        : options(options), handler(std::move(handler)),
          budget(options.maxConnections, options.connectionsPerAddress, options.limitLoopback),
          log([writer = std::make_shared<CLogWriter>(STDERR_FILENO)](const std::string& line) {
              writer->Write(line);
          })
    {
    }

    CHttpEngineOptions options;
    Handler handler;
    CConnectionBudget budget;
    int listenSocket = -1;
    MHD_Daemon* daemon = nullptr;

    CEngineLog log;
    CConnectionWatchdog watchdog;

    std::unique_ptr<CWorkPool> workers;
    std::mutex deferredMutex; // guards `deferred`, `ending` and each job's settling with its resume
    std::unordered_set<std::shared_ptr<CDeferred>> deferred;
    // Set by SettleAll and cleared by Start. While it is set, Defer answers new work with its
    // fallback at once.
    bool ending = false;

    void Log(const std::string& line) { log.Log(line); }

    void LogRequest(const CConnection& c, const std::string& method, int status)
    {
        // Runs from c.start, set when the request line was seen, so it includes receiving headers
        // and body and any wait for a worker.
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - c.start).count();
        char time[32];
        std::snprintf(time, sizeof time, " %.1fms", ms);
        Log(escapeForLog(method) + " " + loggedTarget(c.target) + " " + std::to_string(status) + time);
    }

    // A request that got no answer of ours: the library refused it, or it was cut or abandoned.
    // Such lines come in floods (slow clients by the thousand): one a second per reason.
    void LogUnanswered(const CConnection& c, const char* why)
    {
        log.Throttled(why, "- " + (c.requestSeen ? loggedTarget(c.target) : std::string("-")) + " - " + why +
                               " (from " + c.peer + ")");
    }

    static const char* UnansweredReason(const CConnection& c, MHD_RequestTerminationCode code)
    {
        // Looked at before the library's code: a cut also ends the request with some code of the
        // library, which would hide the real reason.
        if (c.cut)
            return c.cutWhy.load() ? c.cutWhy.load() : "cut at its deadline: not whole in time";
        if (code == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED)
            return "closed: idle too long";
        if (code == MHD_REQUEST_TERMINATED_WITH_ERROR)
            return "refused by the HTTP layer: malformed or too large";
        return "cut short by the client";
    }

    // Returns what ConnectionStarted stored for the socket. It can be null, so each callback
    // checks it before use.
    static CConnection* ConnectionOf(MHD_Connection* connection)
    {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<CConnection*>(info->socket_context) : nullptr;
    }

    // The library keeps the body until the last byte is sent; it takes it over, uncopied, and
    // sends pieces one after another from where they are.
    static MHD_Response* Body(CHttpResponse& response)
    {
        if (response.pieces.empty()) {
            // The string goes to the heap first because its bytes must stay in place until sent.
            // The pointer is taken after the move, since a short string keeps its characters
            // inside the object.
            auto* body = new std::string(std::move(response.body));
            MHD_Response* out = MHD_create_response_from_buffer_with_free_callback_cls(
                body->size(), body->data(), [](void* cls) { delete static_cast<std::string*>(cls); }, body);
            // On success the callback deletes the body; on failure the callback is never called,
            // so it is deleted here.
            if (!out)
                delete body;
            return out;
        }
        // Holds a share of each piece, so a cached text replaced meanwhile stays alive until this
        // answer is sent. `parts` may go when this returns, as the library copies the list, though
        // not the bytes it points at.
        auto* held = new std::vector<std::shared_ptr<const std::string>>(std::move(response.pieces));
        std::vector<MHD_IoVec> parts;
        parts.reserve(held->size());
        for (const std::shared_ptr<const std::string>& piece : *held)
            if (piece && !piece->empty())
                parts.push_back({piece->data(), piece->size()});
        MHD_Response* out = MHD_create_response_from_iovec(
            parts.data(), static_cast<unsigned>(parts.size()),
            [](void* cls) { delete static_cast<std::vector<std::shared_ptr<const std::string>>*>(cls); }, held);
        if (!out)
            delete held;
        return out;
    }

    void Answer(MHD_Connection* connection, CConnection& c, const std::string& method,
                CHttpResponse& response)
    {
        MHD_Response* out = Body(response);
        if (!out)
            return;
        MHD_add_response_header(out, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
        for (const auto& [name, value] : response.headers)
            MHD_add_response_header(out, name.c_str(), value.c_str());
        if (response.close)
            MHD_add_response_header(out, MHD_HTTP_HEADER_CONNECTION, "close");
        MHD_queue_response(connection, static_cast<unsigned>(response.status), out);
        // Queueing takes a reference of its own; this drops ours, and the library frees the
        // response after sending it.
        MHD_destroy_response(out);
        // Makes Access drop body bytes that still come, and keeps Completed from logging the
        // request as unanswered.
        c.answered = true;
        LogRequest(c, method, response.status);
    }

    void Refuse(MHD_Connection* connection, CConnection& c, const std::string& method, int status,
                const std::string& reason)
    {
        CHttpResponse response;
        response.Set(status, reason + "\n");
        // The request may have been refused with its body unread, so the connection is not kept
        // for another request.
        response.close = true;
        Answer(connection, c, method, response);
    }

    CHttpRequest Request(MHD_Connection* connection, const CConnection& c, const char* url,
                         const char* method) const
    {
        CHttpRequest request;
        request.method = method;
        request.path = url;
        request.target = c.target;
        request.peer = c.peer;
        request.loopback = c.loopback;
        request.body = c.body;
        // Has no captures, so that it converts to the C callback the library wants; the target
        // vector travels in `cls`. A null value becomes an empty string, so `?a` and `?a=` look
        // alike to the handler.
        const auto collect = [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(
                key ? key : "", value ? value : "");
            return MHD_YES;
        };
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &request.query);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &request.headers);
        return request;
    }

    // The answer when deferred work cannot be had in time: the handler's fallback, else 503.
    void FallBack(CDeferred& job)
    {
        // `base` is the response as the handler left it before deferring, so headers set there are
        // kept. A fallback that throws may have changed part of the answer, which is why it is
        // reset again below.
        job.answer = job.base;
        if (job.fallback) {
            try {
                job.fallback(job.answer);
                return;
            } catch (...) {
                job.answer = job.base;
            }
        }
        job.answer.Set(503, "service unavailable: the database did not answer in time; try again later\n");
        job.answer.headers.emplace_back("Retry-After", std::to_string(options.retryAfterSeconds));
    }

    // Settles the job once, under deferredMutex: `answer` made by its work, or (null) its
    // fallback's. The connection then goes on with the answer.
    bool Settle(const std::shared_ptr<CDeferred>& job, int state, CHttpResponse* answer)
    {
        // State 0 is open, 1 answered by the work, 2 answered by the fallback. Only the first swap
        // away from 0 succeeds: a worker that finishes after the fallback gets false, and its
        // answer is dropped.
        int expected = 0;
        if (!job->state.compare_exchange_strong(expected, state))
            return false;
        // The answer must be complete before the resume below, because the library's thread may
        // read it at once. FallBack runs under deferredMutex, so a slow fallback would hold up all
        // other deferred requests.
        if (answer)
            job->answer = std::move(*answer);
        else
            FallBack(*job);
        deferred.erase(job);
        MHD_resume_connection(job->connection);
        return true;
    }

    void RunDeferred(const std::shared_ptr<CDeferred>& job)
    {
        if (job->state.load() != 0)
            return; // answered by its fallback while it waited
        // Works on a copy, so that `base` stays untouched for FallBack, which the watchdog may run
        // while the work is still going on.
        CHttpResponse answer = job->base;
        // Counted from when the work was deferred, not from now, so time in the queue is used up
        // too: deferred at 10000 with workMs 2000, its store calls give up at 11750.
        const CStoreDeadline storeDeadline(
            CStoreDeadline::Clock::time_point(std::chrono::milliseconds(job->deadlineMs - storeMarginMs)));
        try {
            job->work(answer);
        } catch (...) {
            answer = job->base;
            answer.Set(500, "internal error\n");
        }
        // Taken only after the work has ended, so slow store calls do not block Defer or the
        // watchdog.
        std::lock_guard<std::mutex> lock(deferredMutex);
        Settle(job, 1, &answer);
    }

    // Suspends the connection and hands the handler's work to the workers; when they cannot take
    // it, the fallback answers at once.
    void Defer(MHD_Connection* connection, CConnection& c, CHttpResponse& response)
    {
        auto job = std::make_shared<CDeferred>();
        job->connection = connection;
        job->work = std::move(response.deferred);
        job->fallback = std::move(response.fallback);
        // A moved-from std::function may still hold a target, so both are cleared before the rest
        // of the response becomes `base`.
        response.deferred = response.fallback = nullptr;
        job->base = std::move(response);
        job->deadlineMs = steadyMilliseconds() + options.workMs;
        // Access recognises the resumed request by this, so it must be set before the connection
        // can be resumed.
        c.job = job;
        // Held from the insertion until the work is posted. A worker may finish at once, but it
        // then waits for this lock in RunDeferred, so the connection cannot be resumed before it
        // is suspended.
        std::lock_guard<std::mutex> lock(deferredMutex);
        deferred.insert(job);
        MHD_suspend_connection(connection);
        if (ending || !workers || !workers->Post([this, job] { RunDeferred(job); })) {
            Settle(job, 2, nullptr);
            log.Throttled("work queue full", "every database worker is taken and " +
                                                 std::to_string(options.queuedWork) +
                                                 " requests wait: answered without the database");
        }
    }

    // Answers without it the deferred work whose deadline comes before the watchdog's next look
    // (on the watchdog's thread), so that no answer comes after its deadline.
    void SettleLate()
    {
        const std::int64_t now = steadyMilliseconds();
        std::lock_guard<std::mutex> lock(deferredMutex);
        // Collected first because Settle erases from `deferred`, which would invalidate the
        // iterator of the loop. The copies also keep each job alive while it is settled.
        std::vector<std::shared_ptr<CDeferred>> late;
        // If looks came 50 ms apart, a job due at 12000 would be settled by a look at 11950 or
        // later, not left for one that might come after 12000.
        for (const std::shared_ptr<CDeferred>& job : deferred)
            if (now + CConnectionWatchdog::lookMs >= job->deadlineMs)
                late.push_back(job);
        for (const std::shared_ptr<CDeferred>& job : late)
            Settle(job, 2, nullptr);
        if (!late.empty())
            log.Throttled("late", "the database did not answer within " + std::to_string(options.workMs) +
                                      " ms: requests answered without it");
    }

    // Ends every suspended request with its fallback, so that the library may stop.
    void SettleAll()
    {
        std::lock_guard<std::mutex> lock(deferredMutex);
        // Set under the same lock as the sweep: a Defer that got the lock earlier is swept here,
        // and a later one sees the flag. Either way no connection stays suspended.
        ending = true;
        // A copy, since each Settle removes its job from the set.
        const std::vector<std::shared_ptr<CDeferred>> all(deferred.begin(), deferred.end());
        for (const std::shared_ptr<CDeferred>& job : all)
            Settle(job, 2, nullptr);
    }

    void Handle(MHD_Connection* connection, CConnection& c, const char* url, const char* method)
    {
        CHttpResponse response;
        c.handling = true;
        if (c.bodyTooLong) {
            response.Set(400, "bad request: the body is too long\n");
            response.close = true;
        } else {
            // An exception must not pass through the library's C code. The response is replaced
            // whole, as the handler may have filled part of it, including deferred work.
            try {
                handler(Request(connection, c, url, method), response);
            } catch (...) {
                response = CHttpResponse{};
                response.Set(500, "internal error\n");
            }
        }
        if (response.deferred)
            return Defer(connection, c, response);
        Answer(connection, c, method, response);
    }

    // Called several times for a request: once when the headers are in, once for each piece of the
    // body, once with size 0 at its end, and again after a resume. Returning MHD_NO closes the
    // connection; MHD_YES without an answer asks for the next call.
    MHD_Result Access(MHD_Connection* connection, const char* url, const char* method, const char* data,
                      std::size_t* size, void** requestContext)
    {
        CConnection* c = ConnectionOf(connection);
        if (!c)
            return MHD_NO;
        if (*requestContext == nullptr) { // the headers are in; the body (if any) is to come
            *requestContext = c;
            watchdog.Enter(c, CConnection::Phase::busy);
            // Normally UriSeen has filled these in. Otherwise the target is `url`, which comes
            // without the query.
            if (!c->requestSeen) {
                c->requestSeen = true;
                c->target = url;
                c->start = SteadyClock::now();
            }
            if (!isToken(method)) {
                Refuse(connection, *c, method, 400, "bad request: not a method");
                return MHD_YES;
            }
            int status = 400;
            const char* problem = framingProblem(connection, &status);
            if (!problem) {
                // framingProblem can set another status, such as 411, so it is put back to 400
                // before the header lines are checked.
                status = 400;
                problem = headerProblem(connection);
            }
            if (problem) {
                Refuse(connection, *c, method, status,
                       std::string(status == 411 ? "length required: " : "bad request: ") + problem);
                return MHD_YES;
            }
            const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            // Decided by the declared length, before any of the body is taken. A number too large
            // for strtoull becomes its maximum and is refused as well. Between maxBodyBytes and
            // this limit, the body is read and dropped, and Handle answers 400.
            if (length && std::strtoull(length, nullptr, 10) > unreadBodyBytes) {
                Refuse(connection, *c, method, 400, "bad request: the body is too long");
                return MHD_YES;
            }
            return MHD_YES;
        }
        // Must come before the checks below, which would otherwise hand the request to the handler
        // a second time. Moving the pointer out empties c->job for the next request, and the local
        // copy keeps the answer alive while it is sent.
        if (c->job) { // resumed: the deferred work or its fallback answered
            const std::shared_ptr<CDeferred> job = std::move(c->job);
            Answer(connection, *c, method, job->answer);
            return MHD_YES;
        }
        if (c->answered) {
            *size = 0; // refused already: the rest is dropped
            return MHD_YES;
        }
        if (*size > 0) {
            // With a limit of 100, 90 bytes held and 20 arriving set the flag and nothing is
            // added; 10 arriving would just fit. The bytes count as received either way, and size
            // 0 tells the library they were consumed.
            if (c->body.size() + *size > options.maxBodyBytes)
                c->bodyTooLong = true;
            else
                c->body.append(data, *size);
            c->received += *size;
            *size = 0;
            return MHD_YES;
        }
        // Size 0 with nothing answered means the body is complete, so the handler sees it whole.
        Handle(connection, *c, url, method);
        return MHD_YES;
    }

    // Runs at the end of each request, answered or not, and clears what the next one on this
    // connection must not inherit.
    void Completed(MHD_Connection* connection, void** requestContext, MHD_RequestTerminationCode code)
    {
        *requestContext = nullptr;
        CConnection* c = ConnectionOf(connection);
        if (!c)
            return;
        if (c->requestSeen && !c->answered) {
            LogUnanswered(*c, UnansweredReason(*c, code));
            // Remembers that a cut has had its log line, so that ConnectionClosed does not write a
            // second one.
            c->cutLogged = c->cut;
        }
        c->requestSeen = c->answered = c->bodyTooLong = false;
        c->target.clear();
        c->body.clear();
        c->received = 0;
        c->waitSince = steadyMilliseconds();
        c->handling = false;
        watchdog.Enter(c, CConnection::Phase::idle);
    }

    // Runs as soon as the request line is read, before the headers. It gets the target with its
    // query, which Access is not given, and starts the request's clock.
    void UriSeen(MHD_Connection* connection, const char* uri)
    {
        CConnection* c = ConnectionOf(connection);
        if (!c)
            return;
        c->requestSeen = true;
        c->answered = false;
        c->target = uri ? uri : "";
        c->start = SteadyClock::now();
        watchdog.EnterIfIdle(c, CConnection::Phase::headers);
    }

    void ConnectionStarted(MHD_Connection* connection, void** socketContext)
    {
        // Owned through the socket context from here on; ConnectionClosed deletes it.
        auto* c = new CConnection();
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            c->fd = info->connect_fd;
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
            c->peer = addressText(info->client_addr);
            c->loopback = isLoopback(info->client_addr);
        }
        c->waitSince = steadyMilliseconds();
        *socketContext = c;
        // Admit only checks the budget; the count rises here and falls in ConnectionClosed.
        // c->peer must not change in between, since both calls name the address by it.
        budget.Opened(c->peer);
        watchdog.Add(c);
    }

    void ConnectionClosed(void** socketContext)
    {
        auto* c = static_cast<CConnection*>(*socketContext);
        if (!c)
            return;
        *socketContext = nullptr;
        // Two cases still need a line: a cut not logged yet, such as an idle connection that was
        // shed, and a request that was seen but never answered.
        if ((c->cut && !c->cutLogged) || (c->requestSeen && !c->answered))
            LogUnanswered(*c, UnansweredReason(*c, MHD_REQUEST_TERMINATED_WITH_ERROR));
        // The socket closes after this returns, so the watchdog never shuts down a reused one.
        watchdog.Remove(c);
        budget.Closed(c->peer);
        delete c;
    }

    bool Admit(const sockaddr* address)
    {
        const std::string peer = addressText(address);
        switch (budget.Check(peer, isLoopback(address))) {
        case CConnectionBudget::Verdict::admit:
            return true;
        case CConnectionBudget::Verdict::full:
            // Gives the reason of the connection being closed, or null when none can go. The new
            // connection is let in without waiting for the old one to close, so the number open
            // may briefly pass the limit.
            if (const char* shed = watchdog.ShedForRoom()) {
                log.Throttled(shed, "connections at the limit of " + std::to_string(budget.Total()) +
                                        ": the oldest " + (std::string(shed).find("idle") != std::string::npos
                                                               ? "idle connection"
                                                               : "connection without its request headers") +
                                        " is closed to make room for a new one");
                return true;
            }
            log.Throttled("full", "shedding load: " + std::to_string(budget.Open()) +
                                      " connections open, the limit is " + std::to_string(budget.Total()) +
                                      "; new connections are refused");
            return false;
        case CConnectionBudget::Verdict::addressFull:
            log.Throttled("address full", "refusing connections from " + peer + ": " +
                                              std::to_string(budget.OpenFrom(peer)) +
                                              " open, the limit per address is " +
                                              std::to_string(budget.PerAddress()));
            return false;
        }
        return false;
    }

    // The library's own messages: a request it refused before we saw it, among others.
    void LibraryMessage(const char* format, va_list arguments)
    {
        char text[512];
        // Cuts the message at 511 characters and still ends it with a null.
        std::vsnprintf(text, sizeof text, format, arguments);
        std::string line = text;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        // Throttled by the format, not the finished text, so messages that differ only in their
        // arguments count as one kind.
        log.Throttled(format, "HTTP layer: " + escapeForLog(line));
    }
};

namespace {

// The library calls plain functions; this one and those below turn `cls` back into the CImpl that
// Start passed and forward the call.
MHD_Result onAccess(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                    const char* data, std::size_t* size, void** requestContext)
{
    return static_cast<CHttpEngine::CImpl*>(cls)->Access(connection, url, method, data, size, requestContext);
}

MHD_Result onAccept(void* cls, const sockaddr* address, socklen_t)
{
    // MHD_NO makes the library close the socket without a connection, so ConnectionStarted does
    // not run and nothing is counted.
    return static_cast<CHttpEngine::CImpl*>(cls)->Admit(address) ? MHD_YES : MHD_NO;
}

void onCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                 MHD_RequestTerminationCode code)
{
    static_cast<CHttpEngine::CImpl*>(cls)->Completed(connection, requestContext, code);
}

void* onUri(void* cls, const char* uri, MHD_Connection* connection)
{
    static_cast<CHttpEngine::CImpl*>(cls)->UriSeen(connection, uri);
    // The library uses this as the first value of the request context. It must be null, because
    // Access recognises the first call of a request by that.
    return nullptr;
}

void onLibraryMessage(void* cls, const char* format, va_list arguments)
{
    static_cast<CHttpEngine::CImpl*>(cls)->LibraryMessage(format, arguments);
}

void onConnection(void* cls, MHD_Connection* connection, void** socketContext,
                  MHD_ConnectionNotificationCode code)
{
    auto* impl = static_cast<CHttpEngine::CImpl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        impl->ConnectionStarted(connection, socketContext);
    else
        impl->ConnectionClosed(socketContext);
}

} // namespace

CHttpEngine::CHttpEngine(CHttpEngineOptions options, Handler handler)
    : impl(std::make_unique<CImpl>(options, std::move(handler)))
{
}

CHttpEngine::~CHttpEngine()
{
    Stop();
    // Stop sets the descriptor to -1 after a run, so this closes only a socket the engine holds
    // but was not serving.
    if (impl->listenSocket >= 0)
        ::close(impl->listenSocket);
}

int CHttpEngine::Listen(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // An empty host passes null, which together with AI_PASSIVE means all local addresses.
    // AI_NUMERICSERV keeps the port from being looked up as a service name.
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int socket = -1;
    // Takes the first address that can be both bound and listened on; one that fails is closed and
    // the next is tried.
    for (addrinfo* a = found; a && socket < 0; a = a->ai_next) {
        socket = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (socket < 0)
            continue;
        const int yes = 1;
        // Allows binding again soon after a restart, while old connections still linger in
        // TIME_WAIT.
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(socket, a->ai_addr, a->ai_addrlen) != 0 || ::listen(socket, SOMAXCONN) != 0) {
            ::close(socket);
            socket = -1;
        }
    }
    freeaddrinfo(found);
    if (socket < 0)
        return -1;
    const int bound = Adopt(socket);
    if (bound < 0)
        ::close(socket);
    return bound;
}

// Takes the socket over only on success, and from then on the engine closes it. On -1 it remains
// the caller's, which is why Listen closes it itself.
int CHttpEngine::Adopt(int listeningSocket)
{
    int listening = 0;
    socklen_t length = sizeof listening;
    // Set only once listen() was called, so a socket that is merely bound is turned down, as is a
    // connected one.
    if (getsockopt(listeningSocket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
        return -1;
    const int port = boundPort(listeningSocket);
    if (port < 0)
        return -1;
    // Several threads may wake for one connection; a blocking accept would hold up those that find
    // it already taken.
    fcntl(listeningSocket, F_SETFL, fcntl(listeningSocket, F_GETFL) | O_NONBLOCK);
    // Replaces a socket taken over earlier, but adopting the same descriptor again must not close
    // it.
    if (impl->listenSocket >= 0 && impl->listenSocket != listeningSocket)
        ::close(impl->listenSocket);
    impl->listenSocket = listeningSocket;
    return port;
}

bool CHttpEngine::Start()
{
    if (impl->daemon)
        return true;
    if (impl->listenSocket < 0)
        return false;
    // For maxConnections 1000 the libraryLimit is 2064; for 0 or less it is 1048576.
    const CHttpEngineOptions& o = impl->options;
    // The library's own limit stays above ours: it splits it among its threads, ours is exact.
    const unsigned libraryLimit =
        o.maxConnections > 0 ? static_cast<unsigned>(o.maxConnections) * 2 + 64 : 1u << 20;
    {
        // Must be ready before the daemon starts, since requests can arrive before
        // MHD_start_daemon returns. `ending` is cleared here because an earlier Stop leaves it
        // set.
        std::lock_guard<std::mutex> lock(impl->deferredMutex);
        impl->ending = false;
        impl->workers =
            std::make_unique<CWorkPool>(o.workers, static_cast<std::size_t>(std::max(o.queuedWork, 1)));
    }
    // Defer depends on MHD_ALLOW_SUSPEND_RESUME. Port 0 has no effect because the listening socket
    // is given. The idle time is at least 1, as the library takes 0 to mean no timeout.
    impl->daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG, 0, onAccept, impl.get(),
        onAccess, impl.get(), MHD_OPTION_EXTERNAL_LOGGER, onLibraryMessage, impl.get(),
        MHD_OPTION_LISTEN_SOCKET, impl->listenSocket, MHD_OPTION_THREAD_POOL_SIZE,
        static_cast<unsigned>(o.threads > 0 ? o.threads : 1), MHD_OPTION_CONNECTION_LIMIT, libraryLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(o.idleSeconds > 0 ? o.idleSeconds : 1),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory, MHD_OPTION_NOTIFY_COMPLETED, onCompleted,
        impl.get(), MHD_OPTION_NOTIFY_CONNECTION, onConnection, impl.get(), MHD_OPTION_URI_LOG_CALLBACK,
        onUri, impl.get(), MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    if (!impl->daemon)
        return false;
    CWatchdogOptions watch;
    watch.requestSeconds = o.requestSeconds;
    watch.pressureSeconds = o.pressureSeconds;
    watch.minBytesPerSecond = o.minBytesPerSecond;
    watch.total = o.maxConnections;
    // The callbacks hold a plain pointer to CImpl, which is valid for as long as they run, because
    // Stop ends the watchdog and the destructor calls Stop first.
    watch.openNow = [impl = impl.get()] { return impl->budget.Open(); };
    impl->watchdog.Start(
        std::move(watch),
        [impl = impl.get()](const char* kind, const std::string& line) { impl->log.Throttled(kind, line); },
        [impl = impl.get()] { impl->SettleLate(); });
    return true;
}

void CHttpEngine::Stop()
{
    if (!impl->daemon)
        return;
    // The order matters: the watchdog ends first, so it no longer looks at connections; then
    // suspended ones are resumed, as the library cannot stop with any left; the workers go after
    // the daemon. Work still running by then finds its job settled, so Settle returns before
    // touching the connection.
    impl->watchdog.Stop();
    impl->SettleAll();
    MHD_stop_daemon(impl->daemon); // closes the listening socket too
    impl->workers.reset();         // lets running work end; it answers nobody now
    impl->daemon = nullptr;
    impl->listenSocket = -1;
}

void CHttpEngine::SetLogSink(LogSink sink)
{
    impl->log.SetSink(std::move(sink));
}

int CHttpEngine::OpenConnections() const
{
    return impl->budget.Open();
}

// Goes through the same throttle as the engine's own lines, so a kind already used there would
// share its limit.
void CHttpEngine::LogThrottled(const std::string& kind, const std::string& line)
{
    impl->log.Throttled(kind, line);
}
