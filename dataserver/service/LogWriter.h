// Log lines for a file descriptor (the server's standard error), written by a thread of their
// own: a request never waits on the write. The first line that finds nothing waiting wakes that
// thread, which gathers what comes for at most `gatherMs` (or until `batchBytes` wait) and writes
// it in one go: under load one wake and one write serve many lines, instead of one each. At most
// `maxPendingBytes` wait, beyond which Write waits for room, as a direct write would block.
// Safe to use from many threads; the destructor writes what is left before it returns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class CLogWriter {
public:
    static constexpr std::size_t maxPendingBytes = 1 << 20;
    static constexpr std::size_t batchBytes = 64 << 10;
    static constexpr int gatherMs = 5;

    explicit CLogWriter(int fd);
    ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Queues the line and a newline.
    void Write(std::string_view line);

private:
    void Run();
    void WriteAll(const std::string& bytes) const;

    const int fd;
    std::mutex mutex;
    std::condition_variable wake; // the thread: lines or the end; writers: room
    std::string pending;
    bool ending = false;
    std::thread thread; // started at the first line
};
