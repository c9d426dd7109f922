// How the feed's values are read from their text: leniently, a malformed value being 0.
#pragma once

#include <cstdint>

// A signed decimal at the start of `text`: leading white space is skipped, one '+' or '-' is
// accepted, digits are read up to the first non-digit ("07" 7, " 12 " 12, "14020a" 14020).
// Text that does not begin that way, and null, give 0. Values beyond the range saturate at its
// ends, so a huge number in a hostile feed cannot wrap round into a plausible one.
std::int64_t leadingInteger64(const char* text);

// The same, saturated to the signed 32-bit range.
std::int32_t leadingInteger32(const char* text);
