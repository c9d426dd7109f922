// A small program on the platform layer alone, to look at under a real display: a splash picture
// shown with no message loop (key colour see-through), then a rounded, frameless window built from
// a layout, with a control painted through GDI. Ends by itself after a few seconds.
#include "platform/dui/DirectUI.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A 24-bit BMP of w x h: a dark gradient banner whose corners are the key colour RGB(128, 128, 128).
std::vector<unsigned char> bannerBmp(int w, int h)
{
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12,
    // while a width of 460 needs 1380 and gets no padding.
    const int row = (w * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together.
    const int size = 54 + row * h;
    std::vector<unsigned char> bmp(static_cast<std::size_t>(size), 0);
    // BMP header numbers are little-endian, so the lowest byte goes first whatever the host's byte
    // order.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            bmp[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, row * h);
    for (int y = 0; y < h; ++y) {
        const int top = h - 1 - y; // rows are stored bottom-up
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bmp[static_cast<std::size_t>(54 + y * row + x * 3)];
            // Only the top-left and bottom-right 24 x 24 squares get the key colour.
            const bool corner = (x < 24 && top < 24) || (x >= w - 24 && top >= h - 24);
            // The gradient stays within a byte: at width 460 blue runs from 90 to 189, and at
            // height 160 green runs from 40 to 99. Red is fixed at 30, so no gradient pixel can
            // equal the key colour and turn see-through.
            p[0] = corner ? 128 : static_cast<unsigned char>(90 + x * 100 / w);  // blue
            p[1] = corner ? 128 : static_cast<unsigned char>(40 + top * 60 / h); // green
            p[2] = corner ? 128 : 30;                                            // red
        }
    }
    return bmp;
}

// Shared between showSplashFor, which loads and deletes the bitmap, and splashProcedure, which
// only draws it.
HBITMAP splashBitmap = nullptr;

// Answers WM_PAINT by copying the bitmap to the window and drawing the loading text over it. Any
// other message, or a paint without a bitmap, gets the default handling.
LRESULT splashProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT || splashBitmap == nullptr)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, splashBitmap);
    BITMAP info{};
    GetObject(splashBitmap, sizeof(info), &info);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
    RECT text{0, 0, info.bmWidth, info.bmHeight};
    CRenderEngine::DrawTextW(dc, nullptr, text, L"Quorvel 平台 — loading…", 0xFFFFFFFF, -1, 0x25);
    // The bitmap has to leave the memory context before that is deleted, since a bitmap can be
    // selected into only one context at a time and the next paint selects it again.
    SelectObject(mem, old);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
    return 0;
}

