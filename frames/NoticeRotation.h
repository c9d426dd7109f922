// The notices shown one after the other on the main window's notice button.
#pragma once

#include "core/Records.h"

#include <optional>
#include <string>
#include <vector>

// Ticks on which the notice changes: 0, 5, 10, ... (the tick count before it is incremented).
inline bool isNoticeTick(int tickCount)
{
    return tickCount % 5 == 0;
}

// One line of the notice button; the program's own notices have no link.
struct CNoticeLine {
    std::wstring text;
    std::wstring link;
};

// The line after the one shown now, over the program's own notices (`local`) followed by the
// server's (`posters`), back to the first after the last. `localShown` is the index of the own
// notice shown now (-1: none; kept by the caller); a server notice shown now is the one whose
// `shown` flag is set (the last, when several are). Moves `localShown` and the flags (only the
// server notice shown keeps one). Nothing when both lists are empty.
std::optional<CNoticeLine> showNextNoticeLine(int& localShown, const std::vector<std::wstring>& local,
                                              std::vector<PosterRecord>& posters);
