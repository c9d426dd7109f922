#include "frames/OpenInBrowser.h"

#include "frames/CMessageFrameWnd.h"
#include "platform/win/Shell.h"

#include <cstdint>

namespace {
// ShellExecute's answer when the address was accepted but the browser could not be started.
constexpr std::intptr_t openerFailed = 31;
} // namespace

std::wstring browserFailureText(const std::wstring& address)
{
    return L"请在浏览器中打开：" + address;
}

bool openInBrowser(HWND owner, const std::wstring& address)
{
    // An opener that starts but then finds no browser says so only once it has ended.
    setOpenFailureListener([owner](const std::wstring& url) {
        showMessage(IsWindow(owner) ? owner : nullptr, browserFailureTitle, browserFailureText(url));
    });
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecute(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return true;
    // An address the shell refuses (not http or https: it may come from the network) is
    // dropped quietly, as before.
    if (result == openerFailed)
        showMessage(owner, browserFailureTitle, browserFailureText(address));
    return false;
}
