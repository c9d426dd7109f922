// Qt event                     message(s)
// ---------------------------  -------------------------------------------------------------
// paint                        WM_PAINT (through the pre-filter), then the back buffer is shown
// resize / state change        WM_SIZE (SIZE_RESTORED or SIZE_MINIMIZED) when it changed
// activation change            WM_NCACTIVATE (wParam TRUE when active)
// close request                WM_SYSCOMMAND SC_CLOSE; the window procedure decides
// left press                   WM_NCHITTEST; HTCAPTION: system move; else WM_LBUTTONDOWN
// left double-click            WM_NCHITTEST; HTCAPTION: WM_NCLBUTTONDBLCLK; else
//                              WM_LBUTTONDBLCLK with CS_DBLCLKS, WM_LBUTTONDOWN without
// left release                 WM_LBUTTONUP, after a client press only
// move                         WM_MOUSEMOVE (MK_LBUTTON while a client press is held)
// leave                        WM_MOUSELEAVE
// wheel                        WM_MOUSEWHEEL: angle delta in the high word of wParam
// timer                        WM_TIMER with the window's timer id
// Escape pressed               WM_KEYDOWN VK_ESCAPE (other keys go to Qt as before)
// press while disabled         no message; the window's modal window is raised and activated
#include "platform/win/internal/CHostWidget.h"

#include "platform/win/internal/CWindowHandle.h"
#include "platform/win/internal/WindowSystem.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {

// Counts the handlers running on a widget, so that a window destroyed from inside one of them
// keeps its widget until the handler has returned.
class CHandlerScope {
public:
    explicit CHandlerScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~CHandlerScope() { --m_depth; }
    CHandlerScope(const CHandlerScope&) = delete;
    CHandlerScope& operator=(const CHandlerScope&) = delete;

private:
    int& m_depth;
};

LPARAM screenPoint(QPointF global)
{
    return MAKELPARAM(static_cast<int>(std::floor(global.x())), static_cast<int>(std::floor(global.y())));
}

} // namespace

CHostWidget::CHostWidget(HWND hwnd) : m_hwnd(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

bool CHostWidget::event(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete)
        return QWidget::event(event); // deletes this widget: nothing may run after it
    CHandlerScope scope(m_depth);
    // A disabled window hears no presses; as on the desktop the program was written for, a
    // press on it brings its modal window to the front instead.
    if (event->type() == QEvent::MouseButtonPress && !isEnabled() && m_hwnd != nullptr)
        win::raiseModalOver(m_hwnd);
    return QWidget::event(event);
}

void CHostWidget::paintEvent(QPaintEvent* event)
{
    CHandlerScope scope(m_depth);
    CWindowHandle* window = win::findWindow(m_hwnd);
    if (window == nullptr)
        return;
    win::fitBackBuffer(*window, size());
    window->updateRegion += event->region();
    win::dispatchQueued(m_hwnd, WM_PAINT, 0, 0);
    window = win::findWindow(m_hwnd);
    if (window == nullptr || window->backBuffer.isNull())
        return;
    if (window->colorKeyOn)
        win::applyMask(m_hwnd); // the key's shape from the picture just painted
    QPainter painter(this);
    win::clipToShape(painter, *this, event->rect());
    painter.drawImage(event->rect(), window->backBuffer, event->rect());
}

void CHostWidget::resizeEvent(QResizeEvent*)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd != nullptr)
        win::sendSizeIfChanged(m_hwnd);
}

void CHostWidget::changeEvent(QEvent* event)
{
    CHandlerScope scope(m_depth);
    QWidget::changeEvent(event);
    if (m_hwnd == nullptr)
        return;
    if (event->type() == QEvent::WindowStateChange)
        win::sendSizeIfChanged(m_hwnd);
    else if (event->type() == QEvent::ActivationChange)
        SendMessage(m_hwnd, WM_NCACTIVATE, isActiveWindow() ? TRUE : FALSE, 0);
}

void CHostWidget::closeEvent(QCloseEvent* event)
{
    CHandlerScope scope(m_depth);
    // Whether the window goes is the window procedure's choice, as with the system close command.
    event->ignore();
    if (m_hwnd != nullptr)
        SendMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

LPARAM CHostWidget::ClientPoint(QMouseEvent* event) const
{
    const QPointF p = event->position();
    return MAKELPARAM(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

void CHostWidget::Press(QMouseEvent* event, bool doubleClick)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd == nullptr || event->button() != Qt::LeftButton)
        return;
    const LRESULT hit = SendMessage(m_hwnd, WM_NCHITTEST, 0, screenPoint(event->globalPosition()));
    if (m_hwnd == nullptr)
        return;
    if (hit == HTCAPTION) {
        m_clientPress = false;
        if (doubleClick)
            win::dispatchQueued(m_hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, screenPoint(event->globalPosition()));
        else
            win::startSystemMove(m_hwnd);
        return;
    }
    CWindowHandle* window = win::findWindow(m_hwnd);
    const bool dblclks = window != nullptr && (window->windowClass->style & CS_DBLCLKS) != 0;
    m_clientPress = true;
    win::dispatchQueued(m_hwnd, doubleClick && dblclks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                        ClientPoint(event));
}

void CHostWidget::mousePressEvent(QMouseEvent* event)
{
    Press(event, false);
}

void CHostWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(event, true);
}

void CHostWidget::mouseReleaseEvent(QMouseEvent* event)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd == nullptr || event->button() != Qt::LeftButton || !m_clientPress)
        return;
    m_clientPress = false;
    win::dispatchQueued(m_hwnd, WM_LBUTTONUP, 0, ClientPoint(event));
}

void CHostWidget::mouseMoveEvent(QMouseEvent* event)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd != nullptr)
        win::dispatchQueued(m_hwnd, WM_MOUSEMOVE, m_clientPress ? MK_LBUTTON : 0, ClientPoint(event));
}

void CHostWidget::leaveEvent(QEvent*)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd != nullptr)
        win::dispatchQueued(m_hwnd, WM_MOUSELEAVE, 0, 0);
}

void CHostWidget::wheelEvent(QWheelEvent* event)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd == nullptr)
        return;
    const QPoint angle = event->angleDelta();
    int delta = angle.y() != 0 ? angle.y() : angle.x();
    delta = std::max(-32768, std::min(32767, delta));
    win::dispatchQueued(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), screenPoint(event->globalPosition()));
    event->accept();
}

void CHostWidget::keyPressEvent(QKeyEvent* event)
{
    CHandlerScope scope(m_depth);
    if (m_hwnd == nullptr || event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    win::dispatchQueued(m_hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    event->accept();
}

void CHostWidget::timerEvent(QTimerEvent* event)
{
    CHandlerScope scope(m_depth);
    CWindowHandle* window = win::findWindow(m_hwnd);
    if (window == nullptr)
        return;
    const UINT_PTR id = win::timerIdOf(*window, event->timerId());
    if (id != 0)
        win::dispatchQueued(m_hwnd, WM_TIMER, id, 0);
}
