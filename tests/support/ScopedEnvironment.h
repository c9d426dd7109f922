// Sets one environment variable for the life of a test and restores the previous value after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class CEnvironment {
public:
    CEnvironment(const char* variable, const std::string& value) : name(variable)
    {
        if (const char* old = std::getenv(name))
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~CEnvironment()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};
