// Drawing with GDI's pixel rules, rectangle helpers and regions.
#include "platform/win/Gdi.h"

#include "platform/win/GdiObjects.h"

#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Writes one pixel, or nothing outside the image.
inline void plot(QImage& image, int x, int y, QRgb pixel)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = pixel;
}

void fillClipped(QImage& image, RECT r, QRgb pixel)
{
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, image.width());
    r.bottom = std::min<LONG>(r.bottom, image.height());
    for (LONG y = r.top; y < r.bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + r.left, row + std::max(r.left, r.right), pixel);
    }
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out.
void drawLine(QImage& image, int x0, int y0, int x1, int y1, QRgb pixel)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        plot(image, x, y, pixel);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// One row span [left, right) per scan line of a rounded rectangle; equal neighbours merged.
QRegion roundRectRegion(int x1, int y1, int x2, int y2, int w, int h)
{
    const int width = x2 - x1;
    const int height = y2 - y1;
    if (width <= 0 || height <= 0)
        return QRegion();
    const double rx = std::min(std::abs(w), width) / 2.0;
    const double ry = std::min(std::abs(h), height) / 2.0;
    if (rx < 0.5 || ry < 0.5)
        return QRegion(x1, y1, width, height);
    QVector<QRect> rows;
    for (int row = 0; row < height; ++row) {
        const double cy = row + 0.5;
        double d = 0;
        if (cy < ry)
            d = ry - cy;
        else if (cy > height - ry)
            d = cy - (height - ry);
        const double inset = d > 0 ? rx - rx * std::sqrt(std::max(0.0, 1.0 - (d / ry) * (d / ry))) : 0.0;
        const int in = static_cast<int>(std::lround(inset));
        const int left = x1 + in;
        const int right = x2 - in;
        if (right <= left)
            continue;
        if (!rows.isEmpty() && rows.back().left() == left && rows.back().right() + 1 == right &&
            rows.back().bottom() + 1 == y1 + row)
            rows.back().setBottom(y1 + row);
        else
            rows.push_back(QRect(left, y1 + row, right - left, 1));
    }
    QRegion region;
    region.setRects(rows.constData(), static_cast<int>(rows.size()));
    return region;
}

} // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    QImage* image = gdi::targetOf(hdc);
    auto* b = gdi::objectAs<CBrushObject>(brush);
    if (image == nullptr || rect == nullptr || b == nullptr)
        return 0;
    fillClipped(*image, *rect, gdi::pixelOf(b->color));
    return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    CDeviceContext* dc = gdi::findContext(hdc);
    if (dc == nullptr)
        return FALSE;
    if (previous != nullptr)
        *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    CDeviceContext* dc = gdi::findContext(hdc);
    if (dc == nullptr || dc->target() == nullptr)
        return FALSE;
    const QRgb pixel = gdi::pixelOf(dc->pen != nullptr ? dc->pen->color : 0);
    drawLine(*dc->target(), dc->position.x, dc->position.y, x, y, pixel);
    dc->position = {x, y};
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop)
{
    QImage* to = gdi::targetOf(dst);
    QImage* from = gdi::targetOf(src);
    if (to == nullptr || from == nullptr || rop != SRCCOPY || cx < 0 || cy < 0)
        return FALSE;
    // Clip against the source, then against the destination, moving both origins together.
    auto clip = [&](int& a, int& b, int& size, int limit) {
        if (a < 0) {
            b -= a;
            size += a;
            a = 0;
        }
        size = std::min(size, limit - a);
    };
    clip(xSrc, x, cx, from->width());
    clip(ySrc, y, cy, from->height());
    clip(x, xSrc, cx, to->width());
    clip(y, ySrc, cy, to->height());
    if (cx <= 0 || cy <= 0)
        return TRUE;
    const std::size_t bytes = static_cast<std::size_t>(cx) * sizeof(QRgb);
    const bool bottomUp = to == from && y > ySrc;
    for (int i = 0; i < cy; ++i) {
        const int row = bottomUp ? cy - 1 - i : i;
        const QRgb* s = reinterpret_cast<const QRgb*>(from->constScanLine(ySrc + row)) + xSrc;
        QRgb* d = reinterpret_cast<QRgb*>(to->scanLine(y + row)) + x;
        std::memmove(d, s, bytes);
    }
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    QImage* image = gdi::targetOf(hdc);
    if (image == nullptr || x < 0 || y < 0 || x >= image->width() || y >= image->height())
        return CLR_INVALID;
    const QRgb p = reinterpret_cast<const QRgb*>(image->constScanLine(y))[x];
    return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
}

BOOL PtInRect(const RECT* rect, POINT pt)
{
    if (rect == nullptr)
        return FALSE;
    return pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (rect == nullptr)
        return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL CopyRect(RECT* dst, const RECT* src)
{
    if (dst == nullptr || src == nullptr)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    auto region = std::make_unique<CRegionObject>();
    region->region = roundRectRegion(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), w, h);
    return gdi::adoptRegion(std::move(region));
}
