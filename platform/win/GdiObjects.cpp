// Creating, selecting and freeing GDI objects and contexts.
#include "platform/win/internal/GdiObjects.h"

#include "platform/win/Gdi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Live objects and contexts; allocated once and never torn down, so that nothing runs after
// the process has started to end.
std::unordered_map<const void*, std::unique_ptr<CGdiObject>>& objects()
{
    static auto* table = new std::unordered_map<const void*, std::unique_ptr<CGdiObject>>();
    return *table;
}

std::unordered_map<const void*, std::unique_ptr<CDeviceContext>>& contexts()
{
    static auto* table = new std::unordered_map<const void*, std::unique_ptr<CDeviceContext>>();
    return *table;
}

// Contexts whose painter is open; a handful at most.
std::vector<CDeviceContext*>& paintingContexts()
{
    static auto* list = new std::vector<CDeviceContext*>();
    return *list;
}

// The object's address serves as both table key and handle. It is read before the move, which
// leaves the argument empty.
template <typename T>
T* addObject(std::unique_ptr<T> object)
{
    T* raw = object.get();
    objects().emplace(static_cast<const void*>(raw), std::move(object));
    return raw;
}

// Builds the object on first use and keeps it in the caller's static slot. The slot stays valid
// because release() and DeleteObject() both leave stock objects alone.
template <typename T>
T* stockObject(T*& slot, void (*init)(T&))
{
    if (slot == nullptr) {
        auto object = std::make_unique<T>();
        object->stock = true;
        init(*object);
        slot = addObject(std::move(object));
    }
    return slot;
}

// Only these two indices are known; any other gives null, which GetStockObject passes on.
CBrushObject* stockBrush(int index)
{
    static CBrushObject* white = nullptr;
    static CBrushObject* lightGray = nullptr;
    if (index == LTGRAY_BRUSH)
        return stockObject<CBrushObject>(lightGray, [](CBrushObject& b) { b.color = RGB(192, 192, 192); });
    if (index == WHITE_BRUSH)
        return stockObject<CBrushObject>(white, [](CBrushObject& b) { b.color = RGB(255, 255, 255); });
    return nullptr;
}

CPenObject* blackPen()
{
    static CPenObject* pen = nullptr;
    return stockObject<CPenObject>(pen, [](CPenObject& p) { p.color = 0; });
}

// A new context starts with this 1x1 bitmap of depth 1, for which GetObject reports 2 bytes per
// row.
CBitmapObject* defaultBitmap()
{
    static CBitmapObject* bitmap = nullptr;
    return stockObject<CBitmapObject>(bitmap, [](CBitmapObject& b) {
        QImage white(1, 1, QImage::Format_RGB32);
        white.fill(Qt::white);
        b.Assign(std::move(white), 1);
    });
}

void freeObject(CGdiObject* object)
{
    objects().erase(static_cast<const void*>(object));
}

void hold(CGdiObject* object)
{
    if (object != nullptr)
        ++object->selectCount;
}

// Deselects object; frees it when DeleteObject asked for that meanwhile.
void release(CGdiObject* object)
{
    if (object == nullptr)
        return;
    // A bitmap selected in two contexts and then deleted goes from 2 to 1 and lives on; the second
    // release brings it to 0 and frees it.
    --object->selectCount;
    if (object->selectCount <= 0 && object->deletePending && !object->stock)
        freeObject(object);
}

// Selects object into slot, returning the previous one.
template <typename T>
HGDIOBJ swapSelected(T*& slot, T* object)
{
    T* previous = slot;
    // Holding the new object before releasing the old one matters when both are the same. With a
    // delete pending, the count goes 1, 2, 1 and the object survives; the other order would reach
    // 0 and free what slot still points to.
    hold(object);
    slot = object;
    release(previous);
    // The previous object may be gone now (a pending delete); its handle is still returned, as
    // the caller only compares or re-selects it, and re-selecting a freed handle fails.
    return static_cast<HGDIOBJ>(previous);
}

} // namespace

namespace gdi {

// The handle is used only as a key and is not dereferenced here, so one whose object is already
// freed can still be looked up.
CGdiObject* findObject(const void* handle)
{
    if (handle == nullptr)
        return nullptr;
    auto it = objects().find(handle);
    return it == objects().end() ? nullptr : it->second.get();
}

CDeviceContext* findContext(HDC hdc)
{
    if (hdc == nullptr)
        return nullptr;
    auto it = contexts().find(static_cast<const void*>(hdc));
    return it == contexts().end() ? nullptr : it->second.get();
}

// The pixels end up in 32-bit form whatever the source was; bitsPixel keeps the declared depth for
// GetObject to report.
HBITMAP adoptBitmap(QImage image, int bitsPixel)
{
    auto bitmap = std::make_unique<CBitmapObject>();
    bitmap->Assign(std::move(image), bitsPixel);
    return addObject(std::move(bitmap));
}

HRGN adoptRegion(std::unique_ptr<CRegionObject> region)
{
    return addObject(std::move(region));
}

// The context also holds the default bitmap, but windowImage takes precedence while it is set. The
// back buffer is not owned, so forgetWindowImage has to be called before it goes away.
HDC createWindowContext(QImage* backBuffer)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    CDeviceContext* dc = findContext(hdc);
    if (dc != nullptr)
        dc->windowImage = backBuffer;
    return hdc;
}

