// Runs a shell command and returns what it wrote to its standard output; empty when the command
// cannot be started or writes nothing. commandOutput does not look at its exit status;
// commandStatus does.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

// Everything the pipe gives until its end.
inline std::string readPipe(FILE* pipe)
{
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), got);
    return out;
}

inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        out = readPipe(pipe);
        pclose(pipe);
    }
    return out;
}

// The command's exit status (-1 when it could not be run or was killed by a signal); its
// standard output and error, mixed, go to *output.
inline int commandStatus(const std::string& command, std::string* output)
{
    output->clear();
    FILE* pipe = popen(("( " + command + " ) 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    *output = readPipe(pipe);
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
