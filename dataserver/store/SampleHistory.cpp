/*
 * Generates draws by stepping through the calendar's draw times and seeding a small generator with
 * each draw's day. A draw therefore depends on its day alone, not on the range asked for.
 * sampleHistory only chooses where the range begins and leaves the work to sampleDrawsBetween.
 */
#include "dataserver/store/SampleHistory.h"

#include "core/DrawCalendar.h"
#include "core/IssueNumbers.h"
#include "core/LotteryRules.h"

#include <algorithm>
#include <numeric>

namespace {

// A fixed mixing function: reproducible numbers from a key, no global state.
std::uint64_t splitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

CStoredDraw sampleDraw(std::int32_t day)
{
    const std::int32_t issue = shortIssue(day / 10000, drawDaysOfYearUpTo(day)); // day is a draw day
    // The order of the splitMix calls below is part of the result: one more call in between
    // changes all later values, and extended histories would no longer match stored ones.
    std::uint64_t state = static_cast<std::uint64_t>(day) * 1000003u;
    std::array<std::int32_t, lottery::redMax> pool{};
    std::iota(pool.begin(), pool.end(), 1);
    for (int i = 0; i < lottery::redsPerDraw; ++i) // a partial shuffle picks six distinct reds
        std::swap(pool[i], pool[i + splitMix(state) % (lottery::redMax - i)]);
    std::sort(pool.begin(), pool.begin() + lottery::redsPerDraw);
    const auto blue = static_cast<std::int32_t>(1 + splitMix(state) % lottery::blueMax);
    // Most draws have a few jackpot winners, about a third none.
    const std::uint64_t roll = splitMix(state) % 100;
    // A roll of 20 gives no winner, 50 gives 1 + 2 = 3, and 90 gives 7 + 6 = 13.
    const std::int32_t winners = roll < 35   ? 0
                                 : roll < 85 ? static_cast<std::int32_t>(1 + roll % 6)
                                             : static_cast<std::int32_t>(7 + roll % 12);
    const std::int32_t bonus =
        winners == 0 ? 0 : static_cast<std::int32_t>(5000000 + splitMix(state) % 5000001);
    CStoredDraw draw;
    draw.numbers = {issue, pool[0], pool[1], pool[2], pool[3], pool[4], pool[5], blue};
    draw.winner = {issue, winners, bonus, day};
    draw.source = DrawSource::sample;
    return draw;
}

} // namespace

std::vector<CStoredDraw> sampleDrawsBetween(std::int64_t after, std::int64_t now)
{
    std::vector<CStoredDraw> draws;
    if (!isRealDay(beijingDayOf(after)) || !isRealDay(beijingDayOf(now)))
        return draws; // the calendar holds real days only
    for (std::int64_t time = firstDrawTimeAfter(after); time <= now; time = firstDrawTimeAfter(time))
        draws.push_back(sampleDraw(beijingDayOf(time)));
    return draws;
}

std::vector<CStoredDraw> sampleHistory(std::int64_t now)
{
    const std::int32_t today = beijingDayOf(now);
    // For 20240315 this is (2024 - 2) * 10000 + 101 = 20220101.
    const std::int32_t start = (today / 10000 - 2) * 10000 + 101;
    if (!isRealDay(today) || !isRealDay(start))
        return {};
    // The lower bound is exclusive, so one is subtracted to keep a draw held on the first day
    // itself.
    return sampleDrawsBetween(beijingDrawTime(start) - 1, now);
}

std::int64_t samplePool(std::int32_t issue)
{
    std::uint64_t state = static_cast<std::uint64_t>(issue) * 7919u;
    // Ranges from 800000000 to 1999999999.
    return 800000000 + static_cast<std::int64_t>(splitMix(state) % 1200000000);
}

CNotice sampleNotice(const std::string& url)
{
    CNotice notice;
    notice.build = 140224;
    notice.msg = "示例数据：尚未导入真实开奖结果";
    notice.url = url;
    return notice;
}
