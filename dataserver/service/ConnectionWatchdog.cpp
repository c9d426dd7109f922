#include "dataserver/service/internal/ConnectionWatchdog.h"

#include <sys/socket.h>

void CConnectionWatchdog::Start(std::function<void()> cutCallback)
{
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        watching = true;
        onCut = std::move(cutCallback);
    }
    thread = std::thread([this] { Watch(); });
}

void CConnectionWatchdog::Stop()
{
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        watching = false;
    }
    watchWake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CConnectionWatchdog::Add(CConnection* connection)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    connections.insert(connection);
}

void CConnectionWatchdog::Remove(CConnection* connection)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    connections.erase(connection);
}

void CConnectionWatchdog::Watch()
{
    std::unique_lock<std::mutex> lock(watchMutex);
    while (watching) {
        watchWake.wait_for(lock, std::chrono::milliseconds(200));
        const std::int64_t now = steadyMilliseconds();
        int cut = 0;
        {
            std::lock_guard<std::mutex> registry(registryMutex);
            for (CConnection* c : connections)
                if (!c->cut && c->fd >= 0 && now > c->deadline.load()) {
                    c->cut = true;
                    ::shutdown(c->fd, SHUT_RDWR);
                    ++cut;
                }
        }
        for (int i = 0; i < cut; ++i)
            onCut();
    }
}
