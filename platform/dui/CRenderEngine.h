// Text, frames, fills and images drawn into a device context. Colours are 0xAARRGGBB; the alpha
// byte plays no part (0x00FFFFFF is white).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

class CPaintManagerUI;

class CRenderEngine {
public:
    // Draws text in rc with the manager's font number font (null manager: the default font), over
    // the existing pixels, clipped to rc. DT_SINGLELINE: one line (line breaks become spaces),
    // DT_LEFT / DT_CENTER / DT_RIGHT, DT_TOP / DT_VCENTER / DT_BOTTOM. Without DT_SINGLELINE line
    // breaks (CR LF counts as one) start new lines from the top and DT_WORDBREAK wraps long lines
    // at word boundaries. '&' is drawn as it is. A single line is laid out once and kept for later
    // calls with the same text, font and format (at most a few hundred texts, dropped when a
    // layout font changes); the pixels are the same as when it is laid out afresh.
    static void DrawText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR text, DWORD color,
                         int font, UINT style);
    // The same call under its wide-character name.
    static void DrawTextW(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR text, DWORD color,
                          int font, UINT style)
    {
        DrawText(hDC, manager, rc, text, color, font, style);
    }
    // A frame size pixels thick lying inside rc.
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD color);
    // Fills rc (right and bottom edges excluded).
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    // Draws image file name of the layout archive scaled into rc, blended by its alpha; false when
    // the image cannot be read.
    static bool DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR name);

    // Seams for tests of the kept layouts: switched off, every text is laid out at every call
    // (and the kept ones are dropped); on by default. The count of texts kept.
    static void SetTextCacheEnabled(bool on);
    static std::size_t TextCacheSize();
};
