// Opening web addresses in the user's default browser.
#pragma once

#include "platform/win/WinTypes.h"

#include <functional>
#include <string>

// Opens file with the "open" verb (a null verb means "open"). Only absolute http:// and https://
// addresses with a host are opened; anything else (other schemes, relative names, files, control
// characters or spaces, a user part before the host) is refused, since addresses may come from
// the network. Parameters and
// directory are ignored. Returns a value above 32 on success, 2 for a refused address, 5 for a
// verb other than "open", 31 when the opener failed.
HINSTANCE ShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                       int showCmd);

// The opener behind ShellExecute: gets each accepted address, returns whether it was opened.
// The default starts xdg-open with the address (QDesktopServices::openUrl where there is none)
// and tells the OpenFailureListener when it ends with an error. Tests replace it; an empty function restores the
// default. Returns the previous opener.
using UrlOpener = std::function<bool(const std::wstring& url)>;
UrlOpener setUrlOpener(UrlOpener opener);

// Told, on the user-interface thread, when the default opener started for an address (the
// desktop's xdg-open) ended with an error afterwards: it found no browser, say. ShellExecute had
// answered success by then, as the opener had started. Returns the previous listener; an empty
// one listens to nothing.
using OpenFailureListener = std::function<void(const std::wstring& url)>;
OpenFailureListener setOpenFailureListener(OpenFailureListener listener);

// Whether ShellExecute would hand this address to the opener.
bool isOpenableWebAddress(const std::wstring& url);

// Folders SHGetFolderPath knows: the user's documents folder (XDG_DOCUMENTS_DIR, else
// ~/Documents) and the home folder.
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder's path (at most MAX_PATH characters with the terminator) to `path`: S_OK,
// or E_FAIL when the folder does not exist, its path is too long or `csidl` is another one.
// Owner, token and flags are not used.
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
