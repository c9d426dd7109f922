// The program's module: its path, its embedded bitmaps, COM and functions looked up by name.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

// The generic function pointer: cast it to the function's own type before calling.
using FARPROC = void (*)();

// The program's own entry point, defined by the program and called by quorvel_platform_main's
// main() with the instance handle, no previous instance, the process's arguments as one command
// line (separated by spaces; an argument with a space, tab or quote in double quotes, its quotes
// as \") and SW_SHOWNORMAL. The arguments never reach Qt.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCmd);

// The program's path (/proc/self/exe), e.g. /opt/quorvel/bin/quorvel: folders end at '/'.
// Returns the characters written without the terminator; when the path does not fit it is cut
// to size - 1 characters and size is returned; 0 on failure. module is ignored.
DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size);
// Null: the program itself. "USER32.DLL" (any letter case): the window functions' module. Any
// other name: null.
HMODULE GetModuleHandle(LPCWSTR name);
// In the "USER32.DLL" module: "SetLayeredWindowAttributes". Anything else: null.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Bitmap resource `name` (MAKEINTRESOURCE(number)) of the program: a BMP registered with
// registerBitmapResource, else the Qt resource ":/bitmaps/<number>.bmp". Null when absent or not
// a readable picture. The caller frees it with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name);
// Makes a BMP (the bytes of the file, kept by the caller for the program's life) bitmap resource
// `number`. A later registration of the same number replaces it.
void registerBitmapResource(int number, const void* bmpData, std::size_t size);

// COM needs no set-up here: always S_OK / nothing.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
