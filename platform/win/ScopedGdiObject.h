// A GDI object (brush, pen, bitmap, region) owned by a scope: DeleteObject when the holder goes.
// It converts to its handle, so it is passed to the GDI calls as the handle itself. Whatever
// selected it into a device context must select the previous object back before the holder
// goes, as with a bare handle.
#pragma once

#include "platform/win/Gdi.h"

#include <utility>

template <typename Handle>
class CScopedGdiObject {
public:
    explicit CScopedGdiObject(Handle object) : handle(object) {}
    ~CScopedGdiObject()
    {
        if (handle)
            DeleteObject(handle);
    }
    CScopedGdiObject(const CScopedGdiObject&) = delete;
    CScopedGdiObject& operator=(const CScopedGdiObject&) = delete;
    CScopedGdiObject(CScopedGdiObject&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}

    operator Handle() const { return handle; }
    Handle get() const { return handle; }

private:
    Handle handle;
};

using CScopedBrush = CScopedGdiObject<HBRUSH>;
using CScopedPen = CScopedGdiObject<HPEN>;
