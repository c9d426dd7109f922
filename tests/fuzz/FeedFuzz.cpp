// Feeds arbitrary bytes, decoded as a UTF-8 body is, to the feed reader.
#include "core/AppState.h"
#include "server/FeedReader.h"
#include "server/TextDecoding.h"
#include "tests/support/FreshAppState.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resetAppState();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readDataFeed(decodeBodyToUtf8(bytes, "UTF-8"));
    // The invariants the panels rely on hold whatever the feed said.
    const auto n = static_cast<std::int32_t>(AppState.predictions.size());
    if (AppState.historyFirst < 0 || AppState.historyFirst > AppState.historyEnd || AppState.historyEnd > n ||
        AppState.historyEnd - AppState.historyFirst > 10)
        __builtin_trap();
    for (const PosterRecord& poster : AppState.posters) {
        if (poster.build <= AppState.build || poster.shown != 0)
            __builtin_trap();
    }
    return 0;
}