// Copies the region out, then frees the object, so the handle is dead afterwards. An empty result
// is ambiguous; found tells an empty region from a handle that names none.
QRegion takeRegion(HRGN region, bool* found)
{
    auto* object = objectAs<CRegionObject>(region);
    if (found != nullptr)
        *found = object != nullptr;
    if (object == nullptr)
        return QRegion();
    QRegion result = object->region;
    freeObject(object);
    return result;
}

QImage* targetOf(HDC hdc)
{
    CDeviceContext* dc = findContext(hdc);
    return dc == nullptr ? nullptr : dc->Pixels();
}

// Successive drawing calls on the same target share one painter, which stays open until something
// else needs the image. Null means there is nothing to draw on.
QPainter* painterOf(HDC hdc)
{
    CDeviceContext* dc = findContext(hdc);
    const QImage* key = dc == nullptr ? nullptr : dc->TargetKey();
    if (key == nullptr || key->isNull())
        return nullptr;
    if (dc->painter != nullptr && dc->painterImage == key)
        return dc->painter.get();
    // A painter left from another target ends first. Pixels() below also writes a pending fill, so
    // new drawing lands on top of it.
    endPainter(*dc);
    QImage* image = dc->Pixels(); // Qt allows one painter per image: the others end here
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(image))
        return nullptr;
    // The painter, its image and the list entry are set together here and cleared together in
    // endPainter. releaseImage finds open painters through that list alone.
    dc->painter = std::move(painter);
    dc->painterImage = image;
    paintingContexts().push_back(dc);
    return dc->painter.get();
}

namespace {

// The right and bottom edges are exclusive: for a 100x50 bitmap, (-5, 0, 100, 50) covers it and
// (0, 0, 99, 50) does not. The IsNull test keeps an empty bitmap from counting as covered by every
// rectangle around the origin.
bool coversWhole(const CBitmapObject& bitmap, long long left, long long top, long long right,
                 long long bottom)
{
    return left <= 0 && top <= 0 && right >= bitmap.Size().width() && bottom >= bitmap.Size().height() &&
           !bitmap.IsNull();
}

} // namespace

// Follows the same precedence as CDeviceContext::Pixels(), window image before bitmap, but does
// not call it, so asking for a size does not force a pending fill to be written.
QSize sizeOf(HDC hdc)
{
    CDeviceContext* dc = findContext(hdc);
    if (dc == nullptr)
        return QSize();
    if (dc->windowImage != nullptr)
        return dc->windowImage->size();
    return dc->bitmap != nullptr ? dc->bitmap->Size() : QSize();
}

// Records the fill instead of painting it. False means nothing was recorded and the caller still
// has the fill to do.
bool fillWhole(HDC hdc, const RECT& rect, QRgb pixel)
{
    CDeviceContext* dc = findContext(hdc);
    CBitmapObject* bitmap = dc == nullptr ? nullptr : dc->memoryBitmap();
    if (bitmap == nullptr || !coversWhole(*bitmap, rect.left, rect.top, rect.right, rect.bottom))
        return false;
    bitmap->FillLater(pixel);
    return true;
}

// Call this before a copy that replaces every pixel; Pixels() would otherwise write a fill that is
// overwritten at once. If the copy then leaves pixels untouched, they show what the image held
// before the fill.
void willOverwriteWhole(HDC hdc, int x, int y, int cx, int cy)
{
    CDeviceContext* dc = findContext(hdc);
    CBitmapObject* bitmap = dc == nullptr ? nullptr : dc->memoryBitmap();
    // The sums are widened first: x = 2147483647 with cx = 1 would overflow an int.
    if (bitmap != nullptr &&
        coversWhole(*bitmap, x, y, static_cast<long long>(x) + cx, static_cast<long long>(y) + cy))
        bitmap->DropPendingFill();
}

void releaseImage(const QImage* image)
{
    auto& list = paintingContexts();
    // Runs from the back because endPainter erases the context from this same list; only entries
    // already visited shift. A null image ends the loop at once.
    for (std::size_t i = list.size(); image != nullptr && i-- > 0;)
        if (list[i]->painterImage == image)
            endPainter(*list[i]);
}

void endPainter(CDeviceContext& dc)
{
    if (dc.painter == nullptr)
        return;
    // The painter ends while its image still exists, which QPainter requires; callers therefore
    // come here before they replace or free the image.
    dc.painter->end();
    dc.painter.reset();
    dc.painterImage = nullptr;
    auto& list = paintingContexts();
    list.erase(std::remove(list.begin(), list.end(), &dc), list.end());
}

