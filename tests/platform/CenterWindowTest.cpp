// Centring a window: over the work area or its parent, and never with its caption off the
// monitor, however large the window (a high scale factor on a small screen makes it so).
#include "platform/dui/CWindowWnd.h"
#include "platform/win/Application.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CPlainWindow : public CWindowWnd {
protected:
    LPCTSTR GetWindowClassName() const override { return L"CentredProbe"; }
};

RECT workArea()
{
    ensureApplication();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfo(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

// Where CenterWindow puts a top-level window of w x h, made at (x, y).
RECT centred(int x, int y, int w, int h, HWND parent = nullptr)
{
    CPlainWindow window;
    EXPECT_NE(window.Create(parent, L"probe", WS_POPUP | WS_VISIBLE, 0, x, y, w, h), nullptr);
    window.CenterWindow();
    RECT r{};
    GetWindowRect(window, &r);
    DestroyWindow(window);
    return r;
}

struct CCase {
    const char* what;
    int extraWidth; // beyond the work area's width (negative: that much narrower)
    int extraHeight;
};

TEST(CenterWindow, CaptionStaysOnTheWorkArea)
{
    const RECT work = workArea();
    const int areaW = work.right - work.left, areaH = work.bottom - work.top;
    ASSERT_GT(areaW, 200);
    ASSERT_GT(areaH, 200);
    const CCase cases[] = {
        {"fits", -100, -60},
        {"taller", -100, 400},
        {"wider", 300, -60},
        {"both", 300, 400},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = areaW + c.extraWidth, h = areaH + c.extraHeight;
        const RECT r = centred(0, 0, w, h);
        EXPECT_EQ(r.right - r.left, w) << "the size is kept";
        EXPECT_EQ(r.bottom - r.top, h);
        if (c.extraHeight > 0) {
            EXPECT_EQ(r.top, work.top) << "the caption band is at the top of the screen";
        } else {
            EXPECT_EQ(r.top, work.top + (areaH - h) / 2);
        }
        if (c.extraWidth > 0) {
            EXPECT_EQ(r.right, work.right) << "the caption buttons at the right stay on screen";
        } else {
            EXPECT_EQ(r.left, work.left + (areaW - w) / 2);
        }
    }
}

TEST(CenterWindow, OverAParentNearTheEdgeStaysOnTheWorkArea)
{
    const RECT work = workArea();
    CPlainWindow parent;
    ASSERT_NE(parent.Create(nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200), nullptr);
    // A parent pushed past the top left corner: its child would be centred partly off screen.
    MoveWindow(parent, work.left - 150, work.top - 150, 200, 200, FALSE);
    const RECT child = centred(0, 0, 120, 120, parent);
    EXPECT_EQ(child.left, work.left);
    EXPECT_EQ(child.top, work.top);

    // Well inside the screen, the child is centred over the parent as before.
    MoveWindow(parent, work.left + 40, work.top + 40, 200, 200, FALSE);
    const RECT inside = centred(0, 0, 120, 120, parent);
    EXPECT_EQ(inside.left, work.left + 80);
    EXPECT_EQ(inside.top, work.top + 80);
    DestroyWindow(parent);
}

TEST(DesktopEntry, EveryWindowNamesTheProgramsDesktopFile)
{
    ensureApplication();
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), QUORVEL_APP_ID);
}

TEST(MessageBoxWindow, ShowsTextAndTitleAndReturnsOkWhenClosed)
{
    ensureApplication();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(20);
    EXPECT_EQ(MessageBox(nullptr, L"找不到 resources.zip", L"Quorvel", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(title, QStringLiteral("Quorvel"));
    EXPECT_EQ(text, QStringLiteral("找不到 resources.zip"));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

} // namespace
