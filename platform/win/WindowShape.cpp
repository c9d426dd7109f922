// Frames, stacking, shapes (regions and colour keys) and the system move.
#include "platform/win/internal/CWindowHandle.h"

#include "platform/win/Gdi.h"
#include "platform/win/internal/CHostWidget.h"
#include "platform/win/internal/GdiObjects.h"

#include <QBitmap>
#include <QWindow>

namespace {

// Turns a window's style words, region and colour key into Qt window flags and a widget mask, and
// starts interactive moves. The setters store their value in the window record, then call a
// function that works out the whole result again from that record, so region and colour key may be
// set in either order. A change of flags re-applies the mask as well. The move starter is one
// process-wide slot.
SystemMoveStarter& moveStarter()
{
    static auto* starter = new SystemMoveStarter();
    return *starter;
}

// Pixels that are not the key colour.
QRegion opaquePixels(const QImage& image, COLORREF key)
{
    if (image.isNull())
        return QRegion();
    // The mask image has 1 bits on the key colour; a region from a bitmap takes its 0 bits.
    const QImage mask = image.createMaskFromColor(gdi::pixelOf(key) | 0xFF000000u, Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

} // namespace

namespace win {

void applyWindowFlags(HWND hwnd)
{
    CWindowHandle* window = findWindow(hwnd);
    if (window == nullptr)
        return;
    Qt::WindowFlags flags = Qt::Window;
    if ((window->exStyle & WS_EX_TOOLWINDOW) != 0)
        flags = Qt::Tool;
    // An owned popup (every modal window is one) is a dialog transient for its owner from its
    // creation on, not only once its modal loop starts: Qt's X11 backend sets WM_TRANSIENT_FOR
    // only on dialog-type windows, and turning a shown window into one unmaps it and maps it
    // again at once, a second map request that a window manager still busy with the first one
    // drops (the window stays unmapped for good, its owner disabled). So the type is settled
    // before the window is first shown and never changes on a shown window.
    if ((window->modal || (window->style & WS_POPUP) != 0) && findWindow(window->parent) != nullptr)
        flags = Qt::Dialog;
    const bool frameless = (window->style & WS_POPUP) != 0 || (window->style & WS_CAPTION) != WS_CAPTION;
    if (frameless)
        flags |= Qt::FramelessWindowHint;
    if ((window->exStyle & WS_EX_TOPMOST) != 0)
        flags |= Qt::WindowStaysOnTopHint;
    QWidget* widget = window->widget.get();
    if (widget->windowFlags() == flags)
        return;
    const bool visible = widget->isVisible();
    const QRect geometry = widget->geometry();
    widget->setWindowFlags(flags); // hides a shown window and may renew its native window
    widget->setGeometry(geometry);
    if (CWindowHandle* owner = findWindow(window->parent)) {
        owner->widget->winId();
        widget->winId();
        if (widget->windowHandle() != nullptr)
            widget->windowHandle()->setTransientParent(owner->widget->windowHandle());
    }
    applyMask(hwnd);
    if (visible)
        widget->show();
}

void setModal(HWND hwnd, bool modal)
{
    CWindowHandle* window = findWindow(hwnd);
    if (window == nullptr || window->modal == modal)
        return;
    // Stored first, because applyWindowFlags reads it to choose the dialog type.
    window->modal = modal;
    applyWindowFlags(hwnd);
}

// Walks down the chain of visible modal windows. If A owns modal B and B owns modal C, a call for
// A finds B, then C, then nothing, and raises C. When one owner has several candidates, the last
// one listed wins.
void raiseModalOver(HWND hwnd)
{
    CWindowHandle* top = nullptr;
    for (HWND owner = hwnd; owner != nullptr;) {
        CWindowHandle* next = nullptr;
        HWND nextHwnd = nullptr;
        for (HWND owned : ownedWindows(owner)) {
            CWindowHandle* candidate = findWindow(owned);
            if (candidate->modal && candidate->widget->isVisible())
                next = candidate, nextHwnd = owned;
        }
        top = next != nullptr ? next : top;
        owner = nextHwnd;
    }
    if (top == nullptr)
        return;
    top->widget->raise();
    top->widget->activateWindow();
}

void applyMask(HWND hwnd)
{
    CWindowHandle* window = findWindow(hwnd);
    if (window == nullptr)
        return;
    const bool keyed = window->colorKeyOn && (window->exStyle & WS_EX_LAYERED) != 0;
    QRegion mask;
    bool masked = false;
    if (window->hasRegion) {
        mask = window->region;
        masked = true;
    }
    if (keyed && !window->backBuffer.isNull()) {
        const QRegion opaque = opaquePixels(window->backBuffer, window->colorKey);
        // A pixel must pass both tests to stay: a region covering x 0 to 49 and opaque pixels from
        // x 30 on leave 30 to 49.
        mask = masked ? mask.intersected(opaque) : opaque;
        masked = true;
    }
    QWidget* widget = window->widget.get();
    if (!masked) {
        if (!widget->mask().isEmpty())
            widget->clearMask();
        return;
    }
    // An empty mask would mean "no mask" to Qt: keep one pixel outside the window instead.
    if (mask.isEmpty())
        mask = QRegion(-1, -1, 1, 1);
    if (widget->mask() != mask)
        widget->setMask(mask);
}

void startSystemMove(HWND hwnd)
{
    if (moveStarter()) {
        // Runs a copy, so a starter that calls setSystemMoveStarter does not destroy itself while
        // running.
        SystemMoveStarter starter = moveStarter();
        starter(hwnd);
        return;
    }
    QWidget* widget = hostWidget(hwnd);
    if (widget != nullptr && widget->windowHandle() != nullptr)
        widget->windowHandle()->startSystemMove();
}

} // namespace win

SystemMoveStarter setSystemMoveStarter(SystemMoveStarter starter)
{
    SystemMoveStarter previous = std::move(moveStarter());
    moveStarter() = std::move(starter);
    return previous;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr) {
        // The caller has given the region away even when the window is gone, so it is freed here.
        DeleteObject(region);
        return 0;
    }
    bool found = false;
    QRegion shape = gdi::takeRegion(region, &found);
    // An unknown handle leaves the present shape alone; a null one goes on with found still false
    // and clears it.
    if (region != nullptr && !found)
        return 0;
    window->hasRegion = found;
    window->region = shape;
    win::applyMask(hwnd);
    return 1;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE, DWORD flags)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0)
        return FALSE;
    window->colorKeyOn = (flags & LWA_COLORKEY) != 0;
    window->colorKey = key & 0x00FFFFFF;
    win::applyMask(hwnd);
    return TRUE;
}
