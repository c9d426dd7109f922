// Drawing with GDI's pixel rules, rectangle helpers and regions.
#include "platform/win/Gdi.h"

#include "platform/win/internal/GdiObjects.h"

#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void fillClipped(QImage& image, RECT r, QRgb pixel)
{
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, image.width());
    r.bottom = std::min<LONG>(r.bottom, image.height());
    for (LONG y = r.top; y < r.bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // An inverted or fully clipped rectangle can have right below left here; the max turns
        // that into an empty range, where std::fill would otherwise run past its end.
        std::fill(row + r.left, row + std::max(r.left, r.right), pixel);
    }
}

// The pixels of an RGB32 image, fetched once so that a line costs no call per pixel.
struct CPixels {
    // The stride is counted in pixels, four bytes each, so the image must be 32 bits deep. The
    // pointer holds only while the image keeps its buffer.
    explicit CPixels(QImage& image)
        : bits(reinterpret_cast<QRgb*>(image.bits())), stride(image.bytesPerLine() / 4), width(image.width()),
          height(image.height())
    {
    }
    bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    QRgb* at(long long x, long long y) const { return bits + y * stride + x; }

    QRgb* bits;
    qsizetype stride;
    int width;
    int height;
};

// The cells from a towards b, b left out, as the half-open range [first, last) clipped to [0, size).
void spanOf(long long a, long long b, int size, long long& first, long long& last)
{
    // The start cell is in and the end cell out, in either direction: 2 to 5 gives [2, 5), cells
    // 2, 3 and 4, while 5 to 2 gives [3, 6), cells 5, 4 and 3.
    first = std::max<long long>(a < b ? a : b + 1, 0);
    last = std::min<long long>(a < b ? b : a + 1, size);
}

void drawHorizontal(const CPixels& p, int x0, int x1, int y, QRgb pixel)
{
    long long first = 0;
    long long last = 0;
    spanOf(x0, x1, p.width, first, last);
    // A span wholly outside leaves first at or above last, as -10 to -3 gives 0 and -3, and must
    // not reach std::fill.
    if (y >= 0 && y < p.height && first < last)
        std::fill(p.at(first, y), p.at(last, y), pixel);
}

