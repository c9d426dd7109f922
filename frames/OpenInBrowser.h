// Opening a web page for the user, and saying so when it cannot be opened.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

inline constexpr const wchar_t* browserFailureTitle = L"无法打开浏览器";

// Opens `address` in the user's browser. When the browser cannot be started (also when the
// opener started but ended with an error, which is told later, from the message loop), a message
// window over `owner` (null, or gone by then: over no window) says so and gives the address; an address the shell
// refuses to open (not http or https) is dropped without a word. Returns whether the page was
// handed to the browser.
bool openInBrowser(HWND owner, const std::wstring& address);

// The message's text: the address to open by hand.
std::wstring browserFailureText(const std::wstring& address);
