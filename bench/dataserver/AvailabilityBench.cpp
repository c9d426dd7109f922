// What a normal client waits for while the data server is under attack or its database hangs:
// the feed's p50, p99 and failures of a client that opens a new connection per feed (as the
// program does), while 6,500 slow and idle connections from 130 loopback addresses (50 each,
// under the per-address limit) are held open, reopening each one the server closes: at the
// server's defaults (the connection limit from the open files), at a limit of 4,096 below the
// attack (the shedding at work), and at that limit with every connection from one address (as
// behind a balancer). Then, while another connection holds SQLite's write lock, how long an
// upload takes to be answered (503) and the feed's and the donation page's p99. The baseline is
// the same client with no attack and no lock.
//
// Run: <build>/bin/quorvel_dataserver_availability_bench [feeds per measurement, default 300]
#include "dataserver/service/DataService.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "tests/support/SlowClients.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int attackers = 6500;
constexpr int addresses = 130;
const std::string feedPath = "/index.php/Index/list_data14/uid/7";

struct CFigures {
    double p50 = 0, p99 = 0, max = 0;
    int failures = 0;
    std::vector<int> statuses;
};

// `count` GETs (or POSTs with `body`), each on a new connection, 20 ms apart.
CFigures ask(int port, int count, const std::string& path, const std::string& body = "")
{
    CFigures figures;
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(false);
        client.set_connection_timeout(10);
        client.set_read_timeout(15);
        const auto start = Clock::now();
        const auto response = body.empty() ? client.Get(path)
                                           : client.Post(path, body, "application/x-www-form-urlencoded");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!response || (body.empty() && response->status != 200))
            ++figures.failures;
        figures.statuses.push_back(response ? response->status : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(ms.begin(), ms.end());
    figures.p50 = ms[ms.size() / 2];
    figures.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    figures.max = ms.back();
    return figures;
}

void print(const char* what, const CFigures& f)
{
    std::printf("%-58s p50 %7.1f ms  p99 %7.1f ms  max %7.1f ms  failures %d\n", what, f.p50, f.p99, f.max,
                f.failures);
}

// The server's default limit: the open files less 256, at most 65,536 (as quorvel-dataserver).
int defaultLimit(long files)
{
    return static_cast<int>(std::min(files - 256, 65536L));
}

struct CServer {
    CServer(CDrawStore& store, int limit, bool limitLoopback)
    {
        CDataServiceOptions options;
        options.http.maxConnections = limit;
        options.http.limitLoopback = limitLoopback;
        options.limitLoopbackUploads = false;
        service = std::make_unique<CDataService>(
            store, [] { return static_cast<std::int64_t>(std::time(nullptr)); }, "http://127.0.0.1", options);
        service->SetLogging(false);
        port = service->Bind("127.0.0.1", 0);
        thread = std::thread([this] { service->Run(); });
    }
    ~CServer()
    {
        service->Stop();
        thread.join();
    }
    std::unique_ptr<CDataService> service;
    int port = 0;
    std::thread thread;
};

void underAttack(CDrawStore& store, const char* what, int limit, int perAddress, bool limitLoopback, int feeds)
{
    CServer server(store, limit, limitLoopback);
    CSlowClients slow(server.port, attackers / 2, attackers / 2, perAddress);
    std::this_thread::sleep_for(std::chrono::seconds(3)); // let them all connect
    const int held = server.service->OpenConnections();
    const CFigures f = ask(server.port, feeds, feedPath);
    char label[160];
    std::snprintf(label, sizeof label, "%s (limit %d, %d held)", what, limit, held);
    print(label, f);
    std::printf("%-58s slow connections reopened after the server closed them: %ld\n", "", slow.Reopened());
}

void storeHangs(CDrawStore& store, const std::string& database, int feeds)
{
    CServer server(store, 4096, false);
    ask(server.port, 1, feedPath); // the shared part is read once
    sqlite3* locker = nullptr;
    sqlite3_open(database.c_str(), &locker);
    sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::string upload = "day=20270104&uid=9&draw=" +
                               std::to_string(store.NewestDraws(1)->front().numbers[0] + 1) +
                               "&exports=03,07,12,19,25,31,09|";
    std::vector<CFigures> uploads(4);
    std::vector<std::thread> posting;
    for (CFigures& f : uploads)
        posting.emplace_back([&] { f = ask(server.port, 3, "/Post/post_exports2", upload); });
    const CFigures feed = ask(server.port, feeds / 2, feedPath);
    const CFigures donate = ask(server.port, feeds / 2, "/donate.html");
    for (std::thread& t : posting)
        t.join();
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    CFigures all;
    std::vector<double> max;
    int unavailable = 0, answered = 0;
    for (const CFigures& f : uploads) {
        max.push_back(f.max);
        for (int status : f.statuses) {
            ++answered;
            unavailable += status == 503;
        }
    }
    std::printf("store hangs (SQLite write lock held): uploads answered 503 %d of %d, slowest %.0f ms "
                "(the deadline: the 3 s busy timeout, 6 s in all)\n",
                unavailable, answered, *std::max_element(max.begin(), max.end()));
    print("store hangs: feed", feed);
    print("store hangs: /donate.html", donate);
}

} // namespace

int main(int argc, char** argv)
{
    const int feeds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const long files = raiseOpenFileLimit();
    std::printf("open file limit: %ld\n", files);
    if (files < 2 * attackers + 1000) {
        std::printf("the limit of open files is too low for %d connections and their server sockets\n", attackers);
        return 0;
    }
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel-avail-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        const std::string database = (folder / "bench.sqlite3").string();
        const std::unique_ptr<CSqliteDrawStore> store = CSqliteDrawStore::Open(database);
        if (!store) {
            std::printf("cannot open the database\n");
            return 0;
        }
        {
            CDataService prepare(
                *store, [] { return static_cast<std::int64_t>(std::time(nullptr)); }, "http://127.0.0.1");
            prepare.SetLogging(false);
            prepare.PrepareStore(CStoreStart{true, {}});
        }
        {
            CServer server(*store, defaultLimit(files), true);
            print("baseline: no attack", ask(server.port, feeds, feedPath));
        }
        const int perAddress = attackers / addresses;
        underAttack(*store, "6500 slow/idle from 130 addresses, defaults", defaultLimit(files), perAddress, true,
                    feeds);
        underAttack(*store, "6500 slow/idle from 130 addresses", 4096, perAddress, true, feeds);
        underAttack(*store, "6500 slow/idle from one address (behind a balancer)", 4096, attackers, false, feeds);
        storeHangs(*store, database, feeds);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
