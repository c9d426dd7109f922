/*
 * Collects the warnings the program raises about its own state. Start-up sets two flags through
 * the note functions; localNotices() reads them together with AppState and the save problem, and
 * builds a new list on each call. A notice therefore drops out by itself once its condition has
 * ended.
 */
#include "frames/LocalNotices.h"

#include "core/AppState.h"
#include "core/DrawFreshness.h"
#include "predict/PredictionRequests.h"

#include <cstdio>

namespace {
bool feedUnreadable = false;
bool recordsLeftOut = false;
} // namespace

void noteFeedUnreadable(bool unreadable)
{
    feedUnreadable = unreadable;
}

void noteFeedRecordsLeftOut(bool leftOut)
{
    recordsLeftOut = leftOut;
}

std::optional<std::wstring> staleDrawsNotice(const std::vector<DrawRecord>& draws,
                                             const std::vector<WinnerRecord>& winners, std::int64_t now)
{
    const std::optional<CDatedDraw> newest = newestDatedDraw(draws, winners);
    if (!newest || !isBehindCalendar(*newest, now))
        return std::nullopt;
    wchar_t text[96];
    // The day is one yyyymmdd number: for 20260820, / 10000 gives 2026, / 100 % 100 gives 8 and %
    // 100 gives 20.
    std::swprintf(text, sizeof text / sizeof text[0], L"开奖数据未更新：最新为 %04d-%02d-%02d 第%d期",
                  static_cast<int>(newest->day / 10000), static_cast<int>(newest->day / 100 % 100),
                  static_cast<int>(newest->day % 100), static_cast<int>(newest->issue));
    return text;
}

std::vector<std::wstring> localNotices()
{
    std::vector<std::wstring> notices;
    if (feedUnreadable)
        notices.emplace_back(feedUnreadableNotice);
    if (recordsLeftOut)
        notices.emplace_back(recordsLeftOutNotice);
    if (auto stale = staleDrawsNotice(AppState.draws, AppState.winnerRecords, AppState.serverTime))
        notices.push_back(std::move(*stale));
    // An empty text means there is no problem; otherwise the reason is appended to the fixed
    // words.
    if (const std::wstring problem = predictionSaveProblem(); !problem.empty())
        notices.push_back(predictionsUnsavedNotice + problem);
    if (AppState.uploadsWait)
        notices.emplace_back(uploadsWaitingNotice);
    return notices;
}
