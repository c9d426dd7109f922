// The mouse wheel over the prediction history: moving the window [first, end) over the list.
#pragma once

#include <cstdint>

// Whole notches (120 per notch) in a wheel distance added to the distance left over from earlier
// ones (`rest`, kept by the caller); what is not a whole notch stays in `rest`, so the small
// steps of a touchpad or a fine wheel add up in either direction:
//
//   rest | distance | notches | rest after
//   -----+----------+---------+-----------
//      0 |      120 |       1 |   0
//      0 |       40 |       0 |  40
//     80 |       40 |       1 |   0
//     40 |      -60 |       0 | -20
//      0 |     -250 |      -2 | -10
std::int16_t wheelNotches(std::int32_t& rest, std::int16_t wheelDistance);

// Moves [first, end) by `notches` over a list of `count` predictions, keeping its length:
//
//   notches | move
//   --------+-------------------------------------------------------------
//   < 0     | toward the start by -notches, stopping at 0 (end keeps the length)
//   >= 0    | toward the end by notches, stopping when end reaches count
//
// The window never starts before 0 nor ends after count.
void scrollHistoryWindow(std::int32_t& first, std::int32_t& end, std::int32_t count, std::int16_t notches);
