/*
 * Runs HttpExchange from Send to BodyText against test servers and checks what goes out and what
 * comes back: verbs, headers, charsets, retries, time limits, cancelling, redirects and the proxy
 * fallback. The usual path is to register handlers on the fixture's server, start it, send, and
 * compare the text with what the handlers stored in variables captured by reference. An atomic
 * counter in the fixture shows how many requests one Send made, which is how retries are seen. A
 * host that accepts but stays silent is played by a poll loop on its own thread. The last test
 * covers loading libcurl by name and needs no server.
 */
#include "server/CurlTransfer.h"
#include "server/HttpExchange.h"
#include "tests/server/TestHttpServer.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the calling thread in the given locale for the life of the object.
class CThreadLocale {
public:
    // newlocale returns null when the machine has no locale of that name, so a test has to ask
    // Valid() before it relies on the locale.
    explicit CThreadLocale(const char* name) : locale(newlocale(LC_ALL_MASK, name, nullptr))
    {
        // uselocale changes the calling thread only; threads of the test server keep the global
        // locale. Given null it changes nothing and just reports the current locale.
        previous = uselocale(locale);
    }
    ~CThreadLocale()
    {
        // The thread has to leave the locale before it is freed, since a locale object still in
        // use must not be released.
        uselocale(previous);
        freelocale(locale);
    }
    bool Valid() const { return locale != nullptr; }

private:
    locale_t locale;
    locale_t previous;
};

class HttpExchangeTest : public ::testing::Test {
protected:
    // Declared before the server, so that it outlives its handlers.
    std::atomic<int> requests{0};
    // GoogleTest builds a new fixture for each test, so routes and the request count never carry
    // over from one test to the next.
    CTestHttpServer http;

    // Short limits so that a stalled server costs a few seconds, not minutes.
    static HttpExchange::TimeLimits quickLimits() { return {2000, 500, 500}; }
};

TEST_F(HttpExchangeTest, GetSendsTheClientNameAndNoCookieAndReturnsTheBody)
{
    // Filled on a server thread and read here after Send. The server sends its answer only once
    // the handler has returned, so both are set by then.
    std::string agent, cookie;
    http.server.Get("/feed", [&](const httplib::Request& req, httplib::Response& res) {
        agent = req.get_header_value("User-Agent");
        cookie = req.get_header_value("Cookie");
        res.set_header("Set-Cookie", "session=1");
        res.set_content("<xml>ok</xml>", "text/xml; charset=utf-8");
    });
    http.Start();

    for (int i = 0; i < 2; ++i) { // a second exchange must not send the first one's cookie
        HttpExchange exchange(http.WideUrl("/feed"));
        // The verb is given in lower case on purpose: Send has to accept it whatever its case, as
        // the POST test does with "PoSt".
        EXPECT_TRUE(exchange.Send(L"get"));
        EXPECT_EQ(exchange.BodyText(), L"<xml>ok</xml>");
        EXPECT_EQ(agent, "WinHttpClient");
        EXPECT_EQ(cookie, "");
    }
}

TEST_F(HttpExchangeTest, PostSendsTheExtraHeadersAndTheBodyUnchanged)
{
    httplib::Request seen;
    http.server.Post("/Post/form", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        res.set_content("thanks", "text/plain");
    });
    http.Start();

    HttpExchange exchange(http.WideUrl("/Post/form"));
    // The lines are separated by CRLF, with none after the last. The server looks header names up
    // without regard to case, so "Content-type" is found as "Content-Type" below.
    exchange.SetExtraHeaders(L"Content-type: application/x-www-form-urlencoded\r\nX-Extra: two words");
    const std::string body(3000, 'a'); // long enough that a client might wait for 100 Continue
    exchange.SetBody(body.data(), body.size());
    EXPECT_TRUE(exchange.Send(L"PoSt"));

    EXPECT_EQ(exchange.BodyText(), L"thanks");
    // The odd case of "PoSt" must not reach the wire, because HTTP methods are case-sensitive.
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.get_header_value("Content-Length"), "3000");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.get_header_value("X-Extra"), "two words");
    EXPECT_EQ(seen.get_header_value("User-Agent"), "WinHttpClient");
    EXPECT_FALSE(seen.has_header("Expect"));
}

