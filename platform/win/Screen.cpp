// Monitors and system metrics.
#include "platform/win/internal/CWindowHandle.h"

#include "platform/win/Application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// A monitor handle is the QScreen it stands for.
struct CMonitorHandle;

namespace {

// The pointer itself is the handle, so a null screen becomes a null monitor handle.
HMONITOR handleOf(QScreen* screen)
{
    return reinterpret_cast<HMONITOR>(screen);
}

// Compares the handle with the screens Qt lists now and does not dereference it, so a handle kept
// after its monitor was unplugged gives null.
QScreen* screenOf(HMONITOR monitor)
{
    ensureApplication();
    for (QScreen* screen : QGuiApplication::screens())
        if (handleOf(screen) == monitor)
            return screen;
    return nullptr;
}

// QRect::right() is left + width - 1, while RECT edges are exclusive, hence the sums: a screen at
// 0 that is 1920 wide gives right = 1920, not 1919.
RECT rectOf(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    ensureApplication();
    QWidget* widget = win::hostWidget(hwnd);
    // screenAt gives null when the window's centre lies on no screen, for instance after it was
    // dragged mostly out of view; the flags then pick the fallback.
    QScreen* screen = widget != nullptr ? QGuiApplication::screenAt(widget->geometry().center()) : nullptr;
    if (screen == nullptr && widget != nullptr && flags == MONITOR_DEFAULTTONEAREST)
        screen = widget->screen();
    // Also reached for an unknown window, and when the nearest-screen step found nothing.
    if (screen == nullptr && flags != MONITOR_DEFAULTTONULL)
        screen = QGuiApplication::primaryScreen();
    return handleOf(screen);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    QScreen* screen = screenOf(monitor);
    if (screen == nullptr || info == nullptr)
        return FALSE;
    info->rcMonitor = rectOf(screen->geometry());
    info->rcWork = rectOf(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    ensureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 0;
    switch (index) {
    case SM_CXSCREEN:
        return screen->geometry().width();
    case SM_CYSCREEN:
        return screen->geometry().height();
    case SM_CXFULLSCREEN:
        return screen->availableGeometry().width();
    case SM_CYFULLSCREEN:
        return screen->availableGeometry().height();
    default:
        return 0;
    }
}
