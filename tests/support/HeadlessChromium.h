// Opens a page in headless Chromium and returns the DOM it built, for tests that need a real
// browser's view of a page. Each page gets a new empty profile, and nothing is fetched but the
// page itself. DumpDom() returns an empty string when the browser fails or takes over a minute;
// tests skip when Installed() is false.
#pragma once

#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <unistd.h>

class CHeadlessChromium {
public:
    CHeadlessChromium()
    {
        for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
            if (access(candidate, X_OK) == 0) {
                path = candidate;
                return;
            }
    }

    bool Installed() const { return !path.empty(); }

    std::string DumpDom(const std::string& url) const
    {
        const CTempFolder profile;
        std::string command =
            "timeout 60 " + path +
            " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
            " --disable-component-update --disable-sync --user-data-dir=" +
            profile.File("profile");
        if (geteuid() == 0)
            command += " --no-sandbox"; // the sandbox refuses to run as root
        return commandOutput(command + " --dump-dom '" + url + "' 2>/dev/null");
    }

private:
    std::string path;
};
