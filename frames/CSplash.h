// The banner shown alone in the middle of the screen while start-up loads the feed: a borderless
// window above all others, with no taskbar button, whose pixels of the key colour are
// see-through where the system supports it. Plain window calls, no control library.
#pragma once

#include "platform/win/Windows.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class CSplash {
public:
    // No window, no bitmap, size 0 x 0, no key colour; looks up SetLayeredWindowAttributes.
    CSplash();
    // Deletes the bitmap held (and closes a splash window still open, which paints from it).
    virtual ~CSplash();
    CSplash(const CSplash&) = delete;
    CSplash& operator=(const CSplash&) = delete;

    // Takes ownership of `bitmap` (the one held before is deleted) and reads its size. A null
    // bitmap leaves the object without one (true); a bitmap that cannot be described is deleted
    // (false).
    bool AttachBitmap(HBITMAP bitmap);
    // Stores the key colour (0: none) and applies it to an open window. Always true.
    bool SetKeyColour(COLORREF keyColour);
    // Makes the open window layered with the key colour, when there are a window, a key colour
    // and the layered-window function. Always true.
    bool ApplyKeyColour();
    // Closes an earlier splash window, then creates, shows and paints a new one centred on the
    // primary screen's work area. Null when the window class cannot be registered.
    HWND Open();
    // 1 when a splash window was closed, 0 when there was none.
    int Dismiss();
    // Keeps the splash on screen and answering the window system (paint, the window manager's
    // close) until `done()` holds, checked at the start and at every Wake; the splash window
    // then goes. False when the splash was closed first (the user gave up waiting). Without a
    // window it only waits.
    bool WaitWhileShown(const std::function<bool()>& done);
    // Tells a wait that `done()` may hold now; from any thread (the one doing the work waited
    // for calls it once it is done).
    void Wake();

    HWND GetHWND() const { return window; }
    int Width() const { return width; }
    int Height() const { return height; }
    COLORREF KeyColour() const { return keyColour; }

private:
    static LRESULT SplashWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND hwnd) const;

    HWND window = nullptr;
    COLORREF keyColour = 0;
    int width = 0;
    int height = 0;
    HBITMAP bitmap = nullptr;
    LPCWSTR className = L"SPLASH";
    const std::function<bool()>* waitDone = nullptr; // while WaitWhileShown runs
    bool closedByUser = false;
    // What Wake reaches: the window being waited on (null when none), else the condition.
    std::atomic<HWND> wakeWindow{nullptr};
    std::mutex wakeMutex;
    std::condition_variable woken;
    bool wakeCalled = false; // under wakeMutex
};
