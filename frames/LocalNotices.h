// The program's own notices: shown on the main window's notice line like the server's and
// rotating with them, but without a link.
#pragma once

#include <string>
#include <vector>

inline constexpr const wchar_t* feedUnreadableNotice = L"无法连接数据服务器";
inline constexpr const wchar_t* uploadsWaitingNotice = L"预测未能上传，稍后自动重试";
inline constexpr const wchar_t* recordsLeftOutNotice = L"数据服务器发来的部分数据有误，未予显示";

// Start-up says whether the feed could not be read, and whether records of it were left out as
// not believable. User-interface thread only.
void noteFeedUnreadable(bool unreadable);
void noteFeedRecordsLeftOut(bool leftOut);

// The notices in force now, in this order: the feed could not be read; records of it were left
// out; uploads wait in the outbox (looked up on each call).
std::vector<std::wstring> localNotices();
