// quorvel-dataserver: the data server's entry point. Serves until SIGINT or SIGTERM, or runs
// one operator command against the database.
#include "core/CommandArguments.h"
#include "dataserver/BacktestRefresh.h"
#include "dataserver/CommandLine.h"
#include "dataserver/PublishedHistory.h"
#include "dataserver/StoreCommands.h"
#include "dataserver/StoreOpening.h"
#include "dataserver/SyncCommand.h"
#include "dataserver/service/DataService.h"
#include "dataserver/service/SocketActivation.h"
#include "dataserver/store/DatabaseAddress.h"
#include "dataserver/store/Freshness.h"
#include "dataserver/store/Migration.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "dataserver/sync/SyncScheduler.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Raises the limit of open files to its hard limit and keeps the connection limit below it: a
// server out of descriptors could not open its database or accept even the local program. Unless
// told, the limit is what the open files allow, kept below a ceiling that bounds the memory
// (about 10 KiB a connection).
int connectionLimit(int wanted)
{
    constexpr long reserve = 256;    // the database's files and connections, the log, a shed one closing
    constexpr long ceiling = 65536;  // when the hard limit of open files is far higher
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return wanted > 0 ? wanted : 4096;
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    const long room = static_cast<long>(files.rlim_cur) - reserve;
    if (wanted > 0 && wanted <= room)
        return wanted;
    const int limit = static_cast<int>(std::max(16L, std::min(room, wanted < 0 ? ceiling : 1000000L)));
    if (wanted >= 0)
        std::fprintf(stderr, "quorvel-dataserver: at most %d connections (the limit of open files is %ld)\n",
                     limit, static_cast<long>(files.rlim_cur));
    return limit;
}

CDataServiceOptions serviceOptions(const CCommandLine& line)
{
    CDataServiceOptions options;
    options.http.threads = line.threads;
    options.http.maxConnections = connectionLimit(line.maxConnections);
    options.http.connectionsPerAddress = line.connectionsPerAddress;
    options.http.limitLoopback = line.limitLoopback;
    options.uploadsPerUidPerMinute = line.uploadsPerUid;
    options.uploadsPerAddressPerMinute = line.uploadsPerAddress;
    options.limitLoopbackUploads = line.limitLoopback;
    options.uidCacheBytes = static_cast<std::size_t>(line.feedCacheMb) << 20;
    return options;
}

std::int64_t wallClock()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Beijing time with its zone, as the request log and status write times.
void logLine(const std::string& text)
{
    std::fprintf(stderr, "%s %s\n", beijingTimeText(std::time(nullptr)).c_str(), text.c_str());
}

// The socket systemd handed over when it started the server on demand, else one of its own
// as the command line says: its port, or -1 after saying why not.
int openSocket(CDataService& service, const CCommandLine& line, const CActivatedSocket& activated)
{
    if (activated.fd >= 0) {
        const int port = service.Adopt(activated.fd);
        if (port < 0)
            std::fprintf(stderr, "quorvel-dataserver: cannot serve on the socket handed over\n");
        return port;
    }
    const int port = service.Bind(line.listen, line.port);
    if (port < 0)
        std::fprintf(stderr, "quorvel-dataserver: cannot listen on %s port %d\n", line.listen.c_str(),
                     line.port);
    return port;
}

