/*
 * Creates windows that log their messages and sends them hand-made Qt events. Messages enter
 * through Procedure, which finds the recorder by its handle, logs the message and then lets the
 * hit-test value, the test's handler or default processing answer it. The mouse and wheel helpers
 * deliver their event before they return, so its messages can be read at once, while posted
 * messages and timers need processEventsUntil. The recorder table and the creation pointer have no
 * lock, so windows belong on one thread.
 */
#include "tests/platform/WindowTestSupport.h"

#include "platform/win/internal/CWindowHandle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <map>
#include <string>

namespace {

std::map<HWND, CRecordingWindow*>& recorders()
{
    static std::map<HWND, CRecordingWindow*> table;
    return table;
}

// Set only during CreateWindowEx, whose first messages arrive before the caller knows the handle.
CRecordingWindow* creating = nullptr;

// The last argument is the button state after the event: left for a press, none for a release.
void sendMouse(HWND hwnd, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QWidget* widget = win::hostWidget(hwnd);
    ASSERT_NE(widget, nullptr);
    QMouseEvent event(type, QPointF(p), QPointF(widget->mapToGlobal(p)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

CRecordingWindow::CRecordingWindow(UINT classStyle, int x, int y, int w, int h, DWORD style, DWORD exStyle)
{
    static int serial = 0;
    // A class name per window lets each have its own style and be unregistered independently.
    m_className = L"Recording" + std::to_wstring(++serial);
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = &CRecordingWindow::Procedure;
    wc.lpszClassName = m_className.c_str();
    RegisterClass(&wc);
    creating = this;
    hwnd = CreateWindowEx(exStyle, m_className.c_str(), L"test", style, x, y, w, h, nullptr, nullptr, nullptr,
                          nullptr);
    creating = nullptr;
}

CRecordingWindow::~CRecordingWindow()
{
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    // Erased after DestroyWindow, so that the destruction messages are still logged, and before
    // the object dies, so that a reused handle cannot find it. The class goes last because a
    // living window blocks its removal.
    recorders().erase(hwnd);
    UnregisterClass(m_className.c_str(), nullptr);
}

LRESULT CRecordingWindow::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CRecordingWindow* self = nullptr;
    auto it = recorders().find(hwnd);
    if (it != recorders().end()) {
        self = it->second;
    } else if (creating != nullptr) {
        // The first message of a window under construction ties its handle to the recorder.
        self = creating;
        recorders()[hwnd] = self;
    }
    if (self == nullptr)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Logged before anyone answers, so swallowed messages appear too.
    self->log.push_back({msg, wParam, lParam});
    if (msg == WM_NCHITTEST)
        return self->hitTest;
    LRESULT result = 0;
    if (self->handler && self->handler(msg, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::vector<CRecordedMessage> CRecordingWindow::Only(UINT msg) const
{
    std::vector<CRecordedMessage> found;
    for (const CRecordedMessage& m : log)
        if (m.msg == msg)
            found.push_back(m);
    return found;
}

void CRecordingWindow::Press(QPoint p)
{
    sendMouse(hwnd, QEvent::MouseButtonPress, p, Qt::LeftButton);
}

void CRecordingWindow::Release(QPoint p)
{
    sendMouse(hwnd, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

void CRecordingWindow::DoubleClick(QPoint p)
{
    sendMouse(hwnd, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
}

void CRecordingWindow::Move(QPoint p)
{
    QWidget* widget = win::hostWidget(hwnd);
    QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(widget->mapToGlobal(p)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void CRecordingWindow::Wheel(QPoint p, int angle)
{
    QWidget* widget = win::hostWidget(hwnd);
    QWheelEvent event(QPointF(p), QPointF(widget->mapToGlobal(p)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met in the last round still counts; done() must therefore
    // bear repeated calls.
    return done();
}
