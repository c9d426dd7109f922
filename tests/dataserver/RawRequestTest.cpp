// Hostile requests over a plain socket: what the server answers, what it logs, what it stores,
// and the connections it turns away or cuts.
#include "RawHttp.h"
#include "TestDataServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// A complete upload of 62 bytes: six reds, then the blue number 09, closed by a bar. Cases that
// announce its true length get it from form.size(), so the text can change without touching them.
const std::string form = "day=20240710&uid=4242&draw=24079&exports=03,07,12,19,25,31,09|";

// Adds no length header of its own, so a case can give two, a wrong one or none. Each line in
// extraHeaders must bring its own CRLF, because the "\r\n" added after it is the blank line that
// ends the headers.
std::string post(const std::string& extraHeaders, const std::string& body)
{
    return "POST /Post/post_exports2 HTTP/1.1\r\nHost: t\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\n" +
           extraHeaders + "\r\n" + body;
}

// A whole header line with its CRLF, so calls can be strung together: length(62) + length(5) gives
// two lines that contradict each other.
std::string length(std::size_t bytes)
{
    return "Content-Length: " + std::to_string(bytes) + "\r\n";
}

// A request hidden in a body: answered only if the server reads the body's length another way.
const std::string get = "GET /donate.html HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

// Appended behind a body that should already have been refused. An answer to it would add a second
// status to the list, so expecting exactly {400} also checks that it stays unanswered.
const std::string smuggled = "GET /donate.html HTTP/1.1\r\nHost: t\r\n\r\n";