void drawVertical(const CPixels& p, int x, int y0, int y1, QRgb pixel)
{
    long long first = 0;
    long long last = 0;
    spanOf(y0, y1, p.height, first, last);
    if (x < 0 || x >= p.width)
        return;
    for (long long y = first; y < last; ++y)
        *p.at(x, y) = pixel;
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out.
void drawDiagonal(const CPixels& p, int x0, int y0, int x1, int y1, QRgb pixel)
{
    // dx is kept positive and dy negative, so err holds the balance of both. From (0, 0) to (3,
    // 1), err starts at 3 - 1 = 2 and the pixels set are (0, 0), (1, 0) and (2, 1).
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    long long x = x0;
    long long y = y0;
    while (x != x1 || y != y1) {
        // Cells outside are skipped but still stepped through, so clipping does not change the
        // course of the visible part.
        if (p.inside(x, y))
            *p.at(x, y) = pixel;
        // Both tests below use this one value, taken before either changes err; that lets a single
        // step move in x and y together.
        const long long e2 = 2 * err;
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

void drawLine(QImage& image, int x0, int y0, int x1, int y1, QRgb pixel)
{
    if ((x0 == x1 && y0 == y1) || image.isNull())
        return;
    const CPixels pixels(image);
    if (y0 == y1)
        drawHorizontal(pixels, x0, x1, y0, pixel);
    else if (x0 == x1)
        drawVertical(pixels, x0, y0, y1, pixel);
    else
        drawDiagonal(pixels, x0, y0, x1, y1, pixel);
}

// One row span [left, right) per scan line of a rounded rectangle; equal neighbours merged.
QRegion roundRectRegion(int x1, int y1, int x2, int y2, int w, int h)
{
    const int width = x2 - x1;
    const int height = y2 - y1;
    if (width <= 0 || height <= 0)
        return QRegion();
    // w and h are whole ellipse axes, so the radii are half of them, capped so that opposite
    // corners do not overlap.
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
        // The ellipse is measured at the middle of the row. With w and h 8, row 0 has d = 3.5 and
        // an inset of 2.06, rounded to 2; the next rows get 1, 0 and 0.
        const double inset = d > 0 ? rx - rx * std::sqrt(std::max(0.0, 1.0 - (d / ry) * (d / ry))) : 0.0;
        const int in = static_cast<int>(std::lround(inset));
        const int left = x1 + in;
        const int right = x2 - in;
        if (right <= left)
            continue;
        // QRect's right and bottom are the last cells inside, hence the + 1 when comparing with
        // the exclusive edge and the next row.
        if (!rows.isEmpty() && rows.back().left() == left && rows.back().right() + 1 == right &&
            rows.back().bottom() + 1 == y1 + row)
            rows.back().setBottom(y1 + row);
        else
            rows.push_back(QRect(left, y1 + row, right - left, 1));
    }
    QRegion region;
    // setRects needs rectangles sorted from top to bottom without overlap, which the row loop
    // delivers.
    region.setRects(rows.constData(), static_cast<int>(rows.size()));
    return region;
}

} // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto* b = gdi::objectAs<CBrushObject>(brush);
    if (rect == nullptr || b == nullptr || !gdi::sizeOf(hdc).isValid())
        return 0;
    // The pixels are fetched and written only when fillWhole declines. Success is returned even if
    // clipping leaves nothing to fill.
    if (gdi::fillWhole(hdc, *rect, gdi::pixelOf(b->color)))
        return 1;
    QImage* image = gdi::targetOf(hdc);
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
    QImage* image = gdi::targetOf(hdc);
    if (dc == nullptr || image == nullptr)
        return FALSE;
    // Without a pen the line is drawn in colour 0, black.
    const QRgb pixel = gdi::pixelOf(dc->pen != nullptr ? dc->pen->color : 0);
    drawLine(*image, dc->position.x, dc->position.y, x, y, pixel);
    // The next LineTo starts here and paints the end point this line left out, so chained lines
    // join without a gap.
    dc->position = {x, y};
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop)
{
    QImage* from = gdi::targetOf(src);
    const QSize toSize = gdi::sizeOf(dst);
    if (!toSize.isValid() || from == nullptr || rop != SRCCOPY || cx < 0 || cy < 0)
        return FALSE;
    // Clip against the source, then against the destination, moving both origins together.
    auto clip = [&](int& a, int& b, int& size, int limit) {
        // Cutting off the start moves the other origin by the same amount: a = -3, b = 10 and size
        // = 8 become 0, 13 and 5.
        if (a < 0) {
            b -= a;
            size += a;
            a = 0;
        }
        // This goes negative when the origin lies beyond the limit; the check after the four clips
        // catches it.
        size = std::min(size, limit - a);
    };
    clip(xSrc, x, cx, from->width());
    clip(ySrc, y, cy, from->height());
    clip(x, xSrc, cx, toSize.width());
    clip(y, ySrc, cy, toSize.height());
    if (cx <= 0 || cy <= 0)
        return TRUE;
    gdi::willOverwriteWhole(dst, x, y, cx, cy); // the source's pixels are written already
    // The destination is fetched only after willOverwriteWhole has been told the clipped area.
    QImage* to = gdi::targetOf(dst);
    const std::size_t bytes = static_cast<std::size_t>(cx) * sizeof(QRgb);
    // When an image is copied downwards onto itself, going top down would overwrite source rows
    // before they are read. From row 0 to row 1, for instance, row 1 would be lost first.
    const bool bottomUp = to == from && y > ySrc;
    for (int i = 0; i < cy; ++i) {
        const int row = bottomUp ? cy - 1 - i : i;
        const QRgb* s = reinterpret_cast<const QRgb*>(from->constScanLine(ySrc + row)) + xSrc;
        QRgb* d = reinterpret_cast<QRgb*>(to->scanLine(y + row)) + x;
        // memmove rather than memcpy, because source and destination can overlap within one row.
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
    // QRgb keeps red in the higher byte and COLORREF in the lowest, so the channels are repacked
    // and alpha is dropped.
    return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
}

BOOL PtInRect(const RECT* rect, POINT pt)
{
    if (rect == nullptr)
        return FALSE;
    // The excluded edges mean that rectangles sharing a border never both contain a point, and an
    // empty or inverted one contains none.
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
    // Shrinking by more than half the width inverts the rectangle: 0 to 10 with dx = -6 becomes 6
    // to 4, which FillRect and PtInRect treat as empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    auto region = std::make_unique<CRegionObject>();
    // The corners are sorted first, so any two opposite ones will do. Equal coordinates still
    // yield a region object, holding an empty region.
    region->region =
        roundRectRegion(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), w, h);
    return gdi::adoptRegion(std::move(region));
}
