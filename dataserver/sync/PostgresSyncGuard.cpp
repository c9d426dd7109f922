/*
 * Admits one sync at a time by taking two locks in turn: a mutex for this process, then a session
 * lock in PostgreSQL for the others. Failing at the second gives the first back.
 */
#include "dataserver/sync/PostgresSyncGuard.h"

#include "dataserver/store/PgConnection.h"

#include <cstdio>

namespace {

constexpr std::int64_t syncLock = 0x71756f7276656c03; // beside the store's own advisory locks

} // namespace

CPostgresSyncGuard::CPostgresSyncGuard(std::string uri) : uri(std::move(uri)) {}

CPostgresSyncGuard::~CPostgresSyncGuard() = default;

bool CPostgresSyncGuard::TryBegin()
{
    if (!running.try_lock())
        return false;
    std::string problem;
    holder = CPgConnection::Connect(uri, &problem);
    try {
        if (holder &&
            holder->Run("SELECT pg_try_advisory_lock($1)", CPgParams().Add(syncLock)).Text(0, 0) == "t")
            return true;
    } catch (const CPgError& error) {
        problem = error.what();
    }
    if (!problem.empty())
        std::fprintf(stderr, "quorvel-dataserver: the sync lock cannot be had: %s\n", problem.c_str());
    holder.reset();
    running.unlock();
    return false;
}

void CPostgresSyncGuard::End()
{
    holder.reset(); // closing the session releases its lock
    // The mutex goes last, as it guards `holder`; the thread that took it must be the one to
    // release it.
    running.unlock();
}