// The body as one chunk, its size in hex, then the zero chunk that ends it. For the 62-byte form
// the first line is "3e\r\n", which is exactly the 4 bytes that the case with both headers
// announces as Content-Length: read that way, the form itself would be taken for the next request.
std::string chunked(const std::string& body)
{
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

// Looks for a part of a line and ignores the order of the lines; the table test below does its own
// search because there the order counts.
bool logHas(const std::vector<std::string>& log, const std::string& text)
{
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& log)
{
    std::string out;
    for (const std::string& line : log)
        out += line + "\n";
    return out;
}

// Sends each case to a server of its own, then checks the complete list of statuses, the order of
// the log lines, that the log holds printable ASCII alone, and that no prediction was stored.
TEST(RawRequests, EachIsAnsweredAsExpectedAndLoggedSafely)
{
    struct Case {
        const char* what;
        // A std::string and not a C string, since a request may contain zero bytes: the TLS hello
        // is built with its length of 11 for that reason.
        std::string bytes;
        // Compared as a whole, so an extra answer fails the case as a missing one does. An empty
        // list means that nothing starting with "HTTP/1." may come back.
        std::vector<int> statuses;
        std::vector<std::string> logged; // in the log lines, in this order
    };
    // In the pipelined case the last request asks for the connection to be closed, so the read can
    // end at the close and need not sit out its 2 s of silence. Its query value is expected in the
    // log as "...", and the control bytes of the next case as the visible text \x1B and \x0D.
    const Case cases[] = {
        {"two Content-Length headers",
         post(length(form.size()) + length(5), form + smuggled),
         {400},
         {"POST /Post/post_exports2 400"}},
        {"Transfer-Encoding with Content-Length",
         post("Transfer-Encoding: chunked\r\n" + length(4), chunked(form) + smuggled),
         {400},
         {"POST /Post/post_exports2 400"}},
        {"Transfer-Encoding other than chunked",
         post("Transfer-Encoding: gzip, chunked\r\n", chunked(form)),
         {400},
         {"POST /Post/post_exports2 400"}},
        {"pipelined GETs",
         "GET /donate.html HTTP/1.1\r\nHost: t\r\n\r\nGET /missing HTTP/1.1\r\nHost: t\r\n\r\n"
         "GET /index.php/Index/list_data14/uid/7 HTTP/1.1\r\nHost: t\r\n\r\n"
         "GET /donate.html?secret=1 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
         {200, 404, 200, 200},
         {"GET /donate.html 200", "GET /missing 404", "GET /index.php/Index/list_data14/uid/7 200",
          "GET /donate.html?secret=... 200"}},
        {"control characters in the method",
         "G\x1b[2J\rET / HTTP/1.1\r\nHost: t\r\n\r\n",
         {400},
         {"G\\x1B[2J\\x0DET / 400"}},
        {"an unknown method", "BREW / HTTP/1.1\r\nHost: t\r\n\r\n", {405}, {"BREW / 405"}},
        {"an oversized header",
         "GET / HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n",
         {431},
         {"- / - refused by the HTTP layer"}},
        {"a body past the limit",
         post(length(70000), std::string(70000, '1')),
         {400},
         {"POST /Post/post_exports2 400"}},
        // RFC 9112 says to reject these: a proxy in front may read them another way.
        {"two Host headers", "GET /donate.html HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", {400},
         {"GET /donate.html 400"}},
        {"a bare CR in a header value", "GET /donate.html HTTP/1.1\r\nHost: t\r\nX-A: 1\r2\r\n\r\n", {400},
         {"GET /donate.html 400"}},
        // The library adds a folded line's text to the header's name.
        {"a folded header line", "GET /donate.html HTTP/1.1\r\nHost: t\r\nX-A: 1\r\n 2 3\r\n\r\n", {400},
         {"GET /donate.html 400"}},
        // Chunked bodies are refused before a chunk is read: at once, where the library would
        // wait for 2^64 - 1 bytes or answer 500 to a chunk extension longer than its buffer.
        {"an impossible chunk size",
         post("Transfer-Encoding: chunked\r\n", "ffffffffffffffff\r\n" + form + "\r\n"),
         {411},
         {"POST /Post/post_exports2 411"}},
        {"a chunk extension of 100 KB",
         post("Transfer-Encoding: chunked\r\n", "5;" + std::string(100 * 1024, 'a') + "\r\nday=1\r\n0\r\n\r\n"),
         {411},
         {"POST /Post/post_exports2 411"}},
        {"a well-formed chunked upload", post("Transfer-Encoding: chunked\r\n", chunked(form)), {411},
         {"POST /Post/post_exports2 411"}},
        {"a target too long", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n", {414},
         {"HTTP layer:"}},
        {"HTTP/0.9", "GET /donate.html\r\n\r\n", {400}, {"HTTP layer:"}},
        {"the HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", {505}, {"HTTP layer:"}},
        {"a TLS hello", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11), {}, {"HTTP layer:"}},
    };
    for (const Case& c : cases) {
        // A new server for each case keeps its log and its count of predictions free of what
        // earlier cases did.
        CTestDataServer server;
        server.CaptureLog();
        server.Start();
        const std::string answer = rawExchange(server.Port(), c.bytes);
        EXPECT_EQ(responseStatuses(answer), c.statuses) << c.what << "\n" << answer.substr(0, 300);
        server.Stop();
        const std::vector<std::string> log = server.Log();
        std::size_t next = 0;
        for (const std::string& expected : c.logged) {
            // The search starts behind the previous match. After a miss, next is log.size() + 1,
            // and std::min brings that back to the end so that the iterator stays within the log.
            const auto found = std::find_if(
                log.begin() + static_cast<long>(std::min(next, log.size())), log.end(),
                [&](const std::string& line) { return line.find(expected) != std::string::npos; });
            EXPECT_NE(found, log.end()) << c.what << ": no line with " << expected << " in order in\n"
                                        << joined(log);
            next = static_cast<std::size_t>(found - log.begin()) + 1;
        }
        // Bytes from 0x80 up fail where char is signed, being negative, and where it is unsigned,
        // being above 0x7e. Tabs and line breaks inside a line fail too.
        for (const std::string& line : log)
            for (char ch : line)
                EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.what << ": raw byte in the log line " << line;
        // Several cases carry the complete form, so this shows that a refused request leaves
        // nothing behind in the store.
        EXPECT_EQ(server.Store().Status()->predictions, 0) << c.what;
    }
}

