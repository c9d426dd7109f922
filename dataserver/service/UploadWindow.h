// Which draws an upload may be for, judged from the store rather than the calendar: a program
// whose feed is behind still sends the draw after the newest one it was given.
#pragma once

#include "dataserver/store/DrawStore.h"

#include <cstdint>
#include <vector>

inline constexpr int uploadDrawWindow = 3;

// True for one of the `window` newest stored draws (`newest` lists them newest first), or one
// of the `window` draws after the newest (in December also the first `window` of the next
// year). With no draws stored, any positive issue number is taken. With the clock (`now`, 0:
// not known) also a draw up to `window` after the one the calendar counts on to from the newest
// draw's day: a program whose feed is behind counts the draw times since its newest draw too.
bool isDrawNearNewest(std::int32_t draw, const std::vector<CStoredDraw>& newest,
                      int window = uploadDrawWindow, std::int64_t now = 0);
