// Inside the window layer: what a window handle stands for, the table of live windows and the
// hooks the control library and the tests use. Not for the program's own code.
#pragma once

#include "platform/win/Window.h"

#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CHostWidget;
class QObject;
class QWidget;

struct CWindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

// Sees a queued message before the window procedure; true claims it (result in lRes).
using WindowPreFilter = std::function<bool(UINT, WPARAM, LPARAM, LRESULT& lRes)>;

struct CWindowHandle {
    std::shared_ptr<const CWindowClass> windowClass;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    bool modal = false; // shown by a modal loop: a dialog-type window, transient for its owner
    std::unique_ptr<CHostWidget> widget; // deleted or handed to deleteLater on destruction
    QImage backBuffer;                   // Format_RGB32, client size
    QRegion updateRegion;
    bool eraseNeeded = true;
    bool destroying = false;
    QSize lastSizeSent{-1, -1};
    bool lastMinimizedSent = false;
    std::map<UINT_PTR, int> timers; // timer id -> Qt timer id
    bool hasRegion = false;
    QRegion region;
    bool colorKeyOn = false;
    COLORREF colorKey = 0;
    WindowPreFilter preFilter;
    void* userPointer = nullptr;
    std::uint64_t serial = 0;
};

namespace win {

// The live window behind a handle, or null (never made, or destroyed).
CWindowHandle* findWindow(HWND hwnd);
// Safe from any thread: the serial of the live window behind hwnd; false when there is none.
bool postTargetSerial(HWND hwnd, std::uint64_t& serial);
// The live windows that hwnd owns (they go before it, and stay above it).
std::vector<HWND> ownedWindows(HWND hwnd);
// True while hwnd is live and still the window with that serial.
bool isSameWindow(HWND hwnd, std::uint64_t serial);
// The Qt widget hosting the window, or null.
QWidget* hostWidget(HWND hwnd);

// Delivers a queued message (from Qt's events, PostMessage, timers): the pre-filter first,
// then the window procedure.
LRESULT dispatchQueued(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void setPreFilter(HWND hwnd, WindowPreFilter filter);
void setUserPointer(HWND hwnd, void* pointer);
void* userPointer(HWND hwnd);
bool isClassRegistered(LPCWSTR className);
std::shared_ptr<const CWindowClass> findClass(LPCWSTR className);
// True while a live window of that class exists.
bool classInUse(LPCWSTR className);
Qt::CursorShape cursorShape(HCURSOR cursor);

// Sends WM_SIZE if the client size or the minimised state changed since the last one.
void sendSizeIfChanged(HWND hwnd);
// Sets the Qt window flags from the style words (frame, tool window, stay on top).
void applyWindowFlags(HWND hwnd);
// Re-applies region and colour-key mask to the widget.
void applyMask(HWND hwnd);
// Brings the back buffer to the client size, keeping what fits.
void fitBackBuffer(CWindowHandle& window, QSize size);

// Marks hwnd as a modal window of its owner (or no longer one) and re-applies its flags.
void setModal(HWND hwnd, bool modal);
// A press on hwnd while it is disabled: raises and activates the innermost modal window it owns.
void raiseModalOver(HWND hwnd);

// While the returned object lives (a modal loop for `modal` over `owner`), checks now and then
// that the modal window, when it is meant to be shown, is on screen: after modalShowAgainMs
// without it the window is shown again, after modalFreeOwnerMs the owner is enabled again (and
// disabled once more when the modal window does come).
inline constexpr int modalShowAgainMs = 1600;
inline constexpr int modalFreeOwnerMs = 4000;
std::unique_ptr<QObject> watchModalShown(HWND modal, HWND owner);

// Called by DestroyWindow: ends modal loops waiting for hwnd.
void endModalLoopsFor(HWND hwnd);
// Qt timer events of the widget: the window timer id behind a Qt timer id, or 0.
UINT_PTR timerIdOf(const CWindowHandle& window, int qtTimerId);

// The seam behind a press on HTCAPTION.
void startSystemMove(HWND hwnd);

} // namespace win
