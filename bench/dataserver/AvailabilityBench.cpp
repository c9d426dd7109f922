// What a normal client waits for while the data server is under attack or its database hangs:
// the feed's p50, p99 and failures of a client that opens a new connection per feed (as the
// program does), while 6,500 slow and idle connections from 130 loopback addresses (50 each,
// under the per-address limit) are held open, reopening each one the server closes:
// - at the server's defaults (the connection limit from the open files);
// - at a limit of 4,096, below the attack (the shedding at work), also with every connection
//   from one address, as a balancer in TCP mode passes them on;
// - behind a balancer: nginx on loopback, with the settings the README gives an operator, in
//   front of the server at its defaults; the attack and the client reach the server through it;
// - while the store hangs: another connection holds SQLite's write lock, or the bench's own
//   PostgreSQL is stopped (SIGSTOP): how long uploads take to get their 503 (the deadline is
//   6 s), the feed's figures (SQLite reads do not wait for the lock; PostgreSQL's feed comes from
//   memory once its deadline passes) and the donation page's, which needs no database.
// The cells run in rounds, one of each per round; each cell prints the min / median / max over
// the rounds. The baseline is the same client with no attack and no hang.
//
// Run: <build>/bin/quorvel_dataserver_availability_bench [feeds per measurement, default 200]
//      [rounds, default 3]   (about 45 s a round)
#include "dataserver/service/DataService.h"
#include "dataserver/store/PostgresDrawStore.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/LocalPostgres.h"
#include "tests/support/SlowClients.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int attackers = 6500;
constexpr int addresses = 130;
constexpr const char* nginxBinary = "/usr/sbin/nginx";
const std::string feedPath = "/index.php/Index/list_data14/uid/7";

struct CFigures {
    double p50 = 0, p99 = 0, max = 0;
    int failures = 0;
    std::vector<int> statuses;
};

CFigures figuresOf(std::vector<double> ms, std::vector<int> statuses, int failures)
{
    CFigures figures;
    figures.failures = failures;
    figures.statuses = std::move(statuses);
    if (ms.empty())
        return figures;
    std::sort(ms.begin(), ms.end());
    figures.p50 = ms[ms.size() / 2];
    figures.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    figures.max = ms.back();
    return figures;
}

// `count` GETs (or POSTs with `body`), each on a new connection, 20 ms apart. A GET fails unless
// it gets 200.
CFigures ask(int port, int count, const std::string& path, const std::string& body = "")
{
    std::vector<double> ms;
    std::vector<int> statuses;
    int failures = 0;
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
            ++failures;
        statuses.push_back(response ? response->status : 0);
        if (i + 1 < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return figuresOf(std::move(ms), std::move(statuses), failures);
}

// `clients` asking once each, at the same time (a POST of body(i) when `body` is given): their
// figures together.
CFigures askAtOnce(int port, int clients, const std::string& path,
                   const std::function<std::string(int)>& body = nullptr)
{
    std::vector<CFigures> parts(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] { parts[static_cast<std::size_t>(i)] = ask(port, 1, path, body ? body(i) : ""); });
    for (std::thread& t : threads)
        t.join();
    std::vector<double> ms;
    std::vector<int> statuses;
    int failures = 0;
    for (const CFigures& part : parts) {
        failures += part.failures;
        statuses.insert(statuses.end(), part.statuses.begin(), part.statuses.end());
        ms.push_back(part.max);
    }
    return figuresOf(std::move(ms), std::move(statuses), failures);
}

// The figures of one kind, one value per round.
class CRounds {
public:
    void Add(const std::string& name, double value) { values[name].push_back(value); }
    std::string Spread(const std::string& name, const char* format) const
    {
        const auto found = values.find(name);
        if (found == values.end() || found->second.empty())
            return "-";
        std::vector<double> v = found->second;
        std::sort(v.begin(), v.end());
        char text[128];
        const std::string f = std::string(format) + " / " + format + " / " + format;
        std::snprintf(text, sizeof text, f.c_str(), v.front(), v[v.size() / 2], v.back());
        return text;
    }

private:
    std::map<std::string, std::vector<double>> values;
};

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