// A 404 or 500 still counts as success for Send: true means that a response came, not that the
// server was content with the request.
TEST_F(HttpExchangeTest, AnErrorStatusIsAResponseWithItsBody)
{
    http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    http.server.Post("/broken", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.status = 500;
        res.set_content("server fault", "text/plain");
    });
    http.Start();

    // This route does not touch the counter, so the check for one request at the end speaks for
    // the POST alone.
    HttpExchange get(http.WideUrl("/missing"));
    EXPECT_TRUE(get.Send(L"GET"));
    EXPECT_EQ(get.BodyText(), L"no such page");

    HttpExchange post(http.WideUrl("/broken"));
    EXPECT_TRUE(post.Send(L"POST"));
    EXPECT_EQ(post.BodyText(), L"server fault");
    EXPECT_EQ(requests, 1) << "an error status is not retried";
}

TEST_F(HttpExchangeTest, APageCutShortIsFetchedThreeTimesAndTheLastOneKept)
{
    std::atomic<bool> cookieSent{false};
    http.server.Get("/cut", [&](const httplib::Request& req, httplib::Response& res) {
        // The count is taken once per request, so that the cookie and the page of one attempt
        // carry the same number.
        const int n = ++requests;
        // The old value is kept in the "or", so one attempt that brings a cookie is remembered
        // even if a later one brings none.
        cookieSent = cookieSent || req.has_header("Cookie");
        res.set_header("Set-Cookie", "try=" + std::to_string(n));
        // The page opens with an HTML tag and has no closing one, which is what marks it as cut
        // short. All three attempts look like that, so Send gives up, keeps "attempt 3" and still
        // returns true.
        res.set_content("<HTML><body>attempt " + std::to_string(n), "text/html");
    });
    http.Start();

    HttpExchange exchange(http.WideUrl("/cut"));
    EXPECT_TRUE(exchange.Send(L"GET"));
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(exchange.BodyText(), L"<HTML><body>attempt 3");
    EXPECT_FALSE(cookieSent) << "no cookie carries over between attempts";
}

TEST_F(HttpExchangeTest, APageCutShortOnceIsReplacedByTheCompleteOne)
{
    http.server.Get("/flaky", [&](const httplib::Request&, httplib::Response& res) {
        // Request 1 gets the torn page and request 2 the whole one. The whole page opens with
        // "<html>" and closes with "</HTML>", so the search for the closing tag has to ignore
        // case; otherwise a third request would follow.
        res.set_content(++requests == 1 ? "<html><body>par" : "<html><body>whole</body></HTML>", "text/html");
    });
    http.server.Post("/flaky", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("<html>posted", "text/html");
    });
    http.Start();

    HttpExchange get(http.WideUrl("/flaky"));
    EXPECT_TRUE(get.Send(L"GET"));
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(get.BodyText(), L"<html><body>whole</body></HTML>");

    HttpExchange post(http.WideUrl("/flaky")); // only a GET checks for a page cut short
    EXPECT_TRUE(post.Send(L"POST"));
    // The counter runs on from the GET: two requests there and a single one for the POST, though
    // its page has no closing tag either.
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(post.BodyText(), L"<html>posted");
}

// One row of the charset table: the bytes and label the server sends, the locale of the thread
// that decodes them, and the text that must come out.
struct CharsetCase {
    const char* what;
    const char* contentType;
    // A std::string rather than a char pointer, so that a body can hold a NUL byte and keep its
    // full length.
    std::string body;
    const char* threadLocale;
    // Bad input shows as U+FFFD. E5 BC followed by "b" is the valid start of a three-byte
    // character and gives one mark, as does F0 9F 98 of a four-byte one. ED A0 80 would be a
    // surrogate, which UTF-8 forbids from its second byte on, so its three bytes give three marks.
    std::wstring expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CharsetCase. Without it a failing row would be printed as raw bytes instead of its description.
void PrintTo(const CharsetCase& c, std::ostream* out)
{
    *out << c.what;
}

class HttpCharsetTest : public HttpExchangeTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(HttpCharsetTest, DecodesTheBodyByItsLabelOrTheLocale)
{
    const CharsetCase& c = GetParam();
    http.server.Get("/text", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(c.body, c.contentType);
    });
    http.Start();

