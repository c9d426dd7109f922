/*
 * Runs the shutdown helper as a child process and judges its end from outside, because an exit in
 * the middle of a call cannot be observed by code in the same process. A runner forks, executes
 * the helper, gathers its output through a pipe until the pipe closes or the time runs out, and
 * then reaps it. The tests compare exit status, printed text and the time from first output to
 * end, once with passes training and once idle.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct CChildEnd {
    std::string output;          // stdout and stderr
    int exitCode = -1;           // -1 when it had to be killed or did not exit normally
    double secondsAfterLine = 0; // from its first output line to its end
};

// Runs the helper in `mode`, giving it `limit` in all.
CChildEnd runHelper(const char* mode, std::chrono::seconds limit)
{
    CChildEnd end;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return end;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(QUORVEL_BIN_DIR "/quorvel_predict_shutdown_helper", "quorvel_predict_shutdown_helper", mode,
              nullptr);
        // Reached when execl fails. _exit skips the exit handlers and unflushed output inherited
        // from the test process, and 127 shows up as exitCode.
        _exit(127);
    }
    // If the parent kept this write end open, read would never report end of file once the child
    // is gone.
    close(pipeFds[1]);
    const Clock::time_point deadline = Clock::now() + limit;
    Clock::time_point lineAt{};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd wait{pipeFds[0], POLLIN, 0};
        // A timeout or a poll error kills the child, so waitpid below cannot block and exitCode
        // stays -1.
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break; // every copy of the pipe is closed: the child has ended
        // The zero time point means nothing has arrived yet, so later chunks do not move the
        // start.
        if (lineAt == Clock::time_point{})
            lineAt = Clock::now();
        end.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.secondsAfterLine = std::chrono::duration<double>(Clock::now() - lineAt).count();
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    return end;
}

// The request's thread and its five pass threads are alive and training when the program ends.
TEST(WorkerShutdown, EndsPromptlyWhileFivePassesTrain)
{
    const CChildEnd end = runHelper("training", std::chrono::seconds(30));
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_EQ(end.output.rfind("ending records=", 0), 0u) << end.output;
    EXPECT_NE(end.output.find("workers=1 passes=5"), std::string::npos) << "still training: " << end.output;
    long threads = 0;
    const std::size_t at = end.output.find("threads=");
    // 8 is the length of "threads=", so atol starts at the digits.
    if (at != std::string::npos)
        threads = std::atol(end.output.c_str() + at + 8);
    EXPECT_GE(threads, 7) << "the main thread, the request and its five passes: " << end.output;
    EXPECT_EQ(end.output.find("records=5"), std::string::npos) << end.output;
    EXPECT_EQ(end.output.find("returned"), std::string::npos) << "ended in the call: " << end.output;
    EXPECT_EQ(end.output.find("Sanitizer"), std::string::npos) << end.output;
    EXPECT_LT(end.secondsAfterLine, 1.0);
}

TEST(WorkerShutdown, ReturnsForTheNormalTeardownWhenNoRequestRuns)
{
    const CChildEnd end = runHelper("idle", std::chrono::seconds(30));
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_EQ(end.output.rfind("ending records=0 workers=0 passes=0 threads=", 0), 0u) << end.output;
    // The newline in front requires "returned" to stand on a line of its own after the first.
    EXPECT_NE(end.output.find("\nreturned\n"), std::string::npos) << end.output;
}

} // namespace
