#include "frames/HistoryScroll.h"

std::int16_t wheelNotches(std::int16_t wheelDistance)
{
    return static_cast<std::int16_t>(wheelDistance / 120);
}

void scrollHistoryWindow(std::int32_t& first, std::int32_t& end, std::int32_t count, std::int16_t notches)
{
    if (notches < 0) {
        const std::int32_t k = -notches;
        if (k > first) {
            end -= first;
            first = 0;
        } else {
            first -= k;
            end -= k;
        }
        return;
    }
    std::int32_t steps = notches;
    if (end + steps >= count) {
        steps = count - end;
    }
    first += steps;
    end += steps;
}
