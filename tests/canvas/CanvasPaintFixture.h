// Paints a CCanvasUI into an off-screen device context, as the paint manager would hand it one,
// and reads the pixels back.
#pragma once

#include "canvas/CCanvasUI.h"
#include "core/AppState.h"
#include "platform/dui/CPaintManagerUI.h"
#include "platform/win/Gdi.h"
#include "tests/support/FreshAppState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

struct CRgb {
    int r, g, b;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const CRgb& c)
{
    return out << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

namespace canvasColour {
inline constexpr CRgb background{22, 25, 30}; // the layout's dark background, 0xFF16191E
inline constexpr DWORD backgroundArgb = 0xFF16191E;
inline constexpr CRgb red{255, 80, 80};
inline constexpr CRgb blue{84, 192, 192};
inline constexpr CRgb white{255, 255, 255};
inline constexpr CRgb grey{192, 192, 192};
inline constexpr CRgb fine{64, 64, 64};   // inner grid lines, header and hover fill
inline constexpr CRgb strong{96, 96, 96}; // outer and group lines, crosshair, frames, tip text
inline constexpr CRgb black{0, 0, 0};     // a fresh bitmap
} // namespace canvasColour

class CCanvasPaint : public ::testing::Test {
protected:
    CFreshAppState fresh;

    void SetUp() override
    {
        AppState.mouseX = -100; // off the control unless a test moves it
        AppState.mouseY = -100;
        for (int id = 0; id <= 2; ++id)
            manager.AddFont(id, L"WenQuanYi Micro Hei", 11, false);
        canvas = std::make_unique<CCanvasUI>();
        canvas->SetManager(&manager, nullptr);
        canvas->SetBkColor(canvasColour::backgroundArgb);
        Place({0, 0, 688, 421}, 688, 421);
    }

    void TearDown() override
    {
        ReleaseTarget(); // then `fresh` resets the state
    }

    // The control's rectangle in the window, and the size of the window's back buffer.
    void Place(RECT pos, int targetWidth, int targetHeight)
    {
        ReleaseTarget();
        canvas->SetPos(pos);
        targetDC = CreateCompatibleDC(nullptr);
        target = CreateCompatibleBitmap(targetDC, targetWidth, targetHeight);
        SelectObject(targetDC, target);
        width = targetWidth;
        height = targetHeight;
    }

    void MouseAt(int x, int y)
    {
        AppState.mouseX = x;
        AppState.mouseY = y;
    }

    void Paint() { canvas->DoPaint(targetDC, canvas->GetPos()); }

    CRgb Pixel(int x, int y) const
    {
        const COLORREF c = GetPixel(targetDC, x, y);
        return {GetRValue(c), GetGValue(c), GetBValue(c)};
    }

    // Pixels of rc inked at least half way from `bg` towards `colour`, and towards no other
    // colour: text is smoothed at its edges, so its ink is a blend of the two.
    int Ink(RECT rc, CRgb colour, CRgb bg = canvasColour::background) const
    {
        const int span[3] = {colour.r - bg.r, colour.g - bg.g, colour.b - bg.b};
        const int main = std::abs(span[0]) >= std::abs(span[1]) && std::abs(span[0]) >= std::abs(span[2]) ? 0
                         : std::abs(span[1]) >= std::abs(span[2])                                         ? 1
                                                                                                          : 2;
        int count = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const CRgb p = Pixel(x, y);
                const int off[3] = {p.r - bg.r, p.g - bg.g, p.b - bg.b};
                const double t = double(off[main]) / span[main];
                bool along = t >= 0.5 && t <= 1.05;
                for (int c = 0; c < 3 && along; ++c)
                    along = std::abs(off[c] - t * span[c]) <= 14;
                count += along;
            }
        return count;
    }

    // Pixels of rc that differ from the background.
    int NotBackground(RECT rc) const
    {
        int count = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                count += !(Pixel(x, y) == canvasColour::background);
        return count;
    }

    // width × height × RGB of the target, row by row.
    std::vector<std::uint8_t> Rgb() const
    {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(std::size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const CRgb p = Pixel(x, y);
                rgb.insert(rgb.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b)});
            }
        return rgb;
    }

    CPaintManagerUI manager;
    std::unique_ptr<CCanvasUI> canvas;
    HDC targetDC = nullptr;
    HBITMAP target = nullptr;
    int width = 0;
    int height = 0;

private:
    void ReleaseTarget()
    {
        if (targetDC)
            DeleteDC(targetDC);
        if (target)
            DeleteObject(target);
        targetDC = nullptr;
        target = nullptr;
    }
};
