// Lets one results sync run at a time. The server's own scheduler and anything else that syncs
// share one guard; a store shared by several server instances would stand a database lock
// behind the same interface.
#pragma once

#include <mutex>

class CSyncGuard {
public:
    virtual ~CSyncGuard() = default;
    // True when this caller may sync now, until it calls End; false while another sync runs.
    virtual bool TryBegin() = 0;
    virtual void End() = 0;
};

// One sync at a time within this process.
class CInProcessSyncGuard : public CSyncGuard {
public:
    bool TryBegin() override { return running.try_lock(); }
    void End() override { running.unlock(); }

private:
    std::mutex running;
};

// Holds the guard for one sync when it could be had.
class CSyncTurn {
public:
    explicit CSyncTurn(CSyncGuard& guard) : guard(guard), held(guard.TryBegin()) {}
    ~CSyncTurn()
    {
        if (held)
            guard.End();
    }
    CSyncTurn(const CSyncTurn&) = delete;
    CSyncTurn& operator=(const CSyncTurn&) = delete;
    explicit operator bool() const { return held; }

private:
    CSyncGuard& guard;
    bool held;
};
