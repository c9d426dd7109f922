#include "frames/LocalNotices.h"

#include "server/PredictionOutbox.h"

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
    if (outboxHoldsUploads())
        notices.emplace_back(uploadsWaitingNotice);
    return notices;
}
