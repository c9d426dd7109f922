/*
 * Moves log lines from many callers to one descriptor through a shared buffer. Write appends under
 * the mutex and starts the thread on first use; Run swaps the buffer out and writes it unlocked.
 * Both sides wait on the same condition variable, so notify_all is needed: notify_one could wake a
 * writer instead of the thread.
 */
#include "dataserver/service/LogWriter.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

CLogWriter::CLogWriter(int fd) : fd(fd) {}

CLogWriter::~CLogWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CLogWriter::Write(std::string_view line)
{
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [this] { return pending.size() < maxPendingBytes; });
    if (!thread.joinable())
        thread = std::thread([this] { Run(); });
    const bool wasEmpty = pending.empty();
    const bool wasShort = pending.size() < batchBytes;
    pending.append(line);
    pending += '\n';
    // True only for the line that crosses the mark: with 65000 bytes pending, a 1000-byte line
    // wakes the thread and later ones do not.
    const bool batchFull = wasShort && pending.size() >= batchBytes;
    lock.unlock();
    if (wasEmpty || batchFull)
        wake.notify_all();
}

void CLogWriter::Run()
{
    std::string batch;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return ending || !pending.empty(); });
        // Tested before `ending` matters, so lines queued before destruction still go out.
        if (pending.empty())
            return; // ending, and everything is written
        wake.wait_for(lock, std::chrono::milliseconds(gatherMs),
                      [this] { return ending || pending.size() >= batchBytes; });
        batch.swap(pending);
        lock.unlock();
        wake.notify_all(); // room again for writers that waited
        WriteAll(batch);
        batch.clear();
        lock.lock();
    }
}

void CLogWriter::WriteAll(const std::string& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return; // a closed or broken log loses its lines, as a direct write would
        done += static_cast<std::size_t>(wrote);
    }
}
