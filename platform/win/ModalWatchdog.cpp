// The second line behind a modal window: the owner must never stay disabled behind a modal
// window that nobody can see. The window system is asked every so often whether the modal
// window is on screen (exposed); one that is meant to be shown but is not (a window manager lost
// its map request, or something unmapped it) is shown again, and if that does not bring it up
// either, its owner is enabled again until it does appear.
#include "platform/win/internal/CWindowHandle.h"

#include "platform/win/internal/CHostWidget.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

constexpr int checkEveryMs = 200;

// Whether the window is meant to be on screen but the window system does not show it.
bool missingFromScreen(HWND hwnd, HWND owner)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || !window->widget->isVisible() || window->widget->isMinimized())
        return false; // gone, or hidden or minimised on purpose
    if (owner != nullptr && IsIconic(owner))
        return false; // the window manager hides dialogs with their minimised owner
    const QWindow* handle = window->widget->windowHandle();
    return handle == nullptr || !handle->isExposed();
}

} // namespace

namespace win {

std::unique_ptr<QObject> watchModalShown(HWND modal, HWND owner)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(checkEveryMs);
    int missingMs = 0;
    bool ownerFreed = false;
    QObject::connect(timer.get(), &QTimer::timeout, [modal, owner, missingMs, ownerFreed]() mutable {
        if (!missingFromScreen(modal, owner)) {
            if (ownerFreed && IsWindow(owner))
                EnableWindow(owner, FALSE); // it came after all: modal again
            missingMs = 0;
            ownerFreed = false;
            return;
        }
        missingMs += checkEveryMs;
        if (missingMs == modalShowAgainMs) {
            std::fprintf(stderr, "quorvel: a modal window was not on screen; shown again\n");
            QWidget* widget = hostWidget(modal);
            widget->hide(); // a fresh map request, now that the window manager is done with the first
            widget->show();
        } else if (missingMs == modalFreeOwnerMs && !ownerFreed && IsWindow(owner)) {
            EnableWindow(owner, TRUE);
            ownerFreed = true;
        }
    });
    timer->start();
    return timer;
}

} // namespace win