    // Set before the exchange is made and restored after it is destroyed, so Send and BodyText
    // both run under this locale.
    CThreadLocale locale(c.threadLocale);
    // Stops here when the locale is not installed; the rows that rely on the fallback would
    // otherwise fail for a reason unrelated to decoding.
    ASSERT_TRUE(locale.Valid()) << c.threadLocale;
    HttpExchange exchange(http.WideUrl("/text"));
    EXPECT_TRUE(exchange.Send(L"GET"));
    EXPECT_EQ(exchange.BodyText(), c.expected);
}

// "开奖" (the draw) in UTF-8 and in GBK; the locale is the fallback for missing or unknown labels.
const std::string drawUtf8 = "\xE5\xBC\x80\xE5\xA5\x96";
// Two bytes stand for each character here against three in UTF-8, so decoding with the wrong one
// of the two cannot give the expected text by chance.
const std::string drawGbk = "\xBF\xAA\xBD\xB1";

// Where a known label meets non-ASCII text, the locale is one that would decode it differently, so
// ignoring the label fails the row. With no label in the C locale, "a", six bytes and "b" become
// eight characters, six of them U+FFFD. Literals are split after a hex escape because the escape
// takes in all hex digits that follow: "\x80b" would be one escape, not a byte and a letter. The
// NUL row passes the length 5, since a plain literal would end at "ab".
INSTANTIATE_TEST_SUITE_P(
    Labels, HttpCharsetTest,
    ::testing::Values(CharsetCase{"UTF-8 in capitals", "text/xml; CHARSET=UTF-8", "<m>" + drawUtf8 + "</m>",
                                  "C", L"<m>开奖</m>"},
                      CharsetCase{"GB2312 read as GBK", "text/xml; charset=gb2312", "<m>" + drawGbk + "</m>",
                                  "C.UTF-8", L"<m>开奖</m>"},
                      CharsetCase{"a quoted label", "text/xml; charset=\"utf-8\"", drawUtf8, "C", L"开奖"},
                      CharsetCase{"no label: the locale's UTF-8", "text/xml", drawUtf8, "C.UTF-8", L"开奖"},
                      CharsetCase{"no label in the C locale: ASCII only", "text/xml", "plain", "C", L"plain"},
                      CharsetCase{"no label, C locale, non-ASCII: each byte replaced", "text/xml",
                                  "a" + drawUtf8 + "b", "C", L"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb"},
                      CharsetCase{"an unknown label falls back to the locale", "text/xml; charset=x-nonesuch",
                                  drawUtf8, "C.UTF-8", L"开奖"},
                      CharsetCase{"a bad UTF-8 byte is replaced, the rest is kept", "text/xml; charset=utf-8",
                                  "<m>" + drawUtf8 + "\xFF" + drawUtf8 + "</m>", "C",
                                  L"<m>开奖\uFFFD开奖</m>"},
                      CharsetCase{"a stray continuation byte and a cut-off sequence at the end",
                                  "text/plain; charset=utf-8",
                                  "a\x80"
                                  "b\xE5\xBC",
                                  "C", L"a\uFFFDb\uFFFD"},
                      CharsetCase{"a sequence cut short mid-text is one replacement, as at the end",
                                  "text/plain; charset=utf-8",
                                  "a\xE5\xBC"
                                  "b\xF0\x9F\x98"
                                  "c\xED\xA0\x80"
                                  "d",
                                  "C", L"a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFDd"},
                      CharsetCase{"a bad GBK byte is replaced", "text/xml; charset=gbk",
                                  drawGbk + "\xFF" + drawGbk, "C", L"开奖\uFFFD开奖"},
                      CharsetCase{"a NUL becomes SUB and the text goes on", "text/plain; charset=utf-8",
                                  std::string("ab\0cd", 5), "C", L"ab\x1A" L"cd"}));

TEST_F(HttpExchangeTest, ARefusedConnectionGivesNoResponseAndNoText)
{
    CRefusingPort nobody;
    HttpExchange exchange(nobody.Url());
    exchange.SetTimeLimits(quickLimits());
    EXPECT_FALSE(exchange.Send(L"GET"));
    EXPECT_EQ(exchange.BodyText(), L"");
}

