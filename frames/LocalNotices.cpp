/*
 * Builds the list afresh on each call from one remembered flag, set by noteFeedUnreadable, and a
 * live query of the outbox.
 */
#include "frames/LocalNotices.h"

#include "server/PredictionOutbox.h"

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
    if (outboxHoldsUploads())
        notices.emplace_back(uploadsWaitingNotice);
    return notices;
}
