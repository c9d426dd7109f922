/*
 * Carries out the user's two commands for taking predictions out of the program. Each reads the
 * shared prediction list under lockPredictionList(), keeps a copy or a finished address, and
 * releases the lock before a dialog, file or browser is involved. The formatting and file writing
 * are left to the plain functions of PredictionOutput; this code adds the dialog, the lock and the
 * messages.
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

// The user's documents folder, else the home folder, else none (the dialog's own choice).
std::wstring exportFolder()
{
    wchar_t folder[MAX_PATH] = {};
    for (const int csidl : {CSIDL_PERSONAL, CSIDL_PROFILE}) {
        if (SUCCEEDED(SHGetFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) {
            return folder;
        }
    }
    return {};
}

// The path the user chose, or empty when the dialog was cancelled or failed.
std::wstring askExportPath(HWND owner)
{
    std::vector<wchar_t> file(kPathBufferSize, L'\0');
    const std::wstring defaultPath = defaultExportPath(exportFolder(), AppState.nextDraw);
    // At most 519 characters are copied into the zero-filled buffer, so the last element stays a
    // terminator. An empty default path leaves the name field blank.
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
    // The call returns zero both for a cancel and for an error, so the two look the same to the
    // caller.
    if (!GetSaveFileName(&ofn)) {
        return {};
    }
    return std::wstring(file.data());
}
} // namespace

std::wstring exportFailureText(const std::wstring& path, int error)
{
    return L"无法写入文件：\r\n" + path + L"\r\n" + writeFailureReason(error) + L"请换一个位置或名称，然后重试。";
}

std::wstring exportDoneText(const std::wstring& path, std::size_t count)
{
    return L"已将 " + std::to_wstring(count) + L" 注预测保存到：\r\n" + path;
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
    // The list is read only now, after the dialog, so predictions that arrived while it was open
    // are included. The copy lets the file be written without holding the lock.
    std::vector<PredictionRecord> chosen;
    {
        auto lock = lockPredictionList();
        chosen = predictionsOfDraw(AppState.predictions, AppState.nextDraw);
    }
    int error = 0;
    if (!writeExportFile(path, predictionTextFile(chosen), &error)) {
        showMessage(owner, L"导出失败", exportFailureText(path, error));
    } else {
        showMessage(owner, L"导出完成", exportDoneText(path, chosen.size()));
    }
}

void openBettingSite(HWND owner)
{
    // The address is built under the lock but opened after it, because openInBrowser() may show a
    // modal message.
    std::wstring address;
    {
        auto lock = lockPredictionList();
        address = bettingSiteAddress(settings::bettingSiteBaseUrl, AppState.predictions, AppState.nextDraw);
    }
    if (!address.empty()) {
        openInBrowser(owner, address);
    }
}