TEST_F(HttpExchangeTest, AnotherVerbOrAnEmptyUrlSendsNothing)
{
    // This handler runs before a route is looked up, so it counts a request for any path, even
    // though no route is registered. Unhandled lets the normal handling go on.
    http.server.set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
        ++requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.Start();

    // The empty verb must not fall back to a default, and "GETX" shows that the whole word is
    // compared, not just its beginning.
    for (const wchar_t* verb : {L"PUT", L"DELETE", L"HEAD", L"", L"GETX"}) {
        HttpExchange exchange(http.WideUrl("/feed"));
        EXPECT_FALSE(exchange.Send(verb)) << verb;
        EXPECT_EQ(exchange.BodyText(), L"");
    }
    HttpExchange empty(L"");
    EXPECT_FALSE(empty.Send(L"GET"));
    EXPECT_EQ(requests, 0);
}

// A server that accepts connections, reads what comes and never answers.
class CSilentServer {
public:
    // Counted on the serving thread and read by the test while that thread still runs, hence
    // atomic.
    std::atomic<int> connections{0};

    CSilentServer() : listener(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still zero, so the system picks a free one; getsockname below
        // reads back which.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last, when the socket listens and the members Serve uses are set up. A client
        // can connect as soon as the constructor is done.
        thread = std::thread([this] { Serve(); });
    }
    ~CSilentServer()
    {
        // The order matters: the thread is told to stop and joined first, and only then are the
        // sockets it polls closed. The join is short, as poll wakes at least every 20 ms.
        stopping = true;
        thread.join();
        for (const int fd : accepted)
            close(fd);
        close(listener);
    }
    std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(port) + L"/stall"; }

private:
    int listener;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::vector<int> accepted; // touched by the serving thread only, until it has ended
    std::thread thread;

    void Serve()
    {
        while (!stopping) {
            // Built anew on each pass because accepted grows. Entry 0 is the listener and entry i
            // is accepted[i - 1], which is why the reading loop starts at 1.
            std::vector<pollfd> fds{{listener, POLLIN, 0}};
            for (const int fd : accepted)
                fds.push_back({fd, POLLIN, 0});
            // A timeout gives 0 and an error -1; both go back to look at stopping.
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            char buffer[4096];
            for (std::size_t i = 1; i < fds.size(); ++i) {
                // What arrives is thrown away and the connection stays open, so the client meets a
                // stall and not a closed connection.
                if (fds[i].revents & POLLIN)
                    (void)read(fds[i].fd, buffer, sizeof buffer);
            }
            if (fds[0].revents & POLLIN) {
                accepted.push_back(accept(listener, nullptr, nullptr));
                ++connections;
            }
        }
    }
};

TEST_F(HttpExchangeTest, AStalledServerCostsThreeAttemptsWithinTheReceiveLimit)
{
    CSilentServer silent;
    HttpExchange exchange(silent.Url());
    exchange.SetTimeLimits(quickLimits());
    // Connecting succeeds here, unlike with a refused port; it is the missing answer that ends
    // each attempt, and each new attempt shows up as one more connection.
    EXPECT_FALSE(exchange.Send(L"GET"));
    EXPECT_EQ(exchange.BodyText(), L"");
    EXPECT_EQ(silent.connections, 3);
}

// A server that sends one byte now and then never trips the inactivity limits; the overall
// limit ends the exchange anyway, with no response.
TEST_F(HttpExchangeTest, TheOverallLimitEndsAServerThatDribbles)
{
    std::atomic<bool> stop{false};
    http.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // The provider is called again and again until it returns false or ends the data. It never
        // ends the data, so the body goes on until stop is set.
        res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
            // Four naps of 50 ms put 200 ms between bytes, well below the 500 ms in quickLimits.
            // The wait is split up so that stop is noticed within about one nap.
            for (int i = 0; i < 4 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return !stop && sink.write("x", 1);
        });
    });
    http.Start();
    HttpExchange exchange(http.WideUrl("/slow"));
    HttpExchange::TimeLimits limits = quickLimits();
    // Leaves time for about seven bytes at 200 ms each, so the transfer is clearly under way when
    // the limit ends it.
    limits.total = 1500;
    exchange.SetTimeLimits(limits);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange.Send(L"GET"));
    const auto took = std::chrono::steady_clock::now() - started;
    // Makes the provider return false, so that the server's handler ends and the fixture can shut
    // down.
    stop = true;
    EXPECT_EQ(exchange.BodyText(), L"");
    EXPECT_LT(took, std::chrono::seconds(30)) << "the dribble goes on for minutes without the limit";
}

