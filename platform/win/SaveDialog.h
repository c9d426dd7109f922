// The save-file dialog.
#pragma once

#include "platform/win/WinTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;           // the dialog is modal over it
    HINSTANCE hInstance;      // unused
    LPCWSTR lpstrFilter;      // pairs "description\0pattern\0", ended by an extra '\0'
    LPWSTR lpstrCustomFilter; // unused
    DWORD nMaxCustFilter;     // unused
    DWORD nFilterIndex;       // 1-based; in: the filter selected first, out: the one chosen
    LPWSTR lpstrFile;         // in: the default name (may be empty), out: the chosen path
    DWORD nMaxFile;           // characters in lpstrFile, the terminator included
    LPWSTR lpstrFileTitle;    // unused
    DWORD nMaxFileTitle;      // unused
    LPCWSTR lpstrInitialDir;  // folder shown first when the default name has none; may be null
    LPCWSTR lpstrTitle;       // null: the dialog's standard title
    DWORD Flags;              // OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY, OFN_PATHMUSTEXIST, OFN_EXPLORER
    WORD nFileOffset;         // out: where the file name starts in lpstrFile
    WORD nFileExtension;      // out: where the extension starts (0 when none)
    LPCWSTR lpstrDefExt;      // appended (with a dot) to a chosen name without extension
    LPARAM lCustData;         // unused
};

// Shows the dialog; TRUE with the chosen path in lpstrFile, FALSE when the user cancels, the
// answer does not fit in nMaxFile characters or (with OFN_PATHMUSTEXIST) its folder is missing.
// Paths use '/' as on every Linux system. With OFN_OVERWRITEPROMPT the dialog asks before it
// picks an existing file.
BOOL GetSaveFileName(OPENFILENAME* ofn);

// What the dialog is asked, for the seam below.
struct CSaveDialogRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::vector<std::pair<std::wstring, std::wstring>> filters; // description, pattern
    int selectedFilter = 0;                                     // 0-based
    std::wstring defaultName;
    std::wstring defaultExtension;
    bool overwritePrompt = false;
};
struct CSaveDialogAnswer {
    std::wstring path;
    int selectedFilter = 0; // 0-based
};

// Answers instead of a person: returns the chosen path, or nothing for "cancel". The default
// shows a QFileDialog. Tests replace it; an empty function restores the default. Returns the
// previous one.
using SaveDialogAnswerer = std::function<std::optional<CSaveDialogAnswer>(const CSaveDialogRequest&)>;
SaveDialogAnswerer setSaveDialogAnswerer(SaveDialogAnswerer answerer);
