/*
 * Takes the shared prediction list out of the program, into a file the user picks or as an address
 * for the browser. Both ways build their text while holding the list's lock and release it before
 * any dialog, file or browser work, so a slow user does not block the list. The export asks for
 * the path first and renders the text afterwards, so the file shows the list as it stands once the
 * dialog has closed.
 */
#include "frames/PredictionHandOff.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "frames/CMessageFrameWnd.h"
#include "frames/OpenInBrowser.h"
#include "frames/PredictionOutput.h"
#include "platform/win/Windows.h"

#include <vector>

namespace {
constexpr DWORD kPathBufferSize = 520;
// Pairs of description and pattern, ended by an extra terminator.
constexpr wchar_t kFilters[] = L"文本文件 (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

bool hasPredictions()
{
    auto lock = lockPredictionList();
    return !AppState.predictions.empty();
}

std::wstring programPath()
{
    std::vector<wchar_t> buffer(kPathBufferSize, L'\0');
    const DWORD length = GetModuleFileName(nullptr, buffer.data(), kPathBufferSize);
    // A path that does not fit makes the call return the full buffer size, 520, so only a smaller,
    // non-zero length is a complete path.
    if (length == 0 || length >= kPathBufferSize) {
        return {}; // unknown, or cut short: no folder to offer
    }
    return std::wstring(buffer.data(), length);
}

// The path the user chose, or empty when the dialog was cancelled or failed.
std::wstring askExportPath(HWND owner)
{
    std::vector<wchar_t> file(kPathBufferSize, L'\0');
    const std::wstring defaultPath = defaultExportPath(programPath(), AppState.nextDraw);
    // Copies at most 519 characters, so the zero-filled buffer keeps its terminator; an empty
    // default leaves the dialog's name field blank.
    defaultPath.copy(file.data(), kPathBufferSize - 1);

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kPathBufferSize;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    if (!GetSaveFileName(&ofn)) {
        return {};
    }
    return std::wstring(file.data());
}
} // namespace

std::wstring exportFailureText(const std::wstring& path)
{
    return L"无法写入文件：\r\n" + path + L"\r\n请确认文件夹存在并且可以写入，然后重试。";
}

void exportPredictionsText(HWND owner)
{
    if (!hasPredictions()) {
        return;
    }
    const std::wstring path = askExportPath(owner);
    if (path.empty()) {
        return;
    }
    std::string content;
    {
        auto lock = lockPredictionList();
        content = predictionTextFile(AppState.predictions, AppState.nextDraw);
    }
    if (!writeExportFile(path, content)) {
        showMessage(owner, L"导出失败", exportFailureText(path));
    }
}

void openBettingSite(HWND owner)
{
    std::wstring address;
    {
        auto lock = lockPredictionList();
        address = bettingSiteAddress(settings::bettingSiteBaseUrl, AppState.predictions, AppState.nextDraw);
    }
    if (!address.empty()) {
        openInBrowser(owner, address);
    }
}