TEST_F(HttpExchangeTest, ACancelledExchangeEndsSoonWithNoResponse)
{
    CSilentServer silent;
    // No short limits are set here, so a quick end can only come from the cancel flag.
    HttpExchange exchange(silent.Url());
    std::atomic<bool> cancel{false};
    // The exchange gets the flag's address and another thread sets it while Send is running, so
    // the flag must be atomic and outlive the call.
    exchange.SetCancelFlag(&cancel);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange.Send(L"GET"));
    const auto took = std::chrono::steady_clock::now() - started;
    // The thread holds a reference to cancel and has to be joined before that goes out of scope.
    // The EXPECT above does not leave the test on failure, so the join is always reached.
    canceller.join();
    EXPECT_LT(took, std::chrono::seconds(30)) << "without the cancel, three attempts of 30 s";
    EXPECT_EQ(exchange.BodyText(), L"");
}

TEST_F(HttpExchangeTest, RedirectsAreFollowedAFewTimes)
{
    http.server.Get("/old",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    http.server.Get("/new", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("moved here", "text/plain; charset=utf-8");
    });
    http.server.Get("/loop", [&](const httplib::Request&, httplib::Response& res) {
        // In one attempt the first request and five followed redirects make 6; the sixth answer is
        // a redirect again and the attempt fails. Three attempts make 18.
        ++requests;
        res.set_redirect("/loop");
    });
    http.Start();

    HttpExchange moved(http.WideUrl("/old"));
    EXPECT_TRUE(moved.Send(L"GET"));
    EXPECT_EQ(moved.BodyText(), L"moved here");

    HttpExchange loop(http.WideUrl("/loop"));
    EXPECT_FALSE(loop.Send(L"GET"));
    EXPECT_EQ(loop.BodyText(), L"");
    EXPECT_EQ(requests, 3 * 6) << "each attempt: the request and five redirects";
}

TEST_F(HttpExchangeTest, WhenTheDirectRouteFailsTheConfiguredProxyIsTried)
{
    // The proxy is named only where the desktop's configuration is read, not where libcurl
    // looks (it ignores HTTP_PROXY in capitals for http), so only the fallback can find it.
    std::string target;
    http.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        // A client talking to an HTTP proxy puts the whole URL in the request line, so the target
        // shows both that the proxy was used and which address was wanted.
        target = req.target;
        res.set_content("via the proxy", "text/plain");
    });
    http.Start();
    CRefusingPort nobody;
    const std::wstring proxy = http.WideUrl();
    // The environment belongs to the whole process, so the variable is removed right after Send,
    // before the skip below can leave the test. Copying wide characters one by one is enough for a
    // plain ASCII URL.
    setenv("HTTP_PROXY", std::string(proxy.begin(), proxy.end()).c_str(), 1);

    HttpExchange exchange(nobody.Url());
    exchange.SetTimeLimits(quickLimits());
    const bool sent = exchange.Send(L"GET");
    unsetenv("HTTP_PROXY");
    // Skips only if nothing reached the proxy. If a request did arrive and Send still failed, the
    // test goes on and fails.
    if (!sent && target.empty())
        GTEST_SKIP() << "libproxy on this machine does not read the proxy environment";
    EXPECT_TRUE(sent);
    EXPECT_EQ(exchange.BodyText(), L"via the proxy");
    const std::wstring wanted = nobody.Url();
    EXPECT_EQ(target, std::string(wanted.begin(), wanted.end()));
}

} // namespace

// libcurl is opened by its soname when the first transfer runs; a machine without it is told
// why instead of failing to start.
TEST(CurlLibrary, TheSonameOpensAndAMissingLibraryIsNamed)
{
    // An empty string means that the library loaded; anything else is the reason it did not.
    // Below, a name that cannot be opened must appear in the reason, while a library that opens is
    // reported by the function it lacks.
    EXPECT_EQ(curlLoadProblem(curlSoname), "");
    const std::string problem = curlLoadProblem("libquorvel-no-such-curl.so.4");
    EXPECT_NE(problem.find("libquorvel-no-such-curl.so.4"), std::string::npos) << problem;
    // A library that opens but is no libcurl.
    EXPECT_EQ(curlLoadProblem("libc.so.6"), "curl_global_init is missing from it");
}
