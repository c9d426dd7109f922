#include "frames/NoticeRotation.h"

int showNextNotice(std::vector<PosterRecord>& posters)
{
    if (posters.empty()) {
        return -1;
    }
    int last = -1;
    for (std::size_t i = 0; i < posters.size(); ++i) {
        if (posters[i].shown) {
            posters[i].shown = 0;
            last = static_cast<int>(i);
        }
    }
    int next = last + 1;
    if (next >= static_cast<int>(posters.size())) {
        next = 0;
    }
    posters[static_cast<std::size_t>(next)].shown = 1;
    return next;
}
