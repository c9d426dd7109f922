// Feed requests per second and latency percentiles of the data server for 100 concurrent
// keep-alive clients on loopback, over a database of 3,500 draws and 10,000 stored predictions.
// The baseline is the same feed built straight from the store, without HTTP, on one thread.
// With wrk installed, `wrk -t2 -c100 -d<seconds>s --latency` runs against the same server too.
//
// Run: <build>/bin/quorvel_dataserver_bench [seconds per measurement, default 10]
#include "core/LotteryRules.h"
#include "dataserver/DataService.h"
#include "dataserver/FeedDocument.h"
#include "dataserver/SampleHistory.h"
#include "dataserver/SqliteDrawStore.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int clients = 100;
constexpr int uids = 1000; // 10 predictions each
constexpr std::int32_t benchUid = 500;

// 3,500 draws: the sample history back to 2004 is about that many.
void fill(CSqliteDrawStore& store, std::int64_t now)
{
    std::vector<CStoredDraw> draws = sampleDrawsBetween(localDrawTime(20040101), now);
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
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("baseline, store + feed writer, 1 thread: %.0f feeds/s (%zu bytes each)\n", count / elapsed,
                bytes);
}

void ownClients(int port, double seconds)
{
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> failures{0};
    std::vector<std::thread> threads;
    const std::string path = "/index.php/Index/list_data14/uid/" + std::to_string(benchUid);
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            while (!stop) {
                const auto start = Clock::now();
                const auto response = client.Get(path.c_str());
                if (!response || response->status != 200)
                    ++failures;
                else
                    latencies[c].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        });
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    if (all.empty()) {
        std::printf("own client: no answers (%ld failures)\n", failures.load());
        return;
    }
    const auto at = [&](double q) {
        return all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))];
    };
    std::printf("own client, %d keep-alive connections: %.0f feeds/s, latency p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms, %ld failures\n",
                clients, all.size() / elapsed, at(0.50), at(0.99), all.back(), failures.load());
}

void wrk(int port, double seconds)
{
    if (access("/usr/bin/wrk", X_OK) != 0) {
        std::printf("wrk: not installed, skipped\n");
        return;
    }
    const std::string command = "/usr/bin/wrk -t2 -c" + std::to_string(clients) + " -d" +
                                std::to_string(static_cast<int>(seconds)) +
                                "s --latency http://127.0.0.1:" + std::to_string(port) +
                                "/index.php/Index/list_data14/uid/" + std::to_string(benchUid);
    std::printf("%s\n", command.c_str());
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0)
        std::printf("wrk failed\n");
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel-ds-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        const std::unique_ptr<CSqliteDrawStore> store =
            CSqliteDrawStore::Open((folder / "bench.sqlite3").string());
        if (!store) {
            std::printf("cannot open the database\n");
            return 0;
        }
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        fill(*store, now);
        baseline(*store, now, std::min(seconds, 3.0));

        CDataService service(
            *store, [] { return static_cast<std::int64_t>(std::time(nullptr)); }, "http://127.0.0.1", 128);
        service.SetLogging(false);
        const int port = service.Bind("127.0.0.1", 0);
        std::thread server([&] { service.Run(); });
        ownClients(port, seconds);
        wrk(port, seconds);
        service.Stop();
        server.join();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
