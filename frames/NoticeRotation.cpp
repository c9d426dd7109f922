#include "frames/NoticeRotation.h"

#include <algorithm>

std::optional<CNoticeLine> showNextNoticeLine(int& localShown, const std::vector<std::wstring>& local,
                                              std::vector<PosterRecord>& posters)
{
    const int localCount = static_cast<int>(local.size());
    const int total = localCount + static_cast<int>(posters.size());
    if (total == 0) {
        localShown = -1;
        return std::nullopt;
    }
    // An own notice shown now that has gone since (the outbox emptied) was the last own one
    // shown: the first server notice comes next, not the second.
    int position = std::min(localShown, localCount - 1);
    for (std::size_t i = 0; i < posters.size(); ++i) {
        if (posters[i].shown) {
            position = localCount + static_cast<int>(i);
        }
        posters[i].shown = 0;
    }
    const int next = position + 1 < total ? position + 1 : 0;
    if (next < localCount) {
        localShown = next;
        return CNoticeLine{local[static_cast<std::size_t>(next)], L""};
    }
    localShown = -1;
    PosterRecord& poster = posters[static_cast<std::size_t>(next - localCount)];
    poster.shown = 1;
    return CNoticeLine{poster.msg, poster.url};
}
