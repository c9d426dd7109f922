/*
 * Reads integers through leadingDecimal, with null giving 0, and narrows them to 32 bits by
 * clamping, so 3000000000 becomes 2147483647 instead of wrapping.
 */
#include "server/FeedValues.h"

#include "core/AsciiText.h"

#include <algorithm>
#include <limits>

std::int64_t leadingInteger64(const char* text)
{
    return text ? leadingDecimal(text) : 0;
}

std::int32_t leadingInteger32(const char* text)
{
    const std::int64_t value = leadingInteger64(text);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
