// The real data server on 127.0.0.1, a free port and a temporary database, for one test: a
// SQLite file, or a new database on the process's own PostgreSQL server. Suites that hold for
// both stores derive from CBothStores and run once with each.
#pragma once

#include "dataserver/service/DataService.h"
#include "dataserver/store/PostgresDrawStore.h"
#include "dataserver/store/SqliteDrawStore.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalPostgres.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A clock the test moves by hand; starts at the real time.
class CTestClock {
public:
    std::int64_t Now() const { return now; }
    void Set(std::int64_t time) { now = time; }
    CDataService::Clock Function()
    {
        return [this] { return now.load(); };
    }

private:
    std::atomic<std::int64_t> now{static_cast<std::int64_t>(std::time(nullptr))};
};

// The server's own limits, but no per-uid upload limit: tests post many uploads under one uid;
// and a database deadline far above the usual one, so that a loaded machine (a sanitizer build
// running many suites at once) answers no 503 where a test counts its uploads. The tests of the
// deadline itself set the usual one.
inline CDataServiceOptions testServiceOptions()
{
    CDataServiceOptions options;
    options.http.threads = 4;
    options.http.workMs = 30000;
    options.uploadsPerUidPerMinute = 0;
    return options;
}

enum class StoreKind { sqlite, postgres };

inline std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info)
{
    return info.param == StoreKind::sqlite ? "Sqlite" : "Postgres";
}

// Skips a PostgreSQL case when the server binaries are not installed (and fails it in CI,
// which installs them).
class CBothStores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        if (GetParam() != StoreKind::postgres || CLocalPostgres::Available())
            return;
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << CLocalPostgres::Missing();
        GTEST_SKIP() << CLocalPostgres::Missing();
    }
};

#define QUORVEL_BOTH_STORES(suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values(StoreKind::sqlite, StoreKind::postgres),       \
                             storeKindName)

class CTestDataServer {
public:
    explicit CTestDataServer(CDataService::Clock clock = nullptr,
                             CDataServiceOptions options = testServiceOptions())
        : CTestDataServer(StoreKind::sqlite, clock, nullptr, options)
    {
    }

    // A PostgreSQL store when the server binaries are missing is a SQLite one (the case skips).
    // With `other`, the new server is a second instance over the other's database.
    CTestDataServer(StoreKind kind, CDataService::Clock clock, const CTestDataServer* other = nullptr,
                    CDataServiceOptions options = testServiceOptions())
    {
        CLocalHttpServer::ClearProxyVariables();
        if (kind == StoreKind::postgres && !CLocalPostgres::Available())
            kind = StoreKind::sqlite;
        database = other ? other->database
                   : kind == StoreKind::postgres
                       ? CLocalPostgres::Shared().Uri(CLocalPostgres::Shared().NewDatabase())
                       : folder.File("data.sqlite3");
        std::string problem;
        if (kind == StoreKind::postgres)
            store = CPostgresDrawStore::Open(database, CPostgresDrawStore::defaultConnections, &problem);
        else
            store = CSqliteDrawStore::Open(database, &problem);
        if (!store)
            throw std::runtime_error("cannot open the test database: " + problem);
        if (!clock)
            clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
        service = std::make_unique<CDataService>(*store, std::move(clock), "http://127.0.0.1", options);
        service->SetLogging(false);
    }
    ~CTestDataServer() { Stop(); }
    CTestDataServer(const CTestDataServer&) = delete;
    CTestDataServer& operator=(const CTestDataServer&) = delete;

    // Serves on its own thread until Stop.
    void Start()
    {
        port = service->Bind("127.0.0.1", 0);
        if (port <= 0)
            throw std::runtime_error("cannot bind a port on 127.0.0.1");
        thread = std::thread([this] { service->Run(); });
    }
    void Stop()
    {
        service->Stop();
        if (thread.joinable())
            thread.join();
    }

    // From now on log lines are kept instead of written; Log() gives them so far.
    void CaptureLog()
    {
        service->SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
        service->SetLogging(true);
    }
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::wstring WideBaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(port); }
    int Port() const { return port; }
    CDrawStore& Store() { return *store; }
    // The SQLite file or the PostgreSQL URI.
    const std::string& Database() const { return database; }
    CDataService& Service() { return *service; }
    const CTempFolder& Folder() const { return folder; }

private:
    CTempFolder folder;
    std::string database;
    std::unique_ptr<CDrawStore> store;
    std::unique_ptr<CDataService> service;
    std::thread thread;
    int port = 0;
    std::mutex logMutex;
    std::vector<std::string> log;
};
