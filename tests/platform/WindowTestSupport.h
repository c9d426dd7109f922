// A window whose procedure records what it hears, and helpers that play Qt events into it.
#pragma once

#include "platform/win/Window.h"

#include <QPoint>
#include <functional>
#include <vector>

struct CRecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class CRecordingWindow {
public:
    // A frameless window of a class of its own at (x, y), w x h, shown.
    CRecordingWindow(UINT classStyle, int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE,
                     DWORD exStyle = 0);
    ~CRecordingWindow();
    CRecordingWindow(const CRecordingWindow&) = delete;
    CRecordingWindow& operator=(const CRecordingWindow&) = delete;

    HWND hwnd = nullptr;
    std::vector<CRecordedMessage> log;
    LRESULT hitTest = HTCLIENT;
    // Answers a message instead of default processing when it returns true.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> handler;

    // Messages of this kind, in order.
    std::vector<CRecordedMessage> Only(UINT msg) const;
    // Mouse events at client point p.
    void Press(QPoint p);
    void Release(QPoint p);
    void DoubleClick(QPoint p);
    void Move(QPoint p);
    void Wheel(QPoint p, int angle);

private:
    static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    std::wstring m_className;
};

// Runs Qt's events until done() or the time is up; returns done().
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 2000);
