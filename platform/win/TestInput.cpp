#include "platform/win/TestInput.h"

#include "platform/win/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace {

// Runs work on the user-interface thread, whichever thread asks.
void onUserInterfaceThread(std::function<void()> work)
{
    ensureApplication();
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// The native window of the first visible top-level widget titled `title`, or null (said on
// standard error when `report`).
QWindow* windowTitled(const std::string& title, bool report = true)
{
    const QString wanted = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == wanted && widget->windowHandle() != nullptr)
            return widget->windowHandle();
    }
    if (report)
        std::fprintf(stderr, "test input: no visible window titled \"%s\"\n", wanted.toUtf8().constData());
    return nullptr;
}

// What the window system's input becomes: events sent to the native window, which hands them
// to the widget under the point (or with the focus) as Qt does for real input.
void sendMouse(QWindow* window, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, window->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

namespace win {

void deliverClick(const std::string& title, int x, int y)
{
    onUserInterfaceThread([title, x, y] {
        QWindow* window = windowTitled(title);
        if (window == nullptr)
            return;
        const QPointF at(x, y);
        sendMouse(window, QEvent::MouseMove, at, Qt::NoButton);
        sendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton);
        // The press may have closed the window (a click that ends a modal loop).
        if ((window = windowTitled(title, false)) != nullptr)
            sendMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton);
    });
}

void deliverKey(const std::string& title, UINT virtualKey)
{
    if (virtualKey != VK_ESCAPE)
        return;
    onUserInterfaceThread([title] {
        if (QWindow* window = windowTitled(title)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            QCoreApplication::sendEvent(window, &press);
        }
        if (QWindow* window = windowTitled(title, false)) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            QCoreApplication::sendEvent(window, &release);
        }
    });
}

void deliverCloseRequest(const std::string& title)
{
    // QWindow::close asks the platform window, which raises the close event exactly as the
    // window manager's request (xdg_toplevel.close, WM_DELETE_WINDOW) does.
    onUserInterfaceThread([title] {
        if (QWindow* window = windowTitled(title))
            window->close();
    });
}

} // namespace win
