#include "frames/CSplash.h"

namespace {
using SetLayeredWindowAttributesFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

// Found by name at run time; null where the system has no layered windows.
SetLayeredWindowAttributesFn setLayeredWindowAttributes = nullptr;
// The splash object whose picture the window procedure paints.
CSplash* paintedSplash = nullptr;
// Posted by Wake to the window being waited on.
constexpr UINT WM_SPLASH_WAKE = WM_APP + 0x5A;

SetLayeredWindowAttributesFn findLayeredWindowFunction()
{
    HMODULE user32 = GetModuleHandle(L"USER32.DLL");
    if (!user32) {
        return nullptr;
    }
    return reinterpret_cast<SetLayeredWindowAttributesFn>(
        GetProcAddress(user32, "SetLayeredWindowAttributes"));
}
} // namespace

CSplash::CSplash()
{
    setLayeredWindowAttributes = findLayeredWindowFunction();
}

CSplash::~CSplash()
{
    // The window goes first, so no paint can reach a bitmap that has been deleted.
    Dismiss();
    if (bitmap) {
        DeleteObject(bitmap);
    }
}

bool CSplash::AttachBitmap(HBITMAP newBitmap)
{
    // The old bitmap is dropped before the new one is examined, so a failed attach leaves the
    // object empty at 0 x 0 rather than with the earlier picture.
    if (bitmap) {
        DeleteObject(bitmap);
    }
    bitmap = nullptr;
    width = 0;
    height = 0;
    if (!newBitmap) {
        return true;
    }
    BITMAP description{};
    if (GetObject(newBitmap, sizeof description, &description) == 0) {
        DeleteObject(newBitmap);
        return false;
    }
    bitmap = newBitmap;
    width = description.bmWidth;
    height = description.bmHeight;
    return true;
}

bool CSplash::SetKeyColour(COLORREF colour)
{
    keyColour = colour;
    ApplyKeyColour();
    return true;
}

bool CSplash::ApplyKeyColour()
{
    // Zero stands for no key colour, so pure black cannot be made see-through. The layered style
    // has to be set before the attribute call, which works only on a layered window.
    if (window && setLayeredWindowAttributes && keyColour != 0) {
        SetWindowLong(window, GWL_EXSTYLE,
                      GetWindowLong(window, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
        setLayeredWindowAttributes(window, keyColour, 0, LWA_COLORKEY);
    }
    return true;
}

HWND CSplash::Open()
{
    Dismiss();
    closedByUser = false;
    HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = &CSplash::SplashWindowProc;
    wc.cbWndExtra = 30;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = className;
    if (!RegisterClassEx(&wc)) {
        return nullptr;
    }
    // Half of the space left over goes on each side: a 400 pixel wide bitmap on a 1920 pixel wide
    // area starts at x = (1920 - 400) / 2 = 760.
    const int x = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;
    window = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, L"Banner", WS_POPUP, x, y, width,
                            height, nullptr, nullptr, instance, this);
    if (window) {
        ApplyKeyColour();
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

int CSplash::Dismiss()
{
    if (!window) {
        return 0;
    }
    // Also reached when the window has already been destroyed; the call then merely fails, and the
    // steps after it still clear the handle and free the class name for the next Open.
    DestroyWindow(window);
    window = nullptr;
    UnregisterClass(className, GetModuleHandle(nullptr));
    if (paintedSplash == this) {
        paintedSplash = nullptr;
    }
    return 1;
}

bool CSplash::WaitWhileShown(const std::function<bool()>& done)
{
    if (closedByUser)
        return false; // closed while it was being put on screen
    if (!window || !IsWindow(window)) {
        std::unique_lock<std::mutex> lock(wakeMutex);
        while (!done()) {
            woken.wait(lock, [this] { return wakeCalled; });
            wakeCalled = false;
        }
        return true;
    }
    waitDone = &done;
    // Published before done() is first asked: a Wake that comes after that answer finds the
    // window and posts to it.
    wakeWindow = window;
    if (!done())
        runModalLoop(window);
    wakeWindow = nullptr;
    waitDone = nullptr;
    if (IsWindow(window) && done())
        DestroyWindow(window); // done before the loop began
    if (!IsWindow(window))
        Dismiss(); // forgets the window that went, and its class
    return !closedByUser;
}

void CSplash::Wake()
{
    if (const HWND waited = wakeWindow.load())
        PostMessage(waited, WM_SPLASH_WAKE, 0, 0);
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        wakeCalled = true;
    }
    woken.notify_all();
}

LRESULT CSplash::SplashWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        paintedSplash = static_cast<CSplash*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
    } else if (message == WM_PAINT && paintedSplash) {
        paintedSplash->Paint(hwnd);
        return 0;
    } else if (message == WM_SPLASH_WAKE && paintedSplash && paintedSplash->waitDone) {
        if ((*paintedSplash->waitDone)())
            DestroyWindow(hwnd); // ends the wait's loop
        return 0;
    } else if (message == WM_CLOSE && paintedSplash) {
        paintedSplash->closedByUser = true; // and the default destroys the window
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Without a bitmap nothing is drawn; the paint still ends so the window is validated.
void CSplash::Paint(HWND hwnd) const
{
    PAINTSTRUCT ps{};
    HDC screen = BeginPaint(hwnd, &ps);
    if (bitmap) {
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while selected into a device context, so the earlier object
        // is put back before the context goes.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(hwnd, &ps);
}
