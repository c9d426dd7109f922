/*
 * Asks where to save a file and hands the answer back through an OPENFILENAME. GetSaveFileName
 * turns the structure into a request, which goes to the installed answerer or, without one, to a
 * Qt file dialog. The returned path then gets a default extension and is checked for length and,
 * on request, for an existing folder. Only a path that passes is written back, with its offsets
 * and the chosen filter.
 */
#include "platform/win/SaveDialog.h"

#include "platform/win/Application.h"
#include "platform/win/internal/CWindowHandle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <filesystem>

namespace {

SaveDialogAnswerer& answerer()
{
    static auto* current = new SaveDialogAnswerer();
    return *current;
}

// "description\0pattern\0...\0" into pairs; a description without its pattern is dropped.
std::vector<std::pair<std::wstring, std::wstring>> filtersOf(LPCWSTR filter)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    if (filter == nullptr)
        return pairs;
    // Each string is skipped with its terminator, and an empty description ends the list:
    // "Text\0*.txt\0\0" gives one pair.
    while (*filter != 0) {
        std::wstring description = filter;
        filter += description.size() + 1;
        if (*filter == 0)
            break;
        std::wstring pattern = filter;
        filter += pattern.size() + 1;
        pairs.emplace_back(std::move(description), std::move(pattern));
    }
    return pairs;
}

// Qt reads the patterns from the parentheses of a filter's text.
QString qtFilter(const std::pair<std::wstring, std::wstring>& filter)
{
    const QString description = QString::fromStdWString(filter.first);
    QString patterns = QString::fromStdWString(filter.second);
    // Qt separates patterns with spaces: "Images" with "*.bmp;*.png" becomes "Images (*.bmp
    // *.png)".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return description + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

std::optional<CSaveDialogAnswer> askPerson(const CSaveDialogRequest& request)
{
    ensureApplication();
    QFileDialog dialog(win::hostWidget(request.owner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.title.empty())
        dialog.setWindowTitle(QString::fromStdWString(request.title));
    QStringList filters;
    for (const auto& filter : request.filters)
        filters << qtFilter(filter);
    dialog.setNameFilters(filters);
    // The order of filters matches the request, so the index carries over; one out of range leaves
    // the dialog's own choice.
    if (request.selectedFilter >= 0 && request.selectedFilter < filters.size())
        dialog.selectNameFilter(filters[request.selectedFilter]);
    dialog.setDefaultSuffix(QString::fromStdWString(request.defaultExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.defaultName.empty())
        dialog.selectFile(QString::fromStdWString(request.defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    CSaveDialogAnswer answer;
    answer.path = dialog.selectedFiles().front().toStdWString();
    // Gives -1 when the dialog's filter is not in the list, and GetSaveFileName then leaves
    // nFilterIndex alone.
    answer.selectedFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return answer;
}

// Adds ".ext" when the file name (not its folder) has no extension.
std::wstring withDefaultExtension(std::wstring path, LPCWSTR extension)
{
    if (extension == nullptr || *extension == 0)
        return path;
    const std::size_t slash = path.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // With extension "txt", "/a.b/note" and "/a.b/note." both become "/a.b/note.txt", while
    // "note.tar" stays as it is.
    if (name.find(L'.') == std::wstring::npos || name.back() == L'.') {
        if (name.empty() || name.back() != L'.')
            path += L'.';
        path += extension;
    }
    return path;
}

} // namespace

// Returns the previous answerer so that the caller can put it back; an empty one brings back the
// dialog.
SaveDialogAnswerer setSaveDialogAnswerer(SaveDialogAnswerer next)
{
    SaveDialogAnswerer previous = std::move(answerer());
    answerer() = std::move(next);
    return previous;
}

BOOL GetSaveFileName(OPENFILENAME* ofn)
{
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0)
        return FALSE;
    CSaveDialogRequest request;
    request.owner = ofn->hwndOwner;
    request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : L"";
    request.filters = filtersOf(ofn->lpstrFilter);
    // nFilterIndex counts from 1 and the request from 0, so 2 becomes 1; 0 selects the first
    // filter.
    request.selectedFilter = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    // The length is bounded by nMaxFile in case the buffer has no terminator.
    request.defaultName.assign(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (request.defaultName.find(L'/') == std::wstring::npos && ofn->lpstrInitialDir != nullptr &&
        *ofn->lpstrInitialDir != 0 && !request.defaultName.empty())
        request.defaultName = std::wstring(ofn->lpstrInitialDir) + L"/" + request.defaultName;
    request.defaultExtension = ofn->lpstrDefExt != nullptr ? ofn->lpstrDefExt : L"";
    request.overwritePrompt = (ofn->Flags & OFN_OVERWRITEPROMPT) != 0;

    // Calls a copy of the answerer, so one that installs another while it runs does not destroy
    // itself.
    std::optional<CSaveDialogAnswer> answer =
        answerer() ? SaveDialogAnswerer(answerer())(request) : askPerson(request);
    if (!answer || answer->path.empty())
        return FALSE;
    const std::wstring path = withDefaultExtension(answer->path, ofn->lpstrDefExt);
    if (path.size() + 1 > ofn->nMaxFile)
        return FALSE; // a cut path would name another file
    if ((ofn->Flags & OFN_PATHMUSTEXIST) != 0) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // The error_code overload does not throw; a folder that cannot be examined counts as
        // missing.
        if (!folder.empty() && !std::filesystem::is_directory(folder, error))
            return FALSE;
    }
    // The structure is first written here, so every refusal above leaves the caller's buffer
    // unchanged.
    path.copy(ofn->lpstrFile, path.size());
    ofn->lpstrFile[path.size()] = 0;
    const std::size_t slash = path.find_last_of(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of(L'.');
    ofn->nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameStart, 0xFFFF));
    // For "/tmp/a.txt" the name starts at 5 and the extension at 7. A dot in a folder or at the
    // start of the name, as in ".profile", gives 0.
    ofn->nFileExtension = static_cast<WORD>(
        dot != std::wstring::npos && dot > nameStart ? std::min<std::size_t>(dot + 1, 0xFFFF) : 0);
    if (answer->selectedFilter >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(answer->selectedFilter) + 1;
    return TRUE;
}
