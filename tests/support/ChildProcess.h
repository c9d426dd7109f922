// A program started by a test: its standard error read line by line, stopped with SIGTERM at the
// end, and its exit code when it ends on its own.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class CChildProcess {
public:
    // Starts argv[0] with the arguments; `environment` entries ("NAME=value") are added to the
    // test's own environment. Standard output goes to /dev/null, standard error to a pipe.
    CChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                  const std::string& folder = {})
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(pipeEnds[1], STDERR_FILENO);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDIN_FILENO);
            close(pipeEnds[0]);
            if (!folder.empty() && chdir(folder.c_str()) != 0) {
                _exit(126);
            }
            for (const std::string& entry : environment) {
                putenv(const_cast<char*>(entry.c_str()));
            }
            std::vector<char*> args;
            for (const std::string& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        errorPipe = pipeEnds[0];
        fcntl(errorPipe, F_SETFL, O_NONBLOCK);
    }
    ~CChildProcess()
    {
        Stop();
        if (errorPipe >= 0) {
            close(errorPipe);
        }
    }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    int Pid() const { return pid; }

    // Everything written to standard error so far.
    const std::string& ErrorText()
    {
        Drain(0);
        return errorText;
    }

    // Waits until standard error holds `part`; false when the time runs out or the program ended.
    bool WaitForError(const std::string& part, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (errorText.find(part) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end || !Drain(50)) {
                return errorText.find(part) != std::string::npos;
            }
        }
        return true;
    }

    // The exit code once the program has ended on its own within `limit`; a signal gives 128 + n.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid > 0) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end) {
                return std::nullopt;
            }
            Drain(20);
        }
        return exitCode;
    }

    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (!WaitForExit(std::chrono::seconds(5))) {
                kill(pid, SIGKILL);
                WaitForExit(std::chrono::seconds(5));
            }
        }
    }

private:
    // Reads what is there (waiting up to `ms` for something); false once the pipe is closed.
    bool Drain(int ms)
    {
        if (errorPipe < 0) {
            return false;
        }
        pollfd p{errorPipe, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) {
            return true;
        }
        char buffer[4096];
        const ssize_t got = read(errorPipe, buffer, sizeof buffer);
        if (got > 0) {
            errorText.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        return got < 0; // 0: end of file
    }

    pid_t pid = -1;
    int errorPipe = -1;
    std::string errorText;
    std::optional<int> exitCode;
};
