// A fixed number of threads that run queued work, with a bounded queue: the data server's
// requests that need the database run here, so that a database that hangs holds these threads
// and never the event loops. Safe to use from many threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkPool {
public:
    using Work = std::function<void()>;

    // `threads` start at once; at most `queued` pieces of work wait beyond those running.
    CWorkPool(int threads, std::size_t queued);
    ~CWorkPool(); // runs what is queued, then joins
    CWorkPool(const CWorkPool&) = delete;
    CWorkPool& operator=(const CWorkPool&) = delete;

    // Queues `work`; false (and nothing queued) when the queue is full or the pool is ending.
    bool Post(Work work);

    std::size_t Waiting() const;

private:
    void Run();

    const std::size_t limit;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Work> queue;
    bool ending = false;
    std::vector<std::thread> threads;
};
