// XDG_STATE_HOME pointed at a fresh temporary folder for the life of a test, so the outbox of
// undelivered uploads starts empty and no other test's uploads end up in it.
#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <string>

class CPrivateStateHome {
public:
    CPrivateStateHome() = default;
    CPrivateStateHome(const CPrivateStateHome&) = delete;
    CPrivateStateHome& operator=(const CPrivateStateHome&) = delete;

    std::string Path() const { return folder.File("state"); }
    // For a program the test starts.
    std::string Environment() const { return "XDG_STATE_HOME=" + Path(); }

private:
    CTempFolder folder;
    CEnvironment stateHome{"XDG_STATE_HOME", Path()}; // after the folder it names
};
