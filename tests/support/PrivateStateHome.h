// XDG_STATE_HOME pointed at a fresh temporary folder for the life of a test, so the outbox of
// undelivered uploads starts empty and no other test's uploads end up in it.
#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

class CPrivateStateHome {
public:
    CPrivateStateHome()
    {
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            previous = old;
        setenv("XDG_STATE_HOME", Path().c_str(), 1);
    }
    ~CPrivateStateHome()
    {
        if (previous)
            setenv("XDG_STATE_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    CPrivateStateHome(const CPrivateStateHome&) = delete;
    CPrivateStateHome& operator=(const CPrivateStateHome&) = delete;

    std::string Path() const { return folder.File("state"); }
    // For a program the test starts.
    std::string Environment() const { return "XDG_STATE_HOME=" + Path(); }

private:
    CTempFolder folder;
    std::optional<std::string> previous;
};
