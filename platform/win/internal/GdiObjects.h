// Inside the GDI layer: the objects behind the handles and the table of live handles. A handle
// that is not in the table (never made, or freed) is refused by every call.
#pragma once

#include "platform/win/WinTypes.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <optional>

struct CGdiObject {
    virtual ~CGdiObject() = default;
    int selectCount = 0;        // contexts that hold it selected
    bool deletePending = false; // DeleteObject came while it was selected
    bool stock = false;         // never freed
};

// A bitmap's image, Format_RGB32. Two things may be held back from it: a painter open on it (see
// gdi::painterOf) and a whole fill not written yet (a fresh bitmap or one filled whole is often
// covered whole again before anything reads it). Its pixels are reachable only through Pixels(),
// which writes both first, so no direct pixel access can miss either.
class CBitmapObject : public CGdiObject {
public:
    // Takes `image` (converted to Format_RGB32); with `pendingFill`, every pixel has that colour
    // from now on but is written only when needed.
    void Assign(QImage image, int bitsPixel, std::optional<QRgb> pendingFill = std::nullopt);

    // The image with every held-back change written: the painters open on it ended, a pending
    // fill written. For reading or writing its pixels, or for beginning a painter on it.
    QImage& Pixels();
    // Every pixel is `pixel` from now on: the painters open on it end, the pixels are written
    // when next needed.
    void FillLater(QRgb pixel);
    // The whole image is about to be overwritten: a pending fill is dropped unwritten.
    void DropPendingFill() { uniform.reset(); }

    // Without writing anything.
    QSize Size() const { return image.size(); }
    bool IsNull() const { return image.isNull(); }
    int BitsPixel() const { return bitsPixel; }
    // The image's identity, to find the painters open on it; not for its pixels.
    const QImage* Key() const { return &image; }

private:
    QImage image;
    std::optional<QRgb> uniform;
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
    // Kept from one text call to the next while the target stays the same (see gdi::painterOf).
    std::unique_ptr<QPainter> painter;
    QImage* painterImage = nullptr;

    // The image the context draws into, with every held-back change written (the one way to
    // its pixels); null when there is none.
    QImage* Pixels();
    // That image's identity, without writing anything; null when there is none.
    const QImage* TargetKey() const
    {
        return windowImage != nullptr ? windowImage : (bitmap != nullptr ? bitmap->Key() : nullptr);
    }
    // The memory bitmap when the context has one (not a window's context).
    CBitmapObject* memoryBitmap() { return windowImage != nullptr ? nullptr : bitmap; }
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
// The image a context draws into, for reading or writing its pixels directly: every painter
// still open on that image is ended first, so that nothing it holds back is lost. Null when none.
QImage* targetOf(HDC hdc);
// A painter open on the context's image, kept until the image is read or written directly
// (targetOf, releaseImage), another bitmap is selected or the context is freed. Its clip, font and
// pen are whatever the last caller left; callers set what they need. Null when there is no image.
QPainter* painterOf(HDC hdc);
// Ends every painter open on image (call before touching its pixels or replacing it).
void releaseImage(const QImage* image);
// The size of the image a context draws into, without writing pending pixels; invalid when none.
QSize sizeOf(HDC hdc);
// Fills the context's whole bitmap with pixel and returns true when rect covers all of it (the
// pixels are written when next needed); false, doing nothing, otherwise.
bool fillWhole(HDC hdc, const RECT& rect, QRgb pixel);
// Before a copy covering the whole of the context's bitmap: a pending fill is dropped unwritten.
void willOverwriteWhole(HDC hdc, int x, int y, int cx, int cy);
// Ends the context's own painter, if any.
void endPainter(CDeviceContext& dc);
// A window's back buffer is going away: contexts still drawing into it (a window destroyed while
// it paints) draw into their own 1 x 1 bitmap from then on.
void forgetWindowImage(const QImage* backBuffer);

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
