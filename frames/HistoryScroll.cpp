/*
 * Turns raw wheel distances into whole notches and shifts a half-open window by them, both on
 * integers that the caller owns.
 */
#include "frames/HistoryScroll.h"

std::int16_t wheelNotches(std::int32_t& rest, std::int16_t wheelDistance)
{
    const std::int32_t total = rest + wheelDistance;
    rest = total % 120;
    return static_cast<std::int16_t>(total / 120);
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
    // With end 8, count 10 and 5 notches, steps drops to 2.
    if (end + steps >= count) {
        steps = count - end;
    }
    first += steps;
    end += steps;
}
