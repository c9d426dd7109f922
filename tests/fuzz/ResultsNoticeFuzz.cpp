// libFuzzer target for the data server's reader of a results source's answer: any bytes, no
// crash, and every draw it takes is one the store may hold.
#include "core/LotteryRules.h"
#include "dataserver/sync/ResultsNotice.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const CHistoryFile file = readResultsNotice(body, 1800000000); // 2027-01-15
    if (!file.error.empty() && (!file.rows.empty() || file.pool))
        std::abort(); // a body refused whole gives nothing
    for (const CHistoryRow& row : file.rows) {
        const DrawRecord& n = row.draw.numbers;
        const WinnerRecord& w = row.draw.winner;
        if (numbersProblem({n[1], n[2], n[3], n[4], n[5], n[6]}, n[7]) ||
            !isRealDay(w[record::winnerOpenDay]) || !isDrawWeekday(weekdayOfDay(w[record::winnerOpenDay])) ||
            w[record::winnerCount] < 0 || w[record::winnerBonus] < 0 ||
            w[record::drawIssue] != n[record::drawIssue])
            std::abort();
    }
    if (file.pool && file.pool->yuan < 0)
        std::abort();
    return 0;
}
