/*
 * Checks what callers of CLogWriter rely on: lines from several threads come out whole and in the
 * order each thread wrote them, destroying the writer flushes what is pending, and a descriptor
 * that takes no more data blocks writers instead of letting memory grow. The tests open the
 * descriptor themselves and close it only after the writer is gone.
 */
#include "dataserver/service/LogWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The text follows entirely from the two numbers, so a reader can parse them from a line, build it
// again and compare.
std::string lineOf(int thread, int n)
{
    return "thread " + std::to_string(thread) + " line " + std::to_string(n) + " " + std::string(40, 'x');
}

TEST(LogWriter, LinesFromManyThreadsArriveWholeInTheirOrderBeforeTheWriterIsGone)
{
    CTempFolder folder;
    const std::string path = folder.File("log");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    constexpr int threads = 8, lines = 5000;
    {
        // The inner scope destroys the writer, and with it flushes the backlog, before the
        // descriptor is closed and the file read.
        CLogWriter writer(fd);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t)
            running.emplace_back([&writer, t] {
                for (int n = 0; n < lines; ++n)
                    writer.Write(lineOf(t, n));
            });
        for (std::thread& thread : running)
            thread.join();
    } // every line is written once the writer is destroyed
    ::close(fd);
    std::ifstream in(path);
    // A missing entry starts at 0, which is the first line of each thread. Order is checked per
    // thread, since lines of different threads may interleave freely.
    std::map<int, int> next; // per thread, the line expected next
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word1, word2;
        int t = -1, n = -1;
        fields >> word1 >> t >> word2 >> n;
        ASSERT_EQ(line, lineOf(t, n)) << "a line cut or mixed with another";
        EXPECT_EQ(n, next[t]++) << "thread " << t << " out of order";
        ++count;
    }
    EXPECT_EQ(count, threads * lines);
}

// A log nobody reads (a full pipe) holds up the writers once a bounded backlog waits, rather than
// growing without end; once it is read again, every line comes through.
TEST(LogWriter, AStuckLogHoldsWritersAtABoundedBacklog)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const std::string line(1000, 'y');
    // Three times the bound, counting the newline added to each line, so the producer cannot
    // finish while nobody reads.
    const std::size_t total = 3 * CLogWriter::maxPendingBytes / (line.size() + 1);
    std::atomic<std::size_t> written{0};
    auto writer = std::make_unique<CLogWriter>(pipeEnds[1]);
    std::thread producer([&] {
        // The counter rises only after Write returns, so a line whose Write is still blocked is
        // not counted.
        for (std::size_t i = 0; i < total; ++i) {
            writer->Write(line);
            ++written;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(written.load(), total) << "the backlog grew past its bound";
    std::size_t read = 0;
    std::thread reader([&] {
        char buffer[65536];
        // read gives 0 once all write ends are closed, which ends the loop; an error is negative
        // and needs the break.
        while (const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer)) {
            if (got < 0)
                break;
            read += static_cast<std::size_t>(got);
        }
    });
    // The order matters: the producer can finish only while the reader drains the pipe, the writer
    // flushes as it is destroyed, and only then may the write end close. Joining the reader last
    // also makes it sound to look at the plain counter.
    producer.join();
    writer.reset();
    ::close(pipeEnds[1]); // the reader sees the end
    reader.join();
    ::close(pipeEnds[0]);
    EXPECT_EQ(written.load(), total);
    EXPECT_EQ(read, total * (line.size() + 1));
}

} // namespace
