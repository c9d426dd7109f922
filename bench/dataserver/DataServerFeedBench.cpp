// Feed requests per second and latency percentiles of the data server on loopback, over a
// database of 3,500 draws and 10,000 stored predictions: wrk at 100 and at 1,000 keep-alive
// connections, then the same while 1,000 slow clients are held open (half of them dripping a
// header one byte a second, half idle), and a normal client (a new connection per feed, as the
// program makes) among those slow clients. The baseline is the same feed built straight from the
// store, without HTTP, on one thread.
//
// Run: <build>/bin/quorvel_dataserver_bench [seconds per measurement, default 10]
#include "core/DrawCalendar.h"
#include "core/LotteryRules.h"
#include "dataserver/service/DataService.h"
#include "dataserver/service/FeedDocument.h"
#include "dataserver/store/SampleHistory.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "tests/support/SlowClients.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Measure splits this into two equal halves by integer division, so an even number keeps the count
// true: 1001 would give 500 + 500.
constexpr int slowClients = 1000;
constexpr int uids = 1000; // 10 predictions each
// Has to stay below uids, because fill stores predictions for uids 0 to 999 only. The baseline and
// the HTTP clients all ask for this uid, so they measure the same feed.
constexpr std::int32_t benchUid = 500;

// 3,500 draws: the sample history back to 2004 is about that many.
void fill(CSqliteDrawStore& store, std::int64_t now)
{
    std::vector<CStoredDraw> draws = sampleDrawsBetween(beijingDrawTime(20040101), now);
    if (draws.size() > 3500)
        draws.erase(draws.begin(), draws.end() - 3500);
    for (CStoredDraw& draw : draws)
        draw.source = DrawSource::withPrizes;
    store.MergeDraws(draws, CPoolReading{draws.back().winner[3], 1234567890});
    for (int u = 0; u < uids; ++u)
        for (int request = 0; request < 2; ++request) {
            CUploadForm form;
            form.uid = u;
            form.day = 20240101 + request;
            form.draw = 24001 + request;
            for (int k = 0; k < 5; ++k)
                form.entries.push_back({1 + k, 7, 12, 19, 25, 31, 1 + (u + k) % 16});
            store.AddPredictions(form, now);
        }
    std::printf("database: %zu draws, %d predictions\n", draws.size(), uids * 10);
}

void baseline(CSqliteDrawStore& store, std::int64_t now, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    long count = 0;
    std::size_t bytes = 0;
    const auto start = Clock::now();
    while (Clock::now() < end) {
        const std::optional<CFeedSnapshot> feed = store.ReadFeed(benchUid, 100);
        bytes = writeFeedDocument(*feed, now).size();
        ++count;
    }
    // Divides by the time really spent, since the last feed may finish after the deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("baseline, store + feed writer, 1 thread: %.0f feeds/s (%zu bytes each)\n", count / elapsed,
                bytes);
}

// Latencies are in milliseconds. A field that could not be filled stays 0, so a printed 0 can mean
// that there was no reading.
struct CLatency {
    double perSecond = 0, p50 = 0, p99 = 0;
    long failures = 0;
};

// "1.23ms", "850.00us", "10.60s" in milliseconds.
double wrkMilliseconds(const std::string& text)
{
    // atof stops at the unit, so "850.00us" gives 850 here and 0.85 after scaling. An empty field
    // gives 0.
    const double value = std::atof(text.c_str());
    if (text.find("us") != std::string::npos)
        return value / 1000;
    if (text.find("ms") != std::string::npos)
        return value;
    // Minutes can only be tested after "ms", which also contains an 'm'. "1.50m" becomes 90000,
    // and what is left counts as seconds: "10.60s" becomes 10600.
    if (text.find('m') != std::string::npos)
        return value * 60000;
    return value * 1000;
}

// Returns the word after the first occurrence of the label, without the padding spaces, or an
// empty string when the label is absent. "Requests/sec:   1234.56" gives "1234.56".
std::string wrkField(const std::string& output, const std::string& label)
{
    const std::size_t at = output.find(label);
    if (at == std::string::npos)
        return {};
    const std::size_t start = output.find_first_not_of(' ', at + label.size());
    return output.substr(start, output.find_first_of(" \n", start) - start);
}

// Adds up wrk's two error lines, each of which may be absent and then counts as 0. "Socket errors:
// connect 0, read 3, write 0, timeout 2" with "Non-2xx or 3xx responses: 7" gives 12.
long wrkErrors(const std::string& output)
{
    const std::size_t at = output.find("Socket errors:");
    long total = 0;
    if (at != std::string::npos) {
        // Cut to this one line, so that a word such as "read " is not found further down in the
        // output.
        const std::string line = output.substr(at, output.find('\n', at) - at);
        for (const char* name : {"connect ", "read ", "write ", "timeout "})
            if (const std::size_t n = line.find(name); n != std::string::npos)
                total += std::atol(line.c_str() + n + std::strlen(name));
    }
    // 26 is the length of the label, 25 characters, plus the space after it.
    if (const std::size_t at2 = output.find("Non-2xx or 3xx responses:"); at2 != std::string::npos)
        total += std::atol(output.c_str() + at2 + 26);
    return total;
}

