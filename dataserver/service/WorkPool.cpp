/*
 * Runs posted work on a fixed set of threads fed from one queue. Post, the destructor and each
 * thread's Run share the queue and the ending flag under the mutex, and wake signals a change in
 * them.
 */
#include "dataserver/service/WorkPool.h"

CWorkPool::CWorkPool(int count, std::size_t queued) : limit(queued)
{
    for (int i = 0; i < (count > 0 ? count : 1); ++i)
        threads.emplace_back([this] { Run(); });
}

CWorkPool::~CWorkPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

bool CWorkPool::Post(Work work)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ending || queue.size() >= limit)
            return false;
        queue.push_back(std::move(work));
    }
    wake.notify_one();
    return true;
}

std::size_t CWorkPool::Waiting() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return queue.size();
}

void CWorkPool::Run()
{
    while (true) {
        Work work;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return ending || !queue.empty(); });
            // An empty queue here means ending is set; work still queued is run first.
            if (queue.empty())
                return;
            work = std::move(queue.front());
            queue.pop_front();
        }
        // Runs without the lock, so other threads can take work meanwhile. The work must not
        // throw: an exception leaving a thread ends the process.
        work();
    }
}
