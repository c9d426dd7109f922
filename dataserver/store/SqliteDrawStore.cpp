// The SQLite store's opening, its connection pool and its transactions; its reads and writes
// stand in SqliteDrawStoreReads.cpp and SqliteDrawStoreWrites.cpp.
#include "dataserver/store/SqliteDrawStore.h"

#include "dataserver/store/LogThrottle.h"
#include "dataserver/store/SqliteStatement.h"
#include "dataserver/store/internal/SqliteRows.h"
#include "dataserver/store/internal/SqliteSchema.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace sqliterows;

class CSqliteDrawStore::CLease {
public:
    explicit CLease(CSqliteDrawStore& store) : store(store), db(store.Acquire()) {}
    ~CLease()
    {
        if (db)
            store.Release(db);
    }
    CLease(const CLease&) = delete;
    CLease& operator=(const CLease&) = delete;
    sqlite3* get() const { return db; }

private:
    CSqliteDrawStore& store;
    sqlite3* db;
};

CSqliteDrawStore::CSqliteDrawStore(std::string path) : path(std::move(path)) {}

CSqliteDrawStore::~CSqliteDrawStore()
{
    for (sqlite3* db : idle)
        closeSqlite(db);
}

// Whether SQLite may write its WAL index: the -shm file is mapped into memory, and a write to
// the mapping of a file made immutable or append-only (chattr +i, +a) kills the process with
// SIGBUS instead of failing. Checked before every transaction (one open and ioctl).
bool CSqliteDrawStore::WalIndexWritable() const
{
    const std::string shm = path + "-shm";
    const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true; // none yet: SQLite makes it, or reports why it cannot
    int flags = 0;
    const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
    ::close(fd);
    if (locked) {
        noteStoreFailure(StoreFailure::error);
        logThrottled("wal index not writable", "the database's WAL index " + shm +
                                                   " is immutable or append-only: nothing is read or written");
    }
    return !locked;
}

bool CSqliteDrawStore::InReadTransaction(const char* what, const Body& body)
{
    if (!WalIndexWritable())
        return false;
    CLease lease(*this);
    sqlite3* db = lease.get();
    if (!db)
        return false;
    sqlite3_busy_timeout(db, CStoreDeadline::BoundedMs(busyTimeoutMs));
    return inTransaction(db, "BEGIN", what, [&] { return body(db); });
}

bool CSqliteDrawStore::InWriteTransaction(const char* what, const Body& body)
{
    if (!WalIndexWritable())
        return false;
    CLease lease(*this);
    sqlite3* db = lease.get();
    if (!db)
        return false;
    // Writers queue here behind one that waits for another process's lock: each waits only as
    // long as its request may, so that it is answered (503) within its deadline.
    std::unique_lock<std::mutex> turn(writeMutex);
    const auto free = [&] { return !writing; };
    if (const auto by = CStoreDeadline::Current()) {
        if (!writeDone.wait_until(turn, *by, free)) {
            noteStoreFailure(StoreFailure::unavailable);
            logThrottled("write lock deadline", std::string("no turn to write (") + what +
                                                    ") within the request's deadline: another write holds the database");
            return false;
        }
    } else {
        writeDone.wait(turn, free);
    }
    writing = true;
    turn.unlock();
    struct CTurnEnd {
        CSqliteDrawStore& store;
        ~CTurnEnd()
        {
            {
                std::lock_guard<std::mutex> lock(store.writeMutex);
                store.writing = false;
            }
            store.writeDone.notify_one();
        }
    } end{*this};
    sqlite3_busy_timeout(db, CStoreDeadline::BoundedMs(busyTimeoutMs));
    return inTransaction(db, "BEGIN IMMEDIATE", what, [&] { return body(db); });
}

bool CSqliteDrawStore::InSharedWrite(const char* what, const Body& body)
{
    const bool done = InWriteTransaction(what, body);
    SharedDataChanged(); // also after a failure: one needless refresh costs nothing
    return done;
}

std::unique_ptr<CSqliteDrawStore> CSqliteDrawStore::Open(const std::string& path, std::string* problem)
{
    // Memory statistics take one global lock on every allocation, which serialises all
    // connections; they are only honoured before SQLite first starts.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
    // SQLite takes an empty file for a new database; but a file at the configured place was a
    // database once (truncated, or emptied by a failed copy), and its data must not silently
    // become a sample history. A new store is made only where no file is.
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_size == 0) {
        if (problem)
            *problem = "the database file is empty (0 bytes); it is not served. Restore it from a backup, "
                       "or remove it to start afresh";
        return nullptr;
    }
    std::unique_ptr<CSqliteDrawStore> store(new CSqliteDrawStore(path));
    sqlite3* db = store->Connect(problem);
    if (!db)
        return nullptr;
    try {
        if (const std::string damage = quickCheck(db); !damage.empty()) {
            if (problem)
                *problem = "the database is damaged (" + damage +
                           "); it is not served. Restore it from a backup, or move it away to start afresh";
            sqlite3_close(db);
            return nullptr;
        }
        execSql(db, "PRAGMA journal_mode = WAL");
        execSql(db, "BEGIN IMMEDIATE"); // a second process opening it waits here
        migrateSqliteSchema(db);
        execSql(db, "COMMIT");
    } catch (const std::exception& error) {
        if (problem)
            *problem = error.what();
        sqlite3_close(db);
        return nullptr;
    }
    store->Release(db);
    return store;
}

sqlite3* CSqliteDrawStore::Connect(std::string* problem)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (problem)
            *problem = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // Another process's write lock (an import from the command line) is waited for this long;
    // beyond it the call fails and the request is answered 503.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // In WAL mode NORMAL syncs only at checkpoints: the last commits before a power loss could
    // vanish although their uploads were answered "ok".
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    return db;
}

sqlite3* CSqliteDrawStore::Acquire()
{
    {
        std::lock_guard<std::mutex> lock(idleMutex);
        if (!idle.empty()) {
            sqlite3* db = idle.back();
            idle.pop_back();
            return db;
        }
    }
    std::string problem;
    sqlite3* db = Connect(&problem);
    if (!db) {
        noteStoreFailure(StoreFailure::error);
        logThrottled("cannot open the database", "cannot open the database: " + problem);
    }
    return db;
}

void CSqliteDrawStore::Release(sqlite3* db)
{
    std::lock_guard<std::mutex> lock(idleMutex);
    if (idle.size() < 256) { // about one per server thread: opening a connection costs more than a feed
        idle.push_back(db);
        return;
    }
    closeSqlite(db);
}
