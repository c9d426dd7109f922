// What lets a test server hold its requests open until the test lets them go: the handler calls
// Pass(), which returns at once while the gate is open and waits while it is held.
#pragma once

#include <condition_variable>
#include <mutex>

class CRequestGate {
public:
    // Requests that pass from now on wait until Release().
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [this] { return !holding; });
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
};
