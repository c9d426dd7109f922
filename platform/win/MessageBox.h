// A small modal message window with an OK button, for what the program must tell its user
// before any of its own windows can exist.
#pragma once

#include "platform/win/WinTypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

// Shows `text` under the title `caption` with an OK button and the icon the type asks for, and
// waits until it is closed. Only MB_OK is offered; other button sets are shown as OK. Returns
// IDOK, also when the window is closed by the window manager.
int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
