// A headless Wayland compositor of the test's own (weston's headless back end, pixman renderer,
// its debug protocol on), and what the test asks of it: the mapped top-level windows from the
// compositor's scene graph, screenshots through its screenshooter, and the protocol requests of
// its clients. Also the pipe through which the test gives the program input, since a headless
// compositor has no input devices.
#pragma once

#include "XDisplay.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// One mapped top-level window as the compositor sees it.
struct CToplevel {
    std::string title;
    std::string appId;
    CGeometry geometry;
};

class CWestonDisplay {
public:
    // Starts weston (1280 x 800, no panel, no idle blanking) and its protocol log.
    CWestonDisplay();
    ~CWestonDisplay();

    // True once the compositor answers and its shell has painted the background.
    bool Running() const { return running; }
    // The colour the shell paints where no window is (one colour all over, 0xRRGGBB, give or
    // take the renderer's rounding), as a screenshot before any window found it.
    unsigned Background() const { return background; }
    // What a program needs to be a client of this compositor.
    std::vector<std::string> Environment() const;

    // The mapped top-level windows, topmost first.
    std::vector<CToplevel> Toplevels() const;
    std::optional<CToplevel> FindWindow(const std::string& title) const;
    // The title of the window that the newest top-level titled `title` named as its parent
    // (xdg_toplevel.set_parent); empty when it named none.
    std::string ParentTitleOf(const std::string& title) const;
    // The whole output; also saved as <folder>/wayland-<name>.png for a person to look at.
    CShot Screenshot(const std::string& name) const;

private:
    std::string Client(const std::string& command) const;

    CTempFolder folder;
    std::string runtimeDir;
    std::unique_ptr<CChildProcess> compositor;
    std::unique_ptr<CChildProcess> protocolLog;
    bool running = false;
    unsigned background = 0xFFFFFFFF;
};

// Input for the program under test, written to the FIFO the harness reads.
class CInputPipe {
public:
    CInputPipe();
    ~CInputPipe();
    CInputPipe(const CInputPipe&) = delete;
    CInputPipe& operator=(const CInputPipe&) = delete;

    bool Open() const { return fd >= 0; }
    const std::string& Path() const { return path; }
    void Click(const std::string& title, int x, int y) const;
    void PressEscape(const std::string& title) const;
    // The window manager's close request.
    void Close(const std::string& title) const;

private:
    void Send(const std::string& line) const;

    CTempFolder folder;
    std::string path;
    int fd = -1;
};

// Whether weston with its headless back end, its screenshot and debug clients, Qt's Wayland
// platform plugin and ImageMagick are installed; when not, `missing` names what is not.
bool haveWestonTools(std::string& missing);

} // namespace e2e
