// Runs a shell command and returns what it wrote to its standard output; empty when the command
// cannot be started or writes nothing. Its exit status is not looked at.
#pragma once

#include <array>
#include <cstdio>
#include <string>

inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), got);
        pclose(pipe);
    }
    return out;
}
