// The notices shown one after the other on the main window's notice button.
#pragma once

#include "core/Records.h"

#include <vector>

// Moves the `shown` flag to the notice after the last one that had it (back to the first after
// the end, or the first when none had it) and returns that notice's index; -1 for an empty list.
int showNextNotice(std::vector<PosterRecord>& posters);

// Ticks on which the notice changes: 0, 5, 10, ... (the tick count before it is incremented).
inline bool isNoticeTick(int tickCount)
{
    return tickCount % 5 == 0;
}
