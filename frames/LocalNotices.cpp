#include "frames/LocalNotices.h"

#include "predict/PredictionRequests.h"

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

std::vector<std::wstring> localNotices()
{
    std::vector<std::wstring> notices;
    if (feedUnreadable)
        notices.emplace_back(feedUnreadableNotice);
    if (recordsLeftOut)
        notices.emplace_back(recordsLeftOutNotice);
    if (uploadsWait())
        notices.emplace_back(uploadsWaitingNotice);
    return notices;
}
