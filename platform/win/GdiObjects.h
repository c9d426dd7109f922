// Inside the GDI layer: the objects behind the handles and the table of live handles. A handle
// that is not in the table (never made, or freed) is refused by every call.
#pragma once

#include "platform/win/WinTypes.h"

#include <QImage>
#include <QRegion>
#include <memory>

struct CGdiObject {
    virtual ~CGdiObject() = default;
    int selectCount = 0;        // contexts that hold it selected
    bool deletePending = false; // DeleteObject came while it was selected
    bool stock = false;         // never freed
};

struct CBitmapObject : CGdiObject {
    QImage image; // Format_RGB32
    int bitsPixel = 32;
};

struct CBrushObject : CGdiObject {
    COLORREF color = 0;
};

struct CPenObject : CGdiObject {
    COLORREF color = 0;
};

struct CRegionObject : CGdiObject {
    QRegion region;
};

struct CDeviceContext {
    CBitmapObject* bitmap = nullptr; // memory contexts
    QImage* windowImage = nullptr;   // paint contexts: the window's back buffer
    CPenObject* pen = nullptr;
    CBrushObject* brush = nullptr;
    POINT position = {0, 0};

    QImage* target() { return windowImage != nullptr ? windowImage : (bitmap != nullptr ? &bitmap->image : nullptr); }
};

namespace gdi {

// The live object behind a handle, of kind T, or null.
CGdiObject* findObject(const void* handle);
template <typename T>
T* objectAs(const void* handle)
{
    return dynamic_cast<T*>(findObject(handle));
}
// The live context behind a handle, or null.
CDeviceContext* findContext(HDC hdc);

// Adds a bitmap made elsewhere (LoadBitmap); image is converted to Format_RGB32.
HBITMAP adoptBitmap(QImage image, int bitsPixel);
// Adds a region made by a region call.
HRGN adoptRegion(std::unique_ptr<CRegionObject> region);
// A context drawing into a window's back buffer, for BeginPaint; freed with DeleteDC.
HDC createWindowContext(QImage* backBuffer);
// Takes a region out of the table (its new owner is the window); the empty region for null.
QRegion takeRegion(HRGN region, bool* found);
// The image a context draws into, or null.
QImage* targetOf(HDC hdc);

// 0x00BBGGRR to an opaque Qt pixel.
inline QRgb pixelOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
// 0xAARRGGBB (alpha ignored) to an opaque Qt pixel.
inline QRgb pixelOfArgb(DWORD c)
{
    return qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

} // namespace gdi
