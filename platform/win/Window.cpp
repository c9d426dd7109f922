// The table of windows, their creation and destruction, and message delivery.
#include "platform/win/internal/CWindowHandle.h"

#include "platform/win/Application.h"
#include "platform/win/Gdi.h"
#include "platform/win/internal/CHostWidget.h"
#include "platform/win/internal/GdiObjects.h"
#include "platform/win/internal/WindowSystem.h"

#include <QWindow>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// A window's HWND is the address of its CWindowHandle, which is also the key here. The unique_ptr
// keeps that address fixed when the table rehashes, and a lookup compares the pointer without
// following it, so a handle of a destroyed window can be looked up too.
std::unordered_map<const void*, std::unique_ptr<CWindowHandle>>& windows()
{
    static auto* table = new std::unordered_map<const void*, std::unique_ptr<CWindowHandle>>();
    return *table;
}

// The live windows and their serials once more, for PostMessage from any thread: the table
// above belongs to the user-interface thread alone.
struct CPostTargets {
    std::mutex mutex;
    std::unordered_map<const void*, std::uint64_t> serials;
};

CPostTargets& postTargets()
{
    static auto* targets = new CPostTargets();
    return *targets;
}

// Keeps the second table in step with windows(): CreateWindowEx adds the entry after inserting the
// window, and DestroyWindow removes it after erasing the window.
void setPostTarget(HWND hwnd, std::uint64_t serial, bool live)
{
    CPostTargets& targets = postTargets();
    std::lock_guard<std::mutex> lock(targets.mutex);
    if (live)
        targets.serials[hwnd] = serial;
    else
        targets.serials.erase(hwnd);
}

std::uint64_t nextSerial()
{
    // Counts from 1 and needs no lock, as windows are created on the user-interface thread alone.
    static std::uint64_t serial = 0;
    return ++serial;
}

// The procedure may destroy its own window, so the record must not be touched after the call. A
// handle without a live window gets 0.
LRESULT callProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return 0;
    return window->windowClass->proc(hwnd, msg, wParam, lParam);
}

