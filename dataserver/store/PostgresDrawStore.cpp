// The PostgreSQL store's opening, its connection pool and its transactions; its reads and
// writes stand in PostgresDrawStoreReads.cpp and PostgresDrawStoreWrites.cpp, the copy of a
// whole store in PostgresDrawStoreCopy.cpp.
#include "dataserver/store/PostgresDrawStore.h"

#include "dataserver/store/LogThrottle.h"
#include "dataserver/store/PgConnection.h"
#include "dataserver/store/internal/PgRows.h"
#include "dataserver/store/internal/PostgresSchema.h"

#include <chrono>
#include <cstdio>

using namespace pgrows;

namespace {

void reportError(const char* operation, const std::exception& error)
{
    logThrottled(std::string("database failed: ") + operation,
                 std::string("database ") + operation + " failed: " + error.what());
}

// A deadlock or a serialisation failure: the transaction may simply be run again.
bool retryable(const std::string& state)
{
    return state == "40001" || state == "40P01";
}

// A lost connection (no state), a statement or lock timeout, a server that is shutting down or
// has no connection free: the database did not answer in time. Anything else is an error.
StoreFailure failureOf(const std::string& state)
{
    const bool unavailable = state.empty() || state.starts_with("08") || state == "57014" ||
                             state == "55P03" || state.starts_with("57P") || state == "53300";
    return unavailable ? StoreFailure::unavailable : StoreFailure::error;
}

} // namespace

class CPostgresDrawStore::CLease {
public:
    explicit CLease(CPostgresDrawStore& store) : store(store), conn(store.Acquire()) {}
    ~CLease()
    {
        if (conn)
            store.Release(std::move(conn));
    }
    CLease(const CLease&) = delete;
    CLease& operator=(const CLease&) = delete;
    CPgConnection* get() const { return conn.get(); }

private:
    CPostgresDrawStore& store;
    std::unique_ptr<CPgConnection> conn;
};

CPostgresDrawStore::CPostgresDrawStore(std::string uri, int connections)
    : uri(std::move(uri)), limit(connections > 0 ? connections : 1)
{
}

CPostgresDrawStore::~CPostgresDrawStore() = default;

std::unique_ptr<CPostgresDrawStore> CPostgresDrawStore::Open(const std::string& uri, int connections,
                                                             std::string* problem)
{
    std::unique_ptr<CPostgresDrawStore> store(new CPostgresDrawStore(uri, connections));
    std::unique_ptr<CPgConnection> conn = CPgConnection::Connect(uri, problem);
    if (!conn)
        return nullptr;
    try {
        conn->Script("BEGIN");
        migratePostgresSchema(*conn);
        conn->Script("COMMIT");
    } catch (const CPgError& error) {
        if (problem)
            *problem = error.what();
        return nullptr;
    }
    store->open = 1;
    store->Release(std::move(conn));
    return store;
}

std::unique_ptr<CPgConnection> CPostgresDrawStore::Acquire()
{
    {
        std::unique_lock<std::mutex> lock(poolMutex);
        // A request waits for a connection rather than opening more than the operator allowed.
        const int waitMs = CStoreDeadline::BoundedMs(acquireWaitMs);
        if (!poolFreed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [&] { return !idle.empty() || open < limit; })) {
            noteStoreFailure(StoreFailure::unavailable);
            logThrottled("no database connection free",
                         "no database connection free for " + std::to_string(waitMs) + " ms");
            return nullptr;
        }
        if (!idle.empty()) {
            std::unique_ptr<CPgConnection> conn = std::move(idle.back());
            idle.pop_back();
            return conn;
        }
        ++open;
    }
    std::string problem;
    std::unique_ptr<CPgConnection> conn = CPgConnection::Connect(uri, &problem);
    if (!conn) {
        noteStoreFailure(StoreFailure::unavailable);
        logThrottled("cannot connect to the database", "cannot connect to the database: " + problem);
        std::lock_guard<std::mutex> lock(poolMutex);
        --open;
        poolFreed.notify_one();
    }
    return conn;
}

void CPostgresDrawStore::Release(std::unique_ptr<CPgConnection> conn)
{
    std::lock_guard<std::mutex> lock(poolMutex);
    if (conn->Broken())
        --open; // a lost connection is closed; the next request opens a new one
    else
        idle.push_back(std::move(conn));
    poolFreed.notify_one();
}

bool CPostgresDrawStore::InTransaction(const char* begin, const char* what, const Body& body)
{
    noteStoreFailure(StoreFailure::none);
    for (int attempt = 1;; ++attempt) {
        CLease lease(*this);
        CPgConnection* conn = lease.get();
        if (!conn)
            return false;
        try {
            if (begin)
                conn->Script(begin);
            bool done = false;
            try {
                done = body(*conn);
            } catch (...) {
                if (begin && !conn->Broken())
                    try {
                        conn->Script("ROLLBACK");
                    } catch (const CPgError&) {
                    }
                throw;
            }
            if (begin)
                conn->Script(done ? "COMMIT" : "ROLLBACK");
            return done;
        } catch (const CPgError& error) {
            if (attempt < 3 && retryable(error.state))
                continue;
            noteStoreFailure(failureOf(error.state));
            reportError(what, error);
            return false;
        } catch (const std::exception& error) {
            noteStoreFailure(StoreFailure::error);
            reportError(what, error);
            return false;
        }
    }
}

bool CPostgresDrawStore::InReadTransaction(const char* what, const Body& body)
{
    return InTransaction(readOnlySnapshot, what, body);
}

bool CPostgresDrawStore::InWriteTransaction(const char* what, const Body& body)
{
    return InTransaction("BEGIN", what, body);
}

bool CPostgresDrawStore::InSharedWrite(const char* what, const Body& body)
{
    const bool done = InWriteTransaction(what, [&](CPgConnection& conn) {
        // The version row is locked first: a shared write that locked a row of its own before
        // the trigger reached the version could deadlock with another one doing the opposite.
        conn.Run("SELECT version FROM shared_version FOR UPDATE");
        return body(conn);
    });
    SharedDataChanged(); // this process's feed is rebuilt at once; other instances' at their next check
    return done;
}
