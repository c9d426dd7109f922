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
// The default is QDesktopServices::openUrl. Tests replace it; an empty function restores the
// default. Returns the previous opener.
using UrlOpener = std::function<bool(const std::wstring& url)>;
UrlOpener setUrlOpener(UrlOpener opener);

// Whether ShellExecute would hand this address to the opener.
bool isOpenableWebAddress(const std::wstring& url);
