// The Qt widget behind a window: turns Qt's events into the window's messages.
#pragma once

#include "platform/win/WinTypes.h"

#include <QWidget>

class CHostWidget : public QWidget {
public:
    explicit CHostWidget(HWND hwnd);

    // The window has been destroyed: no more messages from this widget.
    void Detach() { m_hwnd = nullptr; }
    // True while one of the widget's event handlers runs (the widget must then outlive it).
    bool InHandler() const { return m_depth > 0; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Press(QMouseEvent* event, bool doubleClick);
    LPARAM ClientPoint(QMouseEvent* event) const;

    HWND m_hwnd;
    int m_depth = 0;
    bool m_clientPress = false; // the left button went down in the client area
};