// Shows the banner and blocks the calling thread for the given time. Window, class and bitmap are
// released again before it returns.
void showSplashFor(std::chrono::milliseconds time)
{
    // Static, so the bytes registered under number 129 outlive this call.
    static const std::vector<unsigned char> bmp = bannerBmp(460, 160);
    registerBitmapResource(129, bmp.data(), bmp.size());
    splashBitmap = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(129));
    WNDCLASSEX wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = &splashProcedure;
    wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = L"SPLASH";
    RegisterClassEx(&wc);
    // Centres the 460 x 160 banner: on a usable width of 1920 the left edge lands at 730.
    const int x = (GetSystemMetrics(SM_CXFULLSCREEN) - 460) / 2;
    const int y = (GetSystemMetrics(SM_CYFULLSCREEN) - 160) / 2;
    HWND hwnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"SPLASH", L"Banner", WS_POPUP, x, y, 460,
                               160, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    using SetLayered = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    auto setLayered = reinterpret_cast<SetLayered>(
        GetProcAddress(GetModuleHandle(L"USER32.DLL"), "SetLayeredWindowAttributes"));
    // The layered style has to be set before the colour key, because SetLayeredWindowAttributes
    // fails on a window without it.
    SetWindowLong(hwnd, GWL_EXSTYLE, GetWindowLong(hwnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
    if (setLayered != nullptr)
        setLayered(hwnd, RGB(128, 128, 128), 0, LWA_COLORKEY);
    ShowWindow(hwnd, SW_SHOW);
    // UpdateWindow sends WM_PAINT straight to the window procedure, so the picture is drawn before
    // the thread goes to sleep. Without it nothing would appear, as no loop dispatches messages
    // here.
    UpdateWindow(hwnd);
    std::this_thread::sleep_for(time); // no message loop, as while the program fetches its feed
    DestroyWindow(hwnd);
    // A window class can be unregistered only once its last window is destroyed.
    UnregisterClass(L"SPLASH", GetModuleHandle(nullptr));
    DeleteObject(splashBitmap);
}

// Paints off screen through GDI and copies the picture in one go, as the program's canvas does.
class CDemoCanvas : public CContainerUI {
public:
    // Everything is drawn into a bitmap of the control's size with its origin at 0,0; only the
    // final BitBlt uses the control's position in the window. The cells go in before the grid, so
    // the lines stay on top.
    void DoPaint(HDC hDC, const RECT& rcPaint) override
    {
        CContainerUI::DoPaint(hDC, rcPaint);
        const RECT rc = GetPos();
        const int w = rc.right - rc.left;
        const int h = rc.bottom - rc.top;
        HDC mem = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(hDC, w, h);
        HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
        const DWORD bk = GetBkColor();
        // The control's colour has red in the high byte and blue in the low one, while a COLORREF
        // is the other way round. For 0xFF1E2430 this gives RGB(0x1E, 0x24, 0x30).
        HBRUSH back = CreateSolidBrush(RGB((bk >> 16) & 0xFF, (bk >> 8) & 0xFF, bk & 0xFF));
        RECT all{0, 0, w, h};
        FillRect(mem, &all, back);
        DeleteObject(back);
        PaintCells(mem);
        PaintGrid(mem, w, h);
        // The table starts at x = 200, clear of the grid, whose last line is at x = 180.
        RECT header{200, 0, w, 18};
        HBRUSH headerFill = CreateSolidBrush(0x404040);
        FillRect(mem, &header, headerFill);
        DeleteObject(headerFill);
        CRenderEngine::DrawRect(mem, header, 1, 0x606060);
        CRenderEngine::DrawTextW(mem, GetManager(), header, L"期号  红球  蓝球", 0xFFC0C0C0, 2, 0x21);
        const wchar_t* rows[] = {L"25001  03 07 12 19 25 31  09", L"25002  01 02 03 04 05 06  16"};
        for (int i = 0; i < 2; ++i) {
            // Rows are 16 pixels high below the header: the first spans 20 to 36, the second 36 to
            // 52.
            RECT line{200, 20 + 16 * i, w, 36 + 16 * i};
            CRenderEngine::DrawTextW(mem, GetManager(), line, rows[i], i == 0 ? 0xFFFF5050 : 0xFF54C0C0, 2,
                                     0x21);
        }
        RECT left{200, 60, w, 76};
        CRenderEngine::DrawTextW(mem, GetManager(), left, L"距下期开奖 1天02:03:04", 0x00FFFFFF, 2, 0x20);
        RECT right{200, 78, w, 94};
        CRenderEngine::DrawTextW(mem, GetManager(), right, L"奖池 1234567890 元", 0x00FFFFFF, 2, 0x22);
        BitBlt(hDC, rc.left, rc.top, w, h, mem, 0, 0, SRCCOPY);
        // The old bitmap goes back first, because a bitmap can't be deleted while it is selected
        // into a context.
        SelectObject(mem, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }

private:
    static void PaintCells(HDC mem)
    {
        // These are COLORREF values, blue byte first: 0x5050FF is the same red as the text colour
        // 0xFFFF5050, and 0xC0C054 matches 0xFF54C0C0.
        HBRUSH red = CreateSolidBrush(0x5050FF);
        HBRUSH blue = CreateSolidBrush(0xC0C054);
        for (int i = 0; i < 9; ++i) {
            // Each cell fills the inside of a 20 x 14 grid box and leaves the lines free. For i =
            // 4 the column is 12 % 9 = 3, so the fill covers x 61 to 79 and y 57 to 69, as
            // FillRect leaves out the right and bottom edges.
            RECT cell{1 + 20 * ((i * 3) % 9), 1 + 14 * i, 20 * ((i * 3) % 9) + 20, 14 * i + 14};
            FillRect(mem, &cell, i % 3 == 2 ? blue : red);
        }
        DeleteObject(red);
        DeleteObject(blue);
    }
    static void PaintGrid(HDC mem, int, int h)
    {
        HPEN inner = CreatePen(PS_SOLID, 1, 0x404040);
        HPEN outer = CreatePen(PS_SOLID, 1, 0x606060);
        // This first selection is there to get hold of the context's own pen, which must be back
        // in place before the two pens are deleted.
        HGDIOBJ old = SelectObject(mem, inner);
        for (int x = 0; x <= 180; x += 20) {
            // Every third vertical line, at 0, 60, 120 and 180, takes the lighter pen.
            SelectObject(mem, x % 60 == 0 ? outer : inner);
            MoveToEx(mem, x, 0, nullptr);
            LineTo(mem, x, h);
        }
        for (int y = 0; y <= h; y += 14) {
            SelectObject(mem, inner);
            MoveToEx(mem, 0, y, nullptr);
            // LineTo leaves out its end point, so 181 is needed to reach the last vertical line at
            // x = 180.
            LineTo(mem, 181, y);
        }
        SelectObject(mem, old);
        DeleteObject(inner);
        DeleteObject(outer);
    }
};

// Supplies the one control class that the layout names and this program defines. Null tells the
// builder that the name isn't known here.
class CDemoCallback : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        return std::wstring(pstrClass) == L"DemoCanvas" ? new CDemoCanvas : nullptr;
    }
};

