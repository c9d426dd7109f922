/*
 * Turns prediction records into the export text and the betting address, and writes the export
 * file. The text path runs from predictionsOfDraw() through predictionTextLine() to
 * writeExportFile(); the address path walks the list itself, from its end. No state is kept
 * between calls and no lock is taken, so a caller passing the shared list must hold its lock.
 */
#include "frames/PredictionOutput.h"

#include "core/WideText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {
using namespace record;

constexpr const wchar_t* kConfirmPath = L"/shuangseqiu/confirm.html?n=ssq&tid=875&multi=1";
constexpr const wchar_t* kPlayCode = L"001-00-01";

} // namespace

std::vector<PredictionRecord> predictionsOfDraw(const std::vector<PredictionRecord>& predictions,
                                                std::int32_t draw)
{
    std::vector<PredictionRecord> selected;
    for (const PredictionRecord& p : predictions) {
        if (p[predictionDraw] == draw) {
            selected.push_back(p);
        }
    }
    return selected;
}

std::string predictionTextLine(const PredictionRecord& p)
{
    char line[128];
    const int r = predictionFirstRed;
    std::snprintf(line, sizeof line, "%02d %02d %02d %02d %02d %02d+%02d\r\n", p[r], p[r + 1], p[r + 2],
                  p[r + 3], p[r + 4], p[r + 5], p[predictionBlue]);
    return line;
}

std::string predictionTextFile(const std::vector<PredictionRecord>& predictions)
{
    std::string text;
    for (const PredictionRecord& p : predictions) {
        text += predictionTextLine(p);
    }
    return text;
}

std::string predictionTextFile(const std::vector<PredictionRecord>& predictions, std::int32_t draw)
{
    return predictionTextFile(predictionsOfDraw(predictions, draw));
}

std::wstring bettingSiteEntry(const PredictionRecord& p)
{
    wchar_t entry[160];
    const int r = predictionFirstRed;
    // In the format, %% prints one percent sign, so %%2C comes out as %2C (a comma) and %%23 as
    // %23 (a number sign).
    std::swprintf(entry, sizeof entry / sizeof entry[0],
                  L"%02d%%2C%02d%%2C%02d%%2C%02d%%2C%02d%%2C%02d%%23%02d", p[r], p[r + 1], p[r + 2], p[r + 3],
                  p[r + 4], p[r + 5], p[predictionBlue]);
    return entry;
}

std::wstring bettingSiteAddress(const std::wstring& baseUrl, const std::vector<PredictionRecord>& predictions,
                                std::int32_t draw)
{
    std::wstring codes = L"&playcode=";
    std::wstring entries = L"&datalist=";
    std::size_t taken = 0;
    // The walk starts at the end of the list, where the newest entries are. Only matching entries
    // raise `taken`, so other draws do not use up the limit: with 30 predictions of the draw, the
    // 25 newest are sent and the 5 oldest left out.
    for (auto it = predictions.rbegin(); it != predictions.rend() && taken < bettingSiteMaxEntries; ++it) {
        if ((*it)[predictionDraw] != draw) {
            continue;
        }
        // Both lists get their separator and entry in the same pass, so the n-th play code belongs
        // to the n-th number set.
        if (taken > 0) {
            codes += L'|';
            entries += L'|';
        }
        codes += kPlayCode;
        entries += bettingSiteEntry(*it);
        ++taken;
    }
    if (taken == 0) {
        return {};
    }
    return baseUrl + kConfirmPath + codes + entries;
}

std::wstring defaultExportPath(const std::wstring& folder, std::int32_t nextDraw)
{
    const std::wstring name = std::to_wstring(nextDraw) + L".txt";
    const std::wstring path = folder.empty() ? name : folder + L"/" + name;
    // For draw 26097 the name and slash take 10 characters, so a folder of 249 characters just
    // fits the limit of 259.
    return path.size() > exportPathMaxLength ? std::wstring() : path;
}

bool writeExportFile(const std::wstring& path, const std::string& content, int* error)
{
    int ignored = 0;
    int& failure = error ? *error : ignored;
    failure = 0;
    // errno is cleared before the calls because a success need not reset it; an old value would
    // otherwise be reported as the reason.
    errno = 0;
    // Binary mode: the CR LF line ends are in `content` already.
    std::FILE* file = std::fopen(utf8FromWide(path).c_str(), "wb");
    if (!file) {
        failure = errno != 0 ? errno : EIO;
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (!written)
        failure = errno != 0 ? errno : EIO;
    errno = 0;
    // fclose() runs even after a short write, to release the file. It also flushes buffered data,
    // so a full disk may show up only here. Its error is recorded only if the write succeeded,
    // which keeps the first cause.
    const bool closed = std::fclose(file) == 0;
    if (written && !closed)
        failure = errno != 0 ? errno : EIO;
    return written && closed;
}

std::wstring writeFailureReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return L"没有写入这个位置的权限。";
    case ENOENT:
    case ENOTDIR:
        return L"文件夹不存在。";
    case EISDIR:
        return L"这个名称是一个文件夹。";
    case ENOSPC:
    case EDQUOT:
        return L"磁盘空间不足。";
    case EROFS:
        return L"这个位置只能读取，不能写入。";
    case ENAMETOOLONG:
        return L"文件名太长。";
    default: {
        // The C library's own words, in the C locale the program runs in: plain ASCII.
        const std::string text = std::strerror(error);
        return L"系统报告：" + std::wstring(text.begin(), text.end());
    }
    }
}
