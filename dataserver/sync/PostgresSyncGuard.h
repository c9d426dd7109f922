// One results sync at a time across every process and server instance over one PostgreSQL
// database: a session advisory lock, held on a connection of its own while the sync runs. The
// database releases it when that connection ends, also when the process holding it dies.
#pragma once

#include "dataserver/sync/SyncGuard.h"

#include <memory>
#include <mutex>
#include <string>

class CPgConnection;

class CPostgresSyncGuard : public CSyncGuard {
public:
    explicit CPostgresSyncGuard(std::string uri);
    ~CPostgresSyncGuard() override;

    // False while a sync runs here or anywhere else over the database, or when the database
    // cannot be reached.
    bool TryBegin() override;
    void End() override;

private:
    std::string uri;
    std::mutex running; // held between a successful TryBegin and End
    std::unique_ptr<CPgConnection> holder;
};