// Asks for WM_GETMINMAXINFO once, as the system does before creation; the answer shapes nothing
// here (the window manager keeps maximised windows on the work area).
void sendMinMaxInfo(HWND hwnd)
{
    MINMAXINFO info{};
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    info.ptMaxSize = {cx, cy};
    info.ptMaxTrackSize = {cx, cy};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace

namespace win {

// Returns a list of its own, so DestroyWindow can walk it while each destruction changes the
// table.
std::vector<HWND> ownedWindows(HWND hwnd)
{
    std::vector<HWND> owned;
    for (auto& [key, window] : windows())
        if (window->parent == hwnd)
            owned.push_back(static_cast<HWND>(const_cast<void*>(key)));
    return owned;
}

CWindowHandle* findWindow(HWND hwnd)
{
    if (hwnd == nullptr)
        return nullptr;
    auto it = windows().find(static_cast<const void*>(hwnd));
    return it == windows().end() ? nullptr : it->second.get();
}

// Copies the serial out under the lock, so a thread other than the user-interface thread needs no
// access to the window's record. serial is left unchanged when the result is false.
bool postTargetSerial(HWND hwnd, std::uint64_t& serial)
{
    CPostTargets& targets = postTargets();
    std::lock_guard<std::mutex> lock(targets.mutex);
    auto it = targets.serials.find(hwnd);
    if (it == targets.serials.end())
        return false;
    serial = it->second;
    return true;
}

// A new window may get the address of a destroyed one, so the handle alone does not identify it.
// If serial 3 is gone and serial 4 now lives at the same address, asking for 3 gives false.
bool isSameWindow(HWND hwnd, std::uint64_t serial)
{
    CWindowHandle* window = findWindow(hwnd);
    return window != nullptr && window->serial == serial;
}

QWidget* hostWidget(HWND hwnd)
{
    CWindowHandle* window = findWindow(hwnd);
    return window == nullptr ? nullptr : window->widget.get();
}

bool classInUse(LPCWSTR className)
{
    for (auto& [key, window] : windows())
        if (window->windowClass->name == className)
            return true;
    return false;
}

LRESULT dispatchQueued(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWindowHandle* window = findWindow(hwnd);
    if (window == nullptr)
        return 0;
    if (window->preFilter) {
        WindowPreFilter filter = window->preFilter; // the filter may remove itself
        LRESULT result = 0;
        if (filter(msg, wParam, lParam, result))
            return result;
    }
    // Looks the window up again by handle, because the filter may have destroyed it; the pointer
    // found above is not used any more.
    return callProcedure(hwnd, msg, wParam, lParam);
}

void setPreFilter(HWND hwnd, WindowPreFilter filter)
{
    if (CWindowHandle* window = findWindow(hwnd))
        window->preFilter = std::move(filter);
}

void setUserPointer(HWND hwnd, void* pointer)
{
    if (CWindowHandle* window = findWindow(hwnd))
        window->userPointer = pointer;
}

void* userPointer(HWND hwnd)
{
    CWindowHandle* window = findWindow(hwnd);
    return window == nullptr ? nullptr : window->userPointer;
}

void fitBackBuffer(CWindowHandle& window, QSize size)
{
    if (window.backBuffer.size() == size)
        return;
    // Done while the old image is still in place, before its pixels are copied and it is replaced.
    gdi::releaseImage(&window.backBuffer);
    QImage buffer(size, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    // Keeps the part that both sizes share; the rest stays black. From 200x100 to 300x80, 80 rows
    // of 200 * 4 = 800 bytes are copied. Rows go one at a time because the two images' rows differ
    // in length. An empty size gives a null image, and the old content is then dropped.
    if (!window.backBuffer.isNull() && !buffer.isNull()) {
        for (int y = 0; y < std::min(buffer.height(), window.backBuffer.height()); ++y)
            std::memcpy(buffer.scanLine(y), window.backBuffer.constScanLine(y),
                        static_cast<std::size_t>(std::min(buffer.width(), window.backBuffer.width())) * 4);
    }
    window.backBuffer = std::move(buffer);
    window.eraseNeeded = true;
}

void sendSizeIfChanged(HWND hwnd)
{
    CWindowHandle* window = findWindow(hwnd);
    if (window == nullptr || window->widget == nullptr)
        return;
    const QSize size = window->widget->size();
    const bool minimized = window->widget->isMinimized();
    if (size == window->lastSizeSent && minimized == window->lastMinimizedSent)
        return;
    // Recorded before WM_SIZE is sent, so a handler that leads back here with size and state
    // unchanged ends at the test above instead of recursing.
    window->lastSizeSent = size;
    window->lastMinimizedSent = minimized;
    fitBackBuffer(*window, size);
    // A new size or minimised state marks the whole client area for painting, not just the part
    // that was added.
    window->updateRegion = QRegion(0, 0, size.width(), size.height());
    SendMessage(hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                MAKELPARAM(size.width(), size.height()));
}

} // namespace win

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // The shared pointer is also stored in the window, so the class data lives at least as long as
    // the window does.
    std::shared_ptr<const CWindowClass> windowClass = win::findClass(className);
    if (windowClass == nullptr)
        return nullptr;
    ensureApplication();
    auto window = std::make_unique<CWindowHandle>();
    CWindowHandle* raw = window.get();
    HWND hwnd = raw;
    raw->windowClass = windowClass;
    // The record starts without WS_VISIBLE, as the window is shown at the very end, after the
    // creation messages and the first WM_SIZE. The procedure still sees the caller's full style in
    // the CREATESTRUCT.
    raw->style = style & ~WS_VISIBLE;
    raw->exStyle = exStyle;
    // A parent handle that is no live window is dropped, and the window is created without an
    // owner.
    raw->parent = win::findWindow(parent) != nullptr ? parent : nullptr;
    raw->serial = nextSerial();
    raw->widget = std::make_unique<CHostWidget>(hwnd);
    // Must come before the calls below that take hwnd: messages sent to a handle missing from the
    // table get 0, which WM_NCCREATE would read as a refusal.
    windows().emplace(static_cast<const void*>(raw), std::move(window));
    setPostTarget(hwnd, raw->serial, true);

    QWidget* widget = raw->widget.get();
    widget->setWindowTitle(QString::fromWCharArray(title != nullptr ? title : L""));
    widget->setCursor(QCursor(win::cursorShape(windowClass->cursor)));
    win::prepareForShapes(*widget);
    win::applyWindowFlags(hwnd);
    const int width = cx == CW_USEDEFAULT ? 0 : std::max(cx, 0);
    const int height = cy == CW_USEDEFAULT ? 0 : std::max(cy, 0);
    win::placeWindow(*widget, QPoint(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y));
    widget->resize(width, height);

    // Filled by position: height stands before width and y before x, as CREATESTRUCT declares
    // them. It is built before the first message because a procedure may destroy the window, after
    // which raw and widget dangle.
    CREATESTRUCT cs{param, instance,  menu,   raw->parent, height, width, y, x, static_cast<LONG>(style),
                    title, className, exStyle};
    sendMinMaxInfo(hwnd);
    // A refused window is already in the table, so it goes through the full DestroyWindow and its
    // procedure hears WM_DESTROY and WM_NCDESTROY. If the window is already gone, that call just
    // returns FALSE.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    RECT client = {0, 0, width, height};
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A procedure may destroy the window during WM_CREATE and still return 0, so the result above
    // does not prove that it lives. The checks below repeat this after WM_SIZE and after showing.
    if (!IsWindow(hwnd))
        return nullptr;
    win::sendSizeIfChanged(hwnd);
    if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || window->destroying)
        return FALSE;
    // Makes a nested DestroyWindow on the same handle, say from its WM_DESTROY handler, return
    // FALSE. The record therefore stays in place, and window stays valid, until this outer call
    // removes it.
    window->destroying = true;
    for (HWND owned : win::ownedWindows(hwnd))
        DestroyWindow(owned);
    window->widget->hide();
    // Stopped before the last messages go out, and cleared so that no stale Qt timer id remains in
    // the record.
    for (auto& [id, qtId] : window->timers)
        window->widget->killTimer(qtId);
    window->timers.clear();
    // Both messages go out while the window is still in the table; after the erase below they
    // would not reach the procedure.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    win::endModalLoopsFor(hwnd);

    // Looked up only now, since handlers may have created or destroyed windows meanwhile, and an
    // insertion can invalidate an earlier iterator.
    auto it = windows().find(static_cast<const void*>(hwnd));
    // Taking the record out first lets it outlive its table entry: the cleanup below still uses
    // it, while lookups of hwnd already find nothing. It is freed on return.
    std::unique_ptr<CWindowHandle> gone = std::move(it->second);
    windows().erase(it);
    setPostTarget(hwnd, 0, false);
    gdi::forgetWindowImage(&gone->backBuffer);
    // Released from the record because its deletion may have to wait: destroying a QWidget inside
    // one of its own event handlers would leave that handler running on a dead object.
    CHostWidget* widget = gone->widget.release();
    widget->Detach();
    if (widget->InHandler())
        widget->deleteLater(); // one of its handlers is still on the stack
    else
        delete widget;
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return win::findWindow(hwnd) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd)
{
    CWindowHandle* window = win::findWindow(hwnd);
    // The stored owner may have gone since creation, so it is looked up again rather than returned
    // as it stands.
    return window == nullptr || win::findWindow(window->parent) == nullptr ? nullptr : window->parent;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return callProcedure(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        // WM_NCCREATE needs a nonzero answer, or CreateWindowEx gives the window up.
        return TRUE;
    case WM_NCHITTEST:
        // The whole window counts as client area unless its own procedure answers otherwise, for
        // example HTCAPTION where it can be dragged.
        return HTCLIENT;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system, so they are masked
        // off: with SC_CLOSE as 0xF060, a wParam of 0xF063 still closes.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message rather than destroying directly, so a window procedure can handle
            // WM_CLOSE itself and keep the window.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        }
        return 0;
    case WM_ERASEBKGND: {
        // With no class brush nothing is drawn, and the 0 reports that the background was not
        // erased; 1 reports that it was.
        HBRUSH brush = window->windowClass->background;
        if (brush == nullptr)
            return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        // Also the answer to WM_CREATE, where any value but -1 lets creation go on.
        return 0;
    }
}