int serve(CDrawStore& store, const CCommandLine& line)
{
    CServeArguments arguments;
    std::string problem;
    if (!parseServeArguments(line.arguments, arguments, problem)) {
        std::fprintf(stderr, "quorvel-dataserver: %s\n", problem.c_str());
        return 2;
    }
    const bool sync = arguments.sync;
    const std::optional<std::string> source = sync ? store.SourceUrl() : std::optional<std::string>("");
    if (sync && (!source || source->empty())) {
        std::fprintf(stderr, "quorvel-dataserver: no results source stored; run quorvel-dataserver sync "
                             "--source URL once first\n");
        return 2;
    }
    const CActivatedSocket activated = activatedSocket();
    if (!activated.problem.empty()) {
        std::fprintf(stderr, "quorvel-dataserver: %s\n", activated.problem.c_str());
        return 1;
    }
    // Clients reach an activated server at the socket's address, unless told otherwise.
    const std::string publicUrl =
        activated.fd >= 0 && !line.publicUrlGiven ? socketBaseUrl(activated.fd) : line.publicUrl;
    CDataService service(store, wallClock, publicUrl, serviceOptions(line));
    const int port = openSocket(service, line, activated);
    if (port < 0)
        return 1;
    if (!service.PrepareStore({arguments.sample, publishedHistoryFiles()}, &problem)) {
        std::fprintf(stderr, "quorvel-dataserver: %s\n", problem.c_str());
        return 1;
    }
    if (activated.fd >= 0)
        std::fprintf(stderr, "quorvel-dataserver: serving on the socket handed over (%s)\n",
                     publicUrl.c_str());
    else
        std::fprintf(stderr, "quorvel-dataserver: listening on %s port %d\n", line.listen.c_str(), port);
    const std::unique_ptr<CSyncGuard> guard = makeSyncGuard(store);
    CSyncScheduler scheduler(store, *guard, wallClock, logLine);
    // A published backtest follows the draws a sync brings (the tool reads SQLite stores).
    if (const CDatabaseAddress address =
            parseDatabaseAddress(line.database.empty() ? defaultDatabasePath() : line.database);
        address.kind == CDatabaseAddress::Kind::sqliteFile) {
        const CBacktestRefresh refresh = backtestRefreshFor(address.value);
        scheduler.OnSynced([&store, refresh](const CSyncReport& report, const std::atomic<bool>& stopping) {
            if (report.added + report.updated > 0)
                if (const std::string outcome = refreshBacktest(store, refresh, &stopping); !outcome.empty())
                    logLine(outcome);
        });
    }
    if (sync)
        scheduler.Start();
    const sigset_t set = stopSignals();
    std::thread waiter([&service, set] {
        int signal = 0;
        sigwait(&set, &signal);
        std::fprintf(stderr, "quorvel-dataserver: stopping\n");
        service.Stop();
    });
    const bool served = service.Run();
    scheduler.Stop();
    // Run also ends on its own when listening fails; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Every thread is started with the stop signals blocked; one thread waits for them and
    // stops the server.
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    umask(077); // the database holds what users uploaded: for its owner only

    const CCommandLine line = parseCommandLine(argc, argv);
    if (line.help) {
        std::cout << usageText();
        return 0;
    }
    if (line.version) {
        std::cout << versionLine("quorvel-dataserver") << '\n';
        return 0;
    }
    if (!line.error.empty())
        return refuseCommandLine("quorvel-dataserver", line.error, std::cerr);
    if (line.command != "serve" && line.command != "sync" && line.command != "migrate" &&
        !isStoreCommand(line.command))
        return refuseCommandLine("quorvel-dataserver", "unknown command " + line.command, std::cerr);
    std::string problem = databaseFolderProblem(line);
    if (!problem.empty()) {
        std::cerr << "quorvel-dataserver: " << problem << '\n';
        return 2;
    }
    const std::unique_ptr<CDrawStore> store = openDrawStore(line, &problem);
    if (!store) {
        std::cerr << "quorvel-dataserver: " << problem << '\n';
        const bool refused = !line.database.empty() &&
                             parseDatabaseAddress(line.database).kind == CDatabaseAddress::Kind::refused;
        return refused ? 2 : 1;
    }
    store->SetRetention({line.predictionsPerUid, std::min(line.predictionsPerUid, 500)});
    if (line.command == "serve")
        return serve(*store, line);
    if (line.command == "sync") {
        const std::unique_ptr<CSyncGuard> guard = makeSyncGuard(*store);
        return runSyncCommand(*store, *guard, line.arguments, std::cout, std::cerr);
    }
    if (line.command == "migrate")
        return migrateCommand(*store, line.arguments, std::cout, std::cerr);
    if (line.command == "status")
        std::cout << "database: " << shownDatabase(line) << '\n';
    return runStoreCommand(*store, line.command, line.arguments, std::cout, std::cerr);
}
