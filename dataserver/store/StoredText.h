// Text on its way into a store or a feed: the stores keep only valid UTF-8, and the feed shows
// what is broken as U+FFFD.
#pragma once

#include <string>
#include <string_view>

// Valid UTF-8 stays as it is; every broken sequence becomes U+FFFD.
std::string repairUtf8(std::string_view text);