class CDemoWindow : public CWindowWnd, public INotifyUI {
public:
    // Senders are matched by comparing pointers with the controls that the layout names closebtn
    // and minbtn. Closing ends the message loop directly, while minimising goes through the system
    // command.
    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType != L"click")
            return;
        if (msg.pSender == m_pm.FindControl(L"closebtn"))
            PostQuitMessage(0);
        else if (msg.pSender == m_pm.FindControl(L"minbtn"))
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"PlatformDemo"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    // Creation and hit tests are answered here in full. The other messages, after any handling of
    // their own, go on to the paint manager first and to the base class only if the manager leaves
    // them.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_CREATE: {
            const LONG style = GetWindowLong(m_hWnd, GWL_STYLE);
            // Dropping WS_CAPTION takes away the system title bar; WM_NCHITTEST below makes up for
            // it.
            SetWindowLong(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG>(WS_CAPTION)) | 0x06000000);
            // The manager is tied to the window before the layout is built, since the builder is
            // handed this same manager.
            m_pm.Init(m_hWnd);
            CDialogBuilder builder;
            CDemoCallback callback;
            m_pm.AttachDialog(builder.Create(L"demo.xml", 0u, &callback, &m_pm));
            m_pm.AddNotifier(this);
            return 0;
        }
        case WM_SIZE: {
            const SIZE corner = m_pm.GetRoundCorner();
            // The shape is left alone while minimised, when the window rectangle isn't the real
            // size.
            if (!IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
                RECT rc;
                GetWindowRect(m_hWnd, &rc);
                // A region leaves out its right and bottom edges, hence the extra pixel each way.
                // The system owns the region after this call, so it must not be deleted here.
                SetWindowRgn(m_hWnd,
                             CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1,
                                                corner.cx, corner.cy),
                             TRUE);
            }
            break;
        }
        case WM_NCHITTEST: {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Hit-test positions arrive in screen coordinates, while the caption and the controls
            // are in client coordinates.
            ScreenToClient(m_hWnd, &pt);
            const RECT& caption = m_pm.GetCaptionRect();
            // Only the vertical range of the caption counts. Within it, HTCAPTION lets the system
            // drag the window, and buttons remain client area so that they still get their clicks.
            if (pt.y >= caption.top && pt.y < caption.bottom) {
                CControlUI* control = m_pm.FindControl(pt);
                if (control != nullptr && std::wstring(control->GetClass()) != L"ButtonUI")
                    return HTCAPTION;
            }
            return HTCLIENT;
        }
        case WM_TIMER:
            // Timer 1 is the one that wWinMain starts, and it ends the demo without any input.
            if (wParam == 1)
                PostQuitMessage(0);
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        default:
            break;
        }
        LRESULT result = 0;
        if (m_pm.MessageHandler(msg, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

private:
    CPaintManagerUI m_pm;
};

} // namespace

// The resource archive has to be set before the window is created, because WM_CREATE runs inside
// Create and already loads demo.xml. The splash blocks for three seconds first, and the
// eight-second timer starts only once the window is shown.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetResourceZip(L"platform_demo.zip");
    showSplashFor(std::chrono::milliseconds(3000));
    CDemoWindow window;
    if (window.Create(nullptr, L"Platform demo", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 460, 644) ==
        nullptr)
        return 1;
    window.CenterWindow();
    ::ShowWindow(window, SW_SHOW);
    SetTimer(window, 1, 8000, nullptr);
    CPaintManagerUI::MessageLoop();
    return 0;
}
