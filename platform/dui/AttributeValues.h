// Reading layout attribute values. Every reader is lenient: what it cannot read is 0 / false.
#pragma once

#include "platform/win/WinTypes.h"

namespace dui {

// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB".
DWORD parseColor(LPCTSTR value);
// "l,t,r,b"; missing parts are 0.
RECT parseRect(LPCTSTR value);
// "cx,cy"
SIZE parseSize(LPCTSTR value);
int parseInt(LPCTSTR value);
// "true" or "1".
bool parseBool(LPCTSTR value);
bool equals(LPCTSTR a, LPCTSTR b);

} // namespace dui
