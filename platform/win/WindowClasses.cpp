// Window classes and cursors.
#include "platform/win/internal/CWindowHandle.h"

#include <QCursor>
#include <unordered_map>

// Keeps one process-wide table of window classes, keyed by name, and hands out shared read-only
// entries, so a holder keeps its class even after the name is erased. Both public registration
// calls end in one helper that copies the fields and issues an atom. Unregistering first asks the
// window layer whether a live window still uses the class. Cursor handles point at static shapes.
struct CCursorHandle {
    Qt::CursorShape shape;
};

namespace {

std::unordered_map<std::wstring, std::shared_ptr<const CWindowClass>>& classes()
{
    // Allocated once and not deleted, so lookups made while other statics are being destroyed
    // still find a valid table.
    static auto* table = new std::unordered_map<std::wstring, std::shared_ptr<const CWindowClass>>();
    return *table;
}

ATOM registerClass(UINT style, WNDPROC proc, HCURSOR cursor, HBRUSH background, LPCWSTR name)
{
    if (name == nullptr || *name == 0 || proc == nullptr || IS_INTRESOURCE(name))
        return 0;
    if (classes().count(name) != 0)
        return 0;
    auto windowClass = std::make_shared<CWindowClass>();
    windowClass->name = name;
    windowClass->style = style;
    windowClass->proc = proc;
    windowClass->cursor = cursor;
    windowClass->background = background;
    classes().emplace(name, std::move(windowClass));
    static ATOM next = 0xC000;
    // Atoms count up from 0xC000 and stay at 0xFFFF once they reach it, so the counter cannot wrap
    // to 0, which means failure.
    return next == 0xFFFF ? 0xFFFF : next++;
}

} // namespace

namespace win {

bool isClassRegistered(LPCWSTR className)
{
    // The first two tests must precede the lookup, which builds a string by reading through the
    // pointer.
    return className != nullptr && !IS_INTRESOURCE(className) && classes().count(className) != 0;
}

std::shared_ptr<const CWindowClass> findClass(LPCWSTR className)
{
    if (!isClassRegistered(className))
        return nullptr;
    return classes().at(className);
}

Qt::CursorShape cursorShape(HCURSOR cursor)
{
    return cursor != nullptr ? cursor->shape : Qt::ArrowCursor;
}

} // namespace win

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (wc == nullptr)
        return 0;
    return registerClass(wc->style, wc->lpfnWndProc, wc->hCursor, wc->hbrBackground, wc->lpszClassName);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (wc == nullptr)
        return 0;
    return registerClass(wc->style, wc->lpfnWndProc, wc->hCursor, wc->hbrBackground, wc->lpszClassName);
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE)
{
    if (!win::isClassRegistered(className) || win::classInUse(className))
        return FALSE;
    classes().erase(className);
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE, LPCWSTR name)
{
    static CCursorHandle arrow{Qt::ArrowCursor};
    static CCursorHandle wait{Qt::WaitCursor};
    if (name == IDC_WAIT)
        return &wait;
    if (name == IDC_ARROW)
        return &arrow;
    return nullptr;
}
