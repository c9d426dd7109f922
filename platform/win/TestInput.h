// A seam for tests on displays without input devices (a headless Wayland compositor has no
// seat): input delivered to a window through the same Qt events the window system's input
// becomes, so the window answers exactly as it answers a user.
//
// Safe from any thread: each call queues the delivery to the user-interface thread and returns
// at once. A window is named by its title in UTF-8 (the first visible window with that title); when there
// is none at delivery time nothing happens and a line on standard error says so.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

namespace win {

// A left click (press and release) at a point of the window's client area.
void deliverClick(const std::string& title, int x, int y);
// A key pressed and released on the window; VK_ESCAPE is known, other keys do nothing.
void deliverKey(const std::string& title, UINT virtualKey);
// The window manager's request to close the window (what its close button sends).
void deliverCloseRequest(const std::string& title);

} // namespace win
