// The mouse wheel over the prediction history: moving the window [first, end) over the list.
#pragma once

#include <cstdint>

// Whole notches in a wheel distance (120 per notch), truncated toward zero; a fine-grained
// wheel's smaller distances give 0.
std::int16_t wheelNotches(std::int16_t wheelDistance);

// Moves [first, end) by `notches` over a list of `count` predictions, keeping its length:
//
//   notches | move
//   --------+-------------------------------------------------------------
//   < 0     | toward the start by -notches, stopping at 0 (end keeps the length)
//   >= 0    | toward the end by notches, stopping when end reaches count
//
// The window never starts before 0 nor ends after count.
void scrollHistoryWindow(std::int32_t& first, std::int32_t& end, std::int32_t count, std::int16_t notches);