void forgetWindowImage(const QImage* backBuffer)
{
    // Painters must end while the back buffer is still there. The contexts themselves stay alive
    // and fall back to the bitmap selected when they were created.
    releaseImage(backBuffer);
    for (auto& [handle, dc] : contexts())
        if (dc->windowImage == backBuffer)
            dc->windowImage = nullptr;
}

} // namespace gdi

// The argument is ignored. Each default is selected through swapSelected, so its count rises and
// the three release() calls in DeleteDC balance it.
HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<CDeviceContext>();
    CDeviceContext* raw = dc.get();
    swapSelected(raw->bitmap, defaultBitmap());
    swapSelected(raw->pen, blackPen());
    swapSelected(raw->brush, stockBrush(WHITE_BRUSH));
    contexts().emplace(static_cast<const void*>(raw), std::move(dc));
    return raw;
}

BOOL DeleteDC(HDC hdc)
{
    CDeviceContext* dc = gdi::findContext(hdc);
    if (dc == nullptr)
        return FALSE;
    // Must come first: release() may free the bitmap being painted on, and the list of painting
    // contexts holds a plain pointer to this one.
    gdi::endPainter(*dc);
    release(dc->bitmap);
    release(dc->pen);
    release(dc->brush);
    contexts().erase(static_cast<const void*>(dc));
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy)
{
    if (cx < 0 || cy < 0)
        return nullptr;
    QImage image(cx, cy, QImage::Format_RGB32);
    // A zero width or height also gives a null QImage, but that is a valid empty bitmap here; only
    // a null image of nonzero size is a failure.
    if (cx > 0 && cy > 0 && image.isNull())
        return nullptr; // too large to allocate
    auto bitmap = std::make_unique<CBitmapObject>();
    bitmap->Assign(std::move(image), 32, qRgb(0, 0, 0)); // black, written when first needed
    return addObject(std::move(bitmap));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<CBrushObject>();
    // Drops the top byte and keeps 0x00BBGGRR: 0xFF0000FF becomes 0x000000FF, red.
    brush->color = color & 0x00FFFFFF;
    return addObject(std::move(brush));
}

// Style and width are ignored; a pen carries its colour alone.
HPEN CreatePen(int, int, COLORREF color)
{
    auto pen = std::make_unique<CPenObject>();
    pen->color = color & 0x00FFFFFF;
    return addObject(std::move(pen));
}

HGDIOBJ GetStockObject(int index)
{
    return static_cast<HGDIOBJ>(stockBrush(index));
}

// The object's real type decides which slot it replaces. Null means a dead handle, a refused
// bitmap or a kind that cannot be selected, such as a region.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    CDeviceContext* dc = gdi::findContext(hdc);
    CGdiObject* object = gdi::findObject(obj);
    if (dc == nullptr || object == nullptr)
        return nullptr;
    if (auto* bitmap = dynamic_cast<CBitmapObject*>(object)) {
        if (dc->windowImage != nullptr)
            return nullptr; // a window's context draws into its window only
        // The open painter draws on the outgoing bitmap, which swapSelected may free. Pens and
        // brushes leave the painter open.
        gdi::endPainter(*dc);
        return swapSelected(dc->bitmap, bitmap);
    }
    if (auto* pen = dynamic_cast<CPenObject*>(object))
        return swapSelected(dc->pen, pen);
    if (auto* brush = dynamic_cast<CBrushObject*>(object))
        return swapSelected(dc->brush, brush);
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ obj)
{
    CGdiObject* object = gdi::findObject(obj);
    if (object == nullptr)
        return FALSE;
    if (object->stock)
        return TRUE;
    if (object->selectCount > 0) {
        // The handle keeps working until the last context lets go of the object; release() then
        // frees it.
        object->deletePending = true;
        return TRUE;
    }
    freeObject(object);
    return TRUE;
}

// Answers for bitmaps only. A null buffer asks for the size needed, and a short buffer receives
// just the front part of the structure.
int GetObject(HGDIOBJ obj, int size, LPVOID buffer)
{
    auto* bitmap = gdi::objectAs<CBitmapObject>(obj);
    if (bitmap == nullptr)
        return 0;
    if (buffer == nullptr)
        return static_cast<int>(sizeof(BITMAP));
    if (size <= 0)
        return 0;
    BITMAP description{};
    description.bmType = 0;
    description.bmWidth = bitmap->Size().width();
    description.bmHeight = bitmap->Size().height();
    // Rows are rounded up to whole 16-bit words: 5 pixels at 24 bits are 120 bits, (120 + 15) / 16
    // = 8 words, so 16 bytes.
    description.bmWidthBytes = ((bitmap->Size().width() * bitmap->BitsPixel() + 15) / 16) * 2;
    description.bmPlanes = 1;
    description.bmBitsPixel = static_cast<WORD>(bitmap->BitsPixel());
    description.bmBits = nullptr;
    const int n = size < static_cast<int>(sizeof(BITMAP)) ? size : static_cast<int>(sizeof(BITMAP));
    std::memcpy(buffer, &description, static_cast<std::size_t>(n));
    return n;
}
