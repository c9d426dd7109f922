// Device contexts, bitmaps, brushes, pens and regions over 32-bit images, with GDI's pixel rules:
// rectangles are [left, right) x [top, bottom); a fill leaves out the right and bottom edges; a
// line leaves out its end point; drawing outside the bitmap is clipped, never an error. Nothing
// is anti-aliased. Every call here belongs to the user-interface thread.
//
// Failure: calls given a null or unknown handle do nothing and return 0 / FALSE / null.
#pragma once

#include "platform/win/WinTypes.h"

// The description GetObject gives of a bitmap. bmBits is always null (the pixels stay inside).
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel; // 32 for bitmaps made here, the file's depth for loaded bitmaps (24, ...)
    LPVOID bmBits;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // TRUE when the background still needs erasing (WM_ERASEBKGND left it)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// ---- device contexts ----------------------------------------------------------------------------
// A memory device context; hdc is only a hint (may be null). It starts with a 1 x 1 bitmap, a
// black pen and a white brush selected, like a fresh context of the platform.
HDC CreateCompatibleDC(HDC hdc);
// Frees the context; objects still selected into it are deselected (and freed if DeleteObject
// was called on them meanwhile).
BOOL DeleteDC(HDC hdc);
// Paints the window's back buffer: sends WM_ERASEBKGND first when the update region asks for it,
// fills ps with the update rectangle and validates the window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
// Ends the paint: the back buffer is shown on screen.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// ---- objects ------------------------------------------------------------------------------------
// A 32-bit colour bitmap of cx x cy pixels, initially black (never monochrome, whatever hdc holds).
// Null when cx or cy is negative or the size cannot be allocated.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBRUSH CreateSolidBrush(COLORREF color);
// Only PS_SOLID lines one pixel wide are drawn; other widths draw one pixel wide too.
HPEN CreatePen(int style, int width, COLORREF color);
// Stock objects (LTGRAY_BRUSH, WHITE_BRUSH) are never freed; DeleteObject on them succeeds.
HGDIOBJ GetStockObject(int index);
// Selects a bitmap (into memory contexts only), brush or pen; returns the object of the same
// kind that was selected before, or null on failure. Regions are not selectable.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Frees an object. An object still selected into a context is freed when it is deselected.
BOOL DeleteObject(HGDIOBJ obj);
// For a bitmap: writes the first size bytes of its BITMAP into buffer (at most sizeof(BITMAP)) and
// returns the bytes written; with a null buffer returns sizeof(BITMAP). 0 for anything else.
int GetObject(HGDIOBJ obj, int size, LPVOID buffer);

// ---- drawing ------------------------------------------------------------------------------------
// Fills left <= x < right, top <= y < bottom; an empty or inverted rectangle fills nothing.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
// Draws with the selected pen from the current position up to, not including, (x, y), which
// becomes the current position.
BOOL LineTo(HDC hdc, int x, int y);
// Copies cx x cy pixels from (xSrc, ySrc) of src to (x, y) of dst; only SRCCOPY is supported.
// Parts outside either bitmap are left out.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop);
// The pixel's colour, or CLR_INVALID outside the bitmap.
COLORREF GetPixel(HDC hdc, int x, int y);

// ---- rectangles ---------------------------------------------------------------------------------
// Inside means left <= x < right and top <= y < bottom.
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL OffsetRect(RECT* rect, int dx, int dy);
// Grows each side outward by dx and dy (negative values shrink it).
BOOL InflateRect(RECT* rect, int dx, int dy);

// ---- regions ------------------------------------------------------------------------------------
// The rounded rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded, with corner
// ellipses w x h. With w or h 0 it is the plain rectangle.
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