bool answers(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    const auto response = client.Get("/donate.html");
    return response && response->status == 200;
}

// nginx as a balancer on loopback in front of `backend`, with its own configuration and files in
// `folder`: the settings the README gives an operator (slow clients absorbed by nginx, 64
// connections per client address, idle connections to the server closed before its own 5 s).
class CBalancer {
public:
    CBalancer(const std::filesystem::path& folder, int backend) : port(freeClosedPort())
    {
        std::filesystem::create_directories(folder);
        const std::string prefix = folder.string();
        std::ofstream(folder / "nginx.conf") << "worker_processes 2;\n"
                                                "worker_rlimit_nofile 65536;\n"
                                                "pid "
                                             << prefix << "/nginx.pid;\n"
                                             << "error_log " << prefix << "/error.log crit;\n"
                                             << "events { worker_connections 20000; }\n"
                                                "http {\n"
                                                "    access_log off;\n"
                                                "    client_body_temp_path "
                                             << prefix << "/body;\n    proxy_temp_path " << prefix
                                             << "/proxy;\n    fastcgi_temp_path " << prefix
                                             << "/fastcgi;\n    uwsgi_temp_path " << prefix
                                             << "/uwsgi;\n    scgi_temp_path " << prefix
                                             << "/scgi;\n"
                                                "    client_header_timeout 5s;\n"
                                                "    client_body_timeout 5s;\n"
                                                "    keepalive_timeout 30s;\n"
                                                "    limit_conn_zone $binary_remote_addr zone=peraddress:10m;\n"
                                                "    upstream quorvel { server 127.0.0.1:"
                                             << backend
                                             << "; keepalive 64; keepalive_timeout 3s; }\n"
                                                "    server {\n"
                                                "        listen 127.0.0.1:"
                                             << port
                                             << " backlog=4096;\n"
                                                "        limit_conn peraddress 64;\n"
                                                "        location / {\n"
                                                "            proxy_pass http://quorvel;\n"
                                                "            proxy_http_version 1.1;\n"
                                                "            proxy_set_header Connection \"\";\n"
                                                "            proxy_read_timeout 10s;\n"
                                                "        }\n"
                                                "    }\n"
                                                "}\n";
        process = std::make_unique<CChildProcess>(std::vector<std::string>{
            nginxBinary, "-p", prefix, "-e", prefix + "/error.log", "-c", prefix + "/nginx.conf", "-g",
            "daemon off;"});
        for (int wait = 0; wait < 100 && !answers(port); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    static bool Available() { return access(nginxBinary, X_OK) == 0; }

    int port;

private:
    std::unique_ptr<CChildProcess> process; // stopped (SIGTERM) when the balancer goes
};

// An upload of uid for the draw after `newest`.
std::string uploadFor(std::int32_t newest, int uid)
{
    return "day=20270104&uid=" + std::to_string(uid) + "&draw=" + std::to_string(newest + 1) +
           "&exports=03,07,12,19,25,31,09|";
}

class CBench {
public:
    CBench(int feeds, long files) : feeds(feeds), files(files) {}

    void Baseline(CDrawStore& store)
    {
        CServer server(store, defaultLimit(files), true);
        Record("baseline: no attack", ask(server.port, feeds, feedPath));
    }

    // The attack on the server itself, every address under the per-address limit (loopback
    // addresses are limited here as any other); or all of it from one address, as a balancer in
    // TCP mode passes it on (loopback, exempt from the per-address limit).
    void UnderAttack(CDrawStore& store, const std::string& what, int limit, bool oneAddress = false)
    {
        CServer server(store, limit, !oneAddress);
        CSlowClients slow(server.port, attackers / 2, attackers / 2, oneAddress ? attackers : attackers / addresses);
        std::this_thread::sleep_for(std::chrono::seconds(3)); // let them all connect
        rounds.Add(what + "/open", slow.Open());
        rounds.Add(what + "/held", server.service->OpenConnections());
        Record(what, ask(server.port, feeds, feedPath));
        rounds.Add(what + "/reopened", static_cast<double>(slow.Reopened()));
    }

    // The same attack on nginx in front of the server at its defaults (loopback exempt from the
    // per-address limits, as the server is run behind a proxy).
    void BehindTheBalancer(CDrawStore& store, const std::filesystem::path& folder, const std::string& what)
    {
        CServer server(store, defaultLimit(files), false);
        CBalancer balancer(folder, server.port);
        CSlowClients slow(balancer.port, attackers / 2, attackers / 2, attackers / addresses);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        rounds.Add(what + "/open", slow.Open());
        rounds.Add(what + "/held", server.service->OpenConnections());
        Record(what, ask(balancer.port, feeds, feedPath));
        rounds.Add(what + "/reopened", static_cast<double>(slow.Reopened()));
    }

    // `hang` stops the store and returns what resumes it. Meanwhile 8 uploads and 8 feeds are
    // asked at once (each waits at most for its deadline) and the donation page is asked in turn.
    void StoreHangs(CDrawStore& store, const std::string& what, const std::function<std::function<void()>()>& hang)
    {
        CServer server(store, defaultLimit(files), false);
        ask(server.port, 1, feedPath); // the shared part is read once, and held
        const std::optional<std::vector<CStoredDraw>> stored = store.NewestDraws(1);
        const std::int32_t newest = stored && !stored->empty() ? stored->front().numbers[0] : 0;
        const std::function<void()> resume = hang();
        std::thread posting([&] {
            const int first = nextUid;
            nextUid += 8;
            const CFigures f = askAtOnce(server.port, 8, "/Post/post_exports2",
                                         [&](int i) { return uploadFor(newest, first + i); });
            rounds.Add(what + "/uploads 503", static_cast<double>(std::count(f.statuses.begin(), f.statuses.end(), 503)));
            rounds.Add(what + "/uploads", static_cast<double>(f.statuses.size()));
            rounds.Add(what + "/slowest upload", f.max);
        });
        std::thread feeding([&] { Record(what + ": feed", askAtOnce(server.port, 8, feedPath)); });
        Record(what + ": /donate.html", ask(server.port, std::min(feeds, 100), "/donate.html"));
        posting.join();
        feeding.join();
        resume();
        // It works again before the next cell: an upload is stored.
        for (int wait = 0; wait < 100; ++wait) {
            const CFigures f = ask(server.port, 1, "/Post/post_exports2", uploadFor(newest, nextUid++));
            if (f.statuses.front() == 200)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    void PrintAttack(const std::string& what) const
    {
        Print(what);
        std::printf("%-52s slow connections open %s, held by the server %s, reopened %s\n", "",
                    rounds.Spread(what + "/open", "%.0f").c_str(), rounds.Spread(what + "/held", "%.0f").c_str(),
                    rounds.Spread(what + "/reopened", "%.0f").c_str());
    }
    void PrintHang(const std::string& what) const
    {
        std::printf("%s: uploads answered 503 %s of %s, slowest answer %s ms (the deadline: 6000 ms)\n",
                    what.c_str(), rounds.Spread(what + "/uploads 503", "%.0f").c_str(),
                    rounds.Spread(what + "/uploads", "%.0f").c_str(),
                    rounds.Spread(what + "/slowest upload", "%.0f").c_str());
        Print(what + ": feed");
        Print(what + ": /donate.html");
    }
    void Print(const std::string& what) const
    {
        std::printf("%-52s p50 %s ms  p99 %s ms  failures %s\n", what.c_str(),
                    rounds.Spread(what + "/p50", "%.1f").c_str(), rounds.Spread(what + "/p99", "%.1f").c_str(),
                    rounds.Spread(what + "/failures", "%.0f").c_str());
    }

private:
    void Record(const std::string& what, const CFigures& f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        rounds.Add(what + "/p50", f.p50);
        rounds.Add(what + "/p99", f.p99);
        rounds.Add(what + "/failures", f.failures);
    }

    int feeds;
    long files;
    int nextUid = 1000; // each upload its own uid, so that no per-uid limit answers it
    std::mutex mutex;
    CRounds rounds;
};

} // namespace

int main(int argc, char** argv)
{
    const int feeds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    const int roundCount = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 20) : 3;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const long files = raiseOpenFileLimit();
    std::printf("open file limit: %ld; %d feeds per measurement, %d rounds; min / median / max over the rounds\n",
                files, feeds, roundCount);
    if (files < 2 * attackers + 1000) {
        std::printf("the limit of open files is too low for %d connections and their server sockets\n", attackers);
        return 0;
    }
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel-avail-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    {
        const std::string database = (folder / "bench.sqlite3").string();
        const std::unique_ptr<CSqliteDrawStore> sqlite = CSqliteDrawStore::Open(database);
        if (!sqlite) {
            std::printf("cannot open the database\n");
            return 0;
        }
        {
            CDataService prepare(*sqlite, clock, "http://127.0.0.1");
            prepare.SetLogging(false);
            prepare.PrepareStore(CStoreStart{true, {}});
        }
        std::unique_ptr<CPostgresDrawStore> postgres;
        if (CLocalPostgres::Available()) {
            try {
                postgres = CPostgresDrawStore::Open(CLocalPostgres::Shared().Uri(CLocalPostgres::Shared().NewDatabase()));
            } catch (const std::exception& error) {
                std::printf("no PostgreSQL: %s\n", error.what());
            }
        }
        if (postgres) {
            CDataService prepare(*postgres, clock, "http://127.0.0.1");
            prepare.SetLogging(false);
            prepare.PrepareStore(CStoreStart{true, {}});
        }
        const bool balancer = CBalancer::Available();

        const std::string defaults = "6500 slow/idle from 130 addresses, defaults";
        const std::string limited = "the same at a limit of 4096";
        const std::string oneAddress = "the same all from one address, limit 4096";
        const std::string behind = "the same behind nginx, server at its defaults";
        const std::string sqliteHang = "SQLite write lock held";
        const std::string postgresHang = "PostgreSQL stopped (SIGSTOP)";
        CBench bench(feeds, files);
        const auto start = Clock::now();
        for (int round = 0; round < roundCount; ++round) {
            bench.Baseline(*sqlite);
            bench.UnderAttack(*sqlite, defaults, defaultLimit(files));
            bench.UnderAttack(*sqlite, limited, 4096);
            bench.UnderAttack(*sqlite, oneAddress, 4096, true);
            if (balancer)
                bench.BehindTheBalancer(*sqlite, folder / ("nginx-" + std::to_string(round)), behind);
            bench.StoreHangs(*sqlite, sqliteHang, [&] {
                auto locker = std::make_shared<sqlite3*>(nullptr);
                sqlite3_open(database.c_str(), locker.get());
                sqlite3_exec(*locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                return std::function<void()>([locker] {
                    sqlite3_exec(*locker, "ROLLBACK", nullptr, nullptr, nullptr);
                    sqlite3_close(*locker);
                });
            });
            if (postgres)
                bench.StoreHangs(*postgres, postgresHang, [] {
                    CLocalPostgres::Shared().SignalAll(SIGSTOP);
                    return std::function<void()>([] { CLocalPostgres::Shared().SignalAll(SIGCONT); });
                });
            std::printf("round %d of %d done after %.0f s\n", round + 1, roundCount,
                        std::chrono::duration<double>(Clock::now() - start).count());
            std::fflush(stdout);
        }
        std::printf("\nlimit at the defaults: %d connections\n", defaultLimit(files));
        bench.Print("baseline: no attack");
        bench.PrintAttack(defaults);
        bench.PrintAttack(limited);
        bench.PrintAttack(oneAddress);
        if (balancer)
            bench.PrintAttack(behind);
        else
            std::printf("%s: skipped, no %s\n", behind.c_str(), nginxBinary);
        bench.PrintHang(sqliteHang);
        if (postgres)
            bench.PrintHang(postgresHang);
        else
            std::printf("%s: skipped, no PostgreSQL 15 server\n", postgresHang.c_str());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
