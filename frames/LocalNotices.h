// The program's own notices: shown on the main window's notice line like the server's and
// rotating with them, but without a link.
#pragma once

#include "core/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const wchar_t* feedUnreadableNotice = L"无法连接数据服务器";
inline constexpr const wchar_t* uploadsWaitingNotice = L"预测未能上传，稍后自动重试";
// Followed by the reason the outbox could not be written.
inline constexpr const wchar_t* predictionsUnsavedNotice = L"预测无法保存到本机：";
inline constexpr const wchar_t* recordsLeftOutNotice = L"数据服务器发来的部分数据有误，未予显示";
inline constexpr const wchar_t* tooFewDrawsText = L"开奖数据不足，无法预测";

// Start-up says whether the feed could not be read, and whether records of it were left out as
// not believable. User-interface thread only.
void noteFeedUnreadable(bool unreadable);
void noteFeedRecordsLeftOut(bool leftOut);

// "开奖数据未更新：最新为 2026-08-20 第26096期" when the draws' newest result is older than the
// calendar says it should be at `now` (core/DrawFreshness.h); nothing while they are current or
// their newest draw has no day.
std::optional<std::wstring> staleDrawsNotice(const std::vector<DrawRecord>& draws,
                                             const std::vector<WinnerRecord>& winners, std::int64_t now);

// The notices in force now, in this order: the feed could not be read; records of it were left
// out; its draws are behind the calendar (at AppState's clock, so a program left running says so
// too); a prediction could not be kept on this machine; uploads wait in the outbox (as the last
// read of it found, AppState.uploadsWait).
std::vector<std::wstring> localNotices();
