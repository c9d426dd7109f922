// An Xvfb display of the test's own, and what the test asks of it: windows by name, their
// geometry and properties, screenshots, mouse clicks and keys.
#pragma once

#include "tests/support/ChildProcess.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct CGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A screenshot as 8-bit RGB.
struct CShot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool Empty() const { return rgb.empty(); }
    // The pixel at (x, y) as 0xRRGGBB, or 0xFFFFFFFF outside.
    unsigned Pixel(int x, int y) const;
};

class CXDisplay {
public:
    // Starts Xvfb on a free display of its own choosing (1280 x 800, 24 bits); Running() is
    // false when it gave none within 30 s.
    CXDisplay();
    ~CXDisplay();

    bool Running() const { return display >= 0; }
    // Starts openbox on the display and waits until it manages windows; false when it is not
    // installed or did not come up.
    bool StartWindowManager();
    std::string Name() const { return ":" + std::to_string(display); }
    std::string Environment() const { return "DISPLAY=" + Name(); }

    // "WIDTH HEIGHT" of the screen as a client sees it; empty when the display does not answer.
    std::string ScreenSize() const;
    // The first window whose name is exactly `name`, or nothing.
    std::optional<std::string> FindWindow(const std::string& name) const;
    std::optional<CGeometry> Geometry(const std::string& window) const;
    // The value part of `xprop -id window property` ("WM_TRANSIENT_FOR(WINDOW): window id # 0x..."
    // gives "window id # 0x...", "WM_CLASS(STRING) = "a", "b"" gives ""a", "b""), empty when the
    // window lacks it.
    std::string Property(const std::string& window, const std::string& property) const;
    // Whether the window is mapped and all its ancestors too: on screen.
    bool Viewable(const std::string& window) const;
    // The top-level windows, bottom first (no window manager runs: children of the root).
    std::vector<std::string> StackingOrder() const;
    // Asks the window to close, as a window manager does when the user closes it.
    void Close(const std::string& window) const;
    // Puts the window on top, as a window manager does with a clicked window.
    void Raise(const std::string& window) const;
    // Unmaps the window, as another client may.
    void Unmap(const std::string& window) const;
    void MoveMouse(int x, int y) const;
    void Click(int x, int y) const;
    // A click of the first button where the pointer is.
    void PressButton() const;
    // Gives `window` the keyboard focus and presses `key` (an X key name such as "Return").
    void PressKey(const std::string& window, const std::string& key) const;
    // The whole screen; also saved as <folder>/<name>.png for a person to look at.
    CShot Screenshot(const std::string& name) const;

private:
    std::string Run(const std::string& command) const;

    int display = -1;
    std::unique_ptr<CChildProcess> server;
    std::unique_ptr<CChildProcess> windowManager;
};

// The binary PPM (P6, 8 bits) at `path` as a screenshot; empty when it cannot be read.
CShot readShot(const std::string& path);

// Whether the tools the test drives are installed.
bool haveDisplayTools();
// Whether openbox is installed.
bool haveWindowManager();

} // namespace e2e
