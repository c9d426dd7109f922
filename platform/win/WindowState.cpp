// Showing, painting, styles, geometry and enabling of windows.
#include "platform/win/internal/CWindowHandle.h"

#include "platform/win/Gdi.h"
#include "platform/win/internal/CHostWidget.h"
#include "platform/win/internal/GdiObjects.h"
#include "platform/win/internal/WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

namespace {

// RECT excludes its right and bottom edges while QRect takes a size: {10, 20, 110, 70} becomes a
// 100 x 50 rectangle at 10,20.
QRect qRectOf(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void setStyleBit(CWindowHandle& window, DWORD bit, bool on)
{
    window.style = on ? (window.style | bit) : (window.style & ~bit);
}

// A window that the window system has not yet put on screen cannot be painted there; give it a
// moment (only window-system events are handled meanwhile).
// Stops early when the window is destroyed meanwhile (a paint handler may do that).
void waitUntilExposed(HWND hwnd)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Looked up afresh each round, because processEvents can run handlers that destroy the
        // window. The wait ends after about a second even without exposure, so the caller cannot
        // count on an exposed window.
        CWindowHandle* window = win::findWindow(hwnd);
        QWindow* handle = window == nullptr ? nullptr : window->widget->windowHandle();
        if (handle == nullptr || handle->isExposed() || timer.elapsed() >= 1000)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
}

} // namespace

BOOL ShowWindow(HWND hwnd, int cmd)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return FALSE;
    QWidget* widget = window->widget.get();
    // The result is the visibility from before the switch, not whether the command worked.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (cmd) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    case SW_MAXIMIZE:
        widget->showMaximized();
        break;
    case SW_SHOWNOACTIVATE:
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->show();
        break;
    // Unknown commands land here too. A minimised or maximised window needs showNormal, because
    // show alone keeps that state.
    default: // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
        if (widget->isMinimized() || widget->isMaximized())
            widget->showNormal();
        else
            widget->show();
        break;
    }
    // Showing or hiding delivers Qt events at once and their handlers may destroy the window, so
    // the earlier pointers are not used again.
    window = win::findWindow(hwnd);
    if (window != nullptr) {
        setStyleBit(*window, WS_VISIBLE, window->widget->isVisible());
        win::sendSizeIfChanged(hwnd);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return FALSE;
    QWidget* widget = window->widget.get();
    // A hidden window counts as success and keeps its updateRegion pending.
    if (!widget->isVisible())
        return TRUE;
    waitUntilExposed(hwnd); // may already paint what is pending
    // Handlers run during the wait may have destroyed the window or emptied updateRegion through
    // BeginPaint, so both are checked again. Unlike update, repaint paints before it returns.
    window = win::findWindow(hwnd);
    if (window != nullptr && !window->updateRegion.isEmpty())
        window->widget->repaint(window->updateRegion);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return FALSE;
    const QRect area = rect != nullptr ? qRectOf(*rect) : window->widget->rect();
    // Areas add up until BeginPaint takes them: {0, 0, 10, 10} and {20, 0, 30, 10} give a paint
    // rectangle of {0, 0, 30, 10}, gap included.
    window->updateRegion += area;
    // A later call without erase does not cancel an erase already asked for.
    if (erase)
        window->eraseNeeded = true;
    window->widget->update(area);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || ps == nullptr)
        return nullptr;
    // The buffer gets the client size before a context is tied to it, so that drawing after a
    // resize reaches the whole client area.
    win::fitBackBuffer(*window, window->widget->size());
    HDC hdc = gdi::createWindowContext(&window->backBuffer);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    const QRect bounds = window->updateRegion.boundingRect().intersected(window->widget->rect());
    // Computed from the size because QRect::right() is left + width - 1: left 5 and width 10 must
    // give 15, not 14.
    ps->rcPaint = {bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                   bounds.top() + bounds.height()};
    // Emptied before the erase message goes out, so that an InvalidateRect made by a handler from
    // here on stays pending for the next paint. eraseNeeded is cleared ahead of the message for
    // the same reason.
    window->updateRegion = QRegion();
    if (window->eraseNeeded) {
        window->eraseNeeded = false;
        // A zero answer means the background was not erased, so fErase leaves that to the painting
        // code.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
    }
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (ps == nullptr)
        return FALSE;
    // Frees the context BeginPaint made, so each successful BeginPaint needs its EndPaint. The
    // back buffer belongs to the window and stays.
    DeleteDC(ps->hdc);
    return TRUE;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return 0;
    DWORD value = 0;
    if (index == GWL_STYLE) {
        value = window->style;
        if (window->widget->isVisible())
            value |= WS_VISIBLE;
        // EnableWindow changes only the widget, so the disabled bit is derived from it here.
        if (!window->widget->isEnabled())
            value |= WS_DISABLED;
    } else if (index == GWL_EXSTYLE) {
        value = window->exStyle;
    }
    return static_cast<LONG>(value);
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE))
        return 0;
    // Read before the word is replaced, and through GetWindowLong so that the result reflects the
    // widget's state as well.
    const LONG previous = GetWindowLong(hwnd, index);
    // The visible and disabled bits are dropped: writing them here neither shows nor disables the
    // window.
    if (index == GWL_STYLE)
        window->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED);
    else
        window->exStyle = static_cast<DWORD>(value);
    win::applyWindowFlags(hwnd);
    return previous;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    *rect = {0, 0, window->widget->width(), window->widget->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    // Includes the window frame and is in screen coordinates, unlike GetClientRect, whose origin
    // is 0,0.
    const QRect r = window->widget->frameGeometry();
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || pt == nullptr)
        return FALSE;
    const QPoint p = window->widget->mapFromGlobal(QPoint(pt->x, pt->y));
    *pt = {p.x(), p.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || pt == nullptr)
        return FALSE;
    const QPoint p = window->widget->mapToGlobal(QPoint(pt->x, pt->y));
    *pt = {p.x(), p.y()};
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    CWindowHandle* window = win::findWindow(hwnd);
    return window != nullptr && window->widget->isMinimized() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return FALSE;
    // Tells whether the window was disabled before the call, so disabling an enabled window
    // returns FALSE.
    const BOOL wasDisabled = window->widget->isEnabled() ? FALSE : TRUE;
    window->widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    CWindowHandle* window = win::findWindow(hwnd);
    return window != nullptr && window->widget->isEnabled() ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return FALSE;
    win::placeWindow(*window->widget, QPoint(x, y));
    // Sets the client size, without the frame. Negative sizes count as 0: a cx of -5 gives width
    // 0.
    window->widget->resize(std::max(cx, 0), std::max(cy, 0));
    // A WM_SIZE handler may destroy the window, so the repaint below goes by the handle, which
    // InvalidateRect looks up again.
    win::sendSizeIfChanged(hwnd);
    if (repaint)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}