TEST(RawRequests, AHeaderDrippedPastTheDeadlineIsCutWhileOthersAreServed)
{
    CDataServiceOptions options = testServiceOptions();
    // Well below the time the whole drip needs: 233 bytes at 50 ms each take about 11.6 s, so the
    // cut has to come while bytes are still arriving.
    options.http.requestSeconds = 2;
    CTestDataServer server(nullptr, options);
    server.CaptureLog();
    server.Start();
    const int fd = rawConnect(server.Port());
    ASSERT_GE(fd, 0);
    // Ends without a blank line, so the request stays incomplete even if the last byte is sent.
    const std::string header = "GET / HTTP/1.1\r\nHost: t\r\nX-Slow: " + std::string(200, 'a');
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    std::string answer;
    for (std::size_t at = 0; at < header.size() && !closed; ++at) {
        ::send(fd, &header[at], 1, MSG_NOSIGNAL);
        // The 50 ms are both the pause between two bytes and the time spent listening for the
        // close. Each call resets `closed`, so the loop has to stop at the first close it sees.
        answer += rawRead(fd, 50ms, &closed);
    }
    const auto lasted = std::chrono::steady_clock::now() - start;
    ::close(fd);
    EXPECT_TRUE(closed) << "the dripping connection was never cut";
    // The connection is dropped without a response.
    EXPECT_TRUE(responseStatuses(answer).empty());
    EXPECT_LT(lasted, 30s);
    // The server answered others all along; the cut is in the log.
    EXPECT_EQ(responseStatuses(rawExchange(server.Port(), get)), std::vector<int>{200});
    server.Stop();
    EXPECT_TRUE(logHas(server.Log(), "- / - cut at its deadline")) << joined(server.Log());
}

TEST(RawRequests, ConnectionsBeyondTheLimitsAreRefusedAndLogged)
{
    struct Case {
        const char* what;
        // The limit under test is 3 and the other is 0. Three connections are still taken with the
        // 0 in place, so it does not mean that none are allowed.
        int total, perAddress;
        const char* logged;
    };
    const Case cases[] = {
        {"per address", 0, 3, "refusing connections from 127.0.0.2: 3 open, the limit per address is 3"},
        // In all, when none of those held can be shed to make room: each has sent its request
        // headers and waits for its body (the availability tests cover shedding).
        {"in all", 3, 0, "shedding load: 3 connections open, the limit is 3"},
    };
    for (const Case& c : cases) {
        CDataServiceOptions options = testServiceOptions();
        options.http.maxConnections = c.total;
        options.http.connectionsPerAddress = c.perAddress;
        options.http.limitLoopback = true;
        CTestDataServer server(nullptr, options);
        server.CaptureLog();
        server.Start();
        std::vector<int> held;
        // Announces 62 bytes of body and sends none, which leaves the server waiting and the
        // connection open.
        const std::string waitsForItsBody = post(length(form.size()), "");
        for (int i = 0; i < 3; ++i) {
            // A failed connect puts -1 here; the count then stays below 3 and the assertion after
            // the wait reports it.
            held.push_back(rawConnect(server.Port(), "127.0.0.2"));
            ::send(held.back(), waitsForItsBody.data(), waitsForItsBody.size(), MSG_NOSIGNAL);
        }
        // Held connections count once the server has taken them.
        for (int wait = 0; wait < 500 && server.Service().OpenConnections() < 3; ++wait)
            std::this_thread::sleep_for(10ms);
        // Waited for up to 5 s. Without all three open, a fourth connection would prove nothing
        // about the limit.
        ASSERT_EQ(server.Service().OpenConnections(), 3) << c.what;
        // Comes back empty whether the connect fails or the server closes without answering; both
        // count as refused.
        const std::string refused = rawExchange(server.Port(), get, 2000ms, "127.0.0.2");
        EXPECT_TRUE(responseStatuses(refused).empty()) << c.what;
        for (int fd : held)
            ::close(fd);
        // The server has to notice the closed sockets first, or the next request could still meet
        // the limit.
        for (int wait = 0; wait < 500 && server.Service().OpenConnections() > 0; ++wait)
            std::this_thread::sleep_for(10ms);
        // Room again once they are closed.
        EXPECT_EQ(responseStatuses(rawExchange(server.Port(), get, 2000ms, "127.0.0.2")),
                  std::vector<int>{200})
            << c.what;
        server.Stop();
        EXPECT_TRUE(logHas(server.Log(), c.logged)) << c.what << "\n" << joined(server.Log());
    }
}

} // namespace
