#include "frames/LocalNotices.h"

#include "predict/PredictionRequests.h"

namespace {
bool feedUnreadable = false;
}

void noteFeedUnreadable(bool unreadable)
{
    feedUnreadable = unreadable;
}

std::vector<std::wstring> localNotices()
{
    std::vector<std::wstring> notices;
    if (feedUnreadable)
        notices.emplace_back(feedUnreadableNotice);
    if (uploadsWait())
        notices.emplace_back(uploadsWaitingNotice);
    return notices;
}
