// The program's own notices: shown on the main window's notice line like the server's and
// rotating with them, but without a link.
#pragma once

#include <string>
#include <vector>

inline constexpr const wchar_t* feedUnreadableNotice = L"无法连接数据服务器";
inline constexpr const wchar_t* uploadsWaitingNotice = L"预测未能上传，稍后自动重试";

// Start-up says whether the feed could not be read. User-interface thread only.
void noteFeedUnreadable(bool unreadable);

// The notices in force now, in this order: the feed could not be read; uploads wait in the
// outbox (looked up on each call).
std::vector<std::wstring> localNotices();