// wrk's own figures for `connections` keep-alive connections; nothing when wrk is missing.
std::optional<CLatency> wrk(int port, int connections, double seconds)
{
    if (access("/usr/bin/wrk", X_OK) != 0)
        return std::nullopt;
    // The --latency option makes wrk print the distribution that p50 and p99 are read from. The
    // cast drops fractions of a second; main's minimum of 1 keeps the duration from becoming 0.
    const std::string command = "/usr/bin/wrk -t4 -c" + std::to_string(connections) + " -d" +
                                std::to_string(static_cast<int>(seconds)) +
                                "s --timeout 5s --latency http://127.0.0.1:" + std::to_string(port) +
                                "/index.php/Index/list_data14/uid/" + std::to_string(benchUid) + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until wrk closes its end of the pipe, so this call blocks for the whole
        // measurement.
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    CLatency result;
    result.perSecond = std::atof(wrkField(output, "Requests/sec:").c_str());
    const std::size_t distribution = output.find("Latency Distribution");
    if (distribution != std::string::npos) {
        // The search starts at the distribution because wrk prints other percentages above it: a
        // "72.50%" there would match the label "50%".
        const std::string rest = output.substr(distribution);
        result.p50 = wrkMilliseconds(wrkField(rest, "50%"));
        result.p99 = wrkMilliseconds(wrkField(rest, "99%"));
    }
    result.failures = wrkErrors(output);
    return result;
}

// A normal client as the program is one: a new connection for each feed, one at a time.
CLatency normalClient(int port, double seconds)
{
    const std::string path = "/index.php/Index/list_data14/uid/" + std::to_string(benchUid);
    std::vector<double> all;
    CLatency result;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        // Built anew in each round, and httplib connects inside Get, so each latency includes the
        // TCP connect.
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(3);
        client.set_read_timeout(3);
        client.set_keep_alive(false);
        const auto begin = Clock::now();
        const auto response = client.Get(path.c_str());
        // A failed request adds to failures only. Its time is in neither percentile, but it still
        // lengthens the period that perSecond is divided by.
        if (!response || response->status != 200)
            ++result.failures;
        else
            all.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::sort(all.begin(), all.end());
    result.perSecond = all.size() / std::chrono::duration<double>(Clock::now() - start).count();
    if (!all.empty()) {
        result.p50 = all[all.size() / 2];
        // For 200 samples this is index 198, the second slowest. With 100 samples or fewer it is
        // the slowest one.
        result.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return result;
}

void print(const char* what, const std::optional<CLatency>& figures)
{
    if (!figures) {
        std::printf("%-58s wrk not installed, skipped\n", what);
        return;
    }
    std::printf("%-58s %8.0f req/s  p50 %8.2f ms  p99 %8.2f ms  %ld errors\n", what, figures->perSecond,
                figures->p50, figures->p99, figures->failures);
    // Shows each line as soon as it is measured, even when stdout is a pipe or a file and
    // therefore buffered.
    std::fflush(stdout);
}

void measure(int port, double seconds)
{
    print("feed, 100 keep-alive connections (wrk)", wrk(port, 100, seconds));
    print("feed, 1000 keep-alive connections (wrk)", wrk(port, 1000, seconds));
    // Created after the first two measurements, so those run without slow clients. It lives until
    // the function returns and so covers the three that follow.
    CSlowClients slow(port, slowClients / 2, slowClients / 2);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // let them all connect
    std::printf("holding %d slow clients (%d dripping a header, %d idle)\n", slow.Open(), slowClients / 2,
                slowClients / 2);
    print("normal client, new connection per feed, slow clients held", normalClient(port, seconds));
    print("feed, 100 keep-alive connections, slow clients held", wrk(port, 100, seconds));
    print("feed, 1000 keep-alive connections, slow clients held", wrk(port, 1000, seconds));
    std::printf("slow clients still open %d, opened again after the server closed them %ld\n", slow.Open(),
                slow.Reopened());
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1. At the default, the five
    // measurements, the baseline and the pause take about 55 seconds.
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    std::printf("open file limit: %ld\n", raiseOpenFileLimit()); // 1000 clients and their server sockets
    // Done before the server thread starts, as changing the environment is not thread-safe. wrk
    // inherits the result.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel-ds-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block destroys the service first, then the store it refers to, and both before
        // the folder is deleted.
        const std::unique_ptr<CSqliteDrawStore> store =
            CSqliteDrawStore::Open((folder / "bench.sqlite3").string());
        if (!store) {
            std::printf("cannot open the database\n");
            return 0;
        }
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        fill(*store, now);
        // Runs before the service exists, so no server thread competes with it for the processor
        // or the store.
        baseline(*store, now, std::min(seconds, 3.0));

        CDataService service(
            *store, [] { return static_cast<std::int64_t>(std::time(nullptr)); }, "http://127.0.0.1");
        service.SetLogging(false);
        // Port 0 lets the system pick a free one. Binding before the thread starts means the port
        // is known when measure needs it.
        const int port = service.Bind("127.0.0.1", 0);
        std::thread server([&] { service.Run(); });
        measure(port, seconds);
        // Has to come before the join, which waits for Run to return.
        service.Stop();
        server.join();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
