/*
 * Turns the draw records, the prize pool and the server clock into the strings of the draw panel.
 * UpdateCountdown is the one function here that writes to AppState: it asks drawsBehindCalendar
 * whether to name the draw by its day, then stores the text countdownTextAt makes. The remaining
 * functions only build and return text, which the canvas draws.
 */
#include "canvas/DrawHistoryText.h"

#include "canvas/TextFormat.h"
#include "core/AppState.h"
#include "core/DrawCalendar.h"
#include "core/LotteryRules.h"

using canvasText::decimal;
using canvasText::twoDigits;

namespace {

// The countdown names the draw by its day when its issue is a guess.
std::wstring countdownText(const std::wstring& head, int days, int hours, int minutes, int seconds)
{
    return head + decimal(days) + L"天" + decimal(hours) + L"小时" + decimal(minutes) + L"分钟" + decimal(seconds) +
           L"秒";
}

} // namespace

// Also consulted by the prediction table, so both panels switch to naming days by the same test.
std::optional<CDatedDraw> drawsBehindCalendar()
{
    const std::optional<CDatedDraw> newest = newestDatedDraw(AppState.draws, AppState.winnerRecords);
    if (newest && isBehindCalendar(*newest, AppState.serverTime))
        return newest;
    return std::nullopt;
}

std::optional<std::wstring> countdownTextAt(std::int64_t serverTime, bool namingTheDay)
{
    // Beijing time whatever the machine's zone; from the moment a draw time has passed, the
    // countdown runs to the following draw.
    const std::optional<std::int64_t> target = drawTimeAtOrAfter(serverTime);
    if (!target)
        return std::nullopt;
    std::wstring head = L"距离开奖时间：";
    if (namingTheDay) {
        // The day is a decimal number ending in month and day: one ending in 1220 gives month 12
        // and day 20.
        const std::int32_t day = beijingDayOf(*target);
        head = L"距离" + decimal(day / 100 % 100) + L"月" + decimal(day % 100) + L"日开奖：";
    }
    const double diff = static_cast<double>(*target - serverTime);
    if (!(diff > 0))
        return countdownText(head, 0, 0, 0, 0);

    // Peels off the largest unit first: 93784 seconds are 1 day, leaving 7384; 2 hours, leaving
    // 184; then 3 minutes and 4 seconds.
    const int days = static_cast<int>(diff / 86400.0);
    double rest = diff - days * 86400.0;
    const int hours = static_cast<int>(rest / 3600.0);
    rest -= hours * 3600.0;
    const int minutes = static_cast<int>(rest / 60.0);
    const int seconds = static_cast<int>(rest - minutes * 60.0);
    return countdownText(head, days, hours, minutes, seconds);
}

void UpdateCountdown()
{
    if (auto text = countdownTextAt(AppState.serverTime, drawsBehindCalendar().has_value()))
        AppState.countdownText = std::move(*text);
}

std::wstring FormatPrizePool(std::int64_t pool)
{
    if (pool < 0)
        return L"奖池: " + std::wstring(unknownText);
    // For a pool of 1234567890, yi is 12 and wan is 123456 % 10000 = 3456. A wan of 0 is left out
    // from 100000000 on, but below that it is shown, so 5000 yuan reads as 0.
    const std::int64_t wan = pool / 10000 % 10000;
    const std::int64_t yi = pool / 100000000;
    if (pool < 100000000)
        return L"奖池: " + decimal(wan) + L"万元";
    if (wan != 0)
        return L"奖池: " + decimal(yi) + L"亿" + decimal(wan) + L"万元";
    return L"奖池: " + decimal(yi) + L"亿元";
}

const std::array<std::wstring, 6>& drawHistoryCaptions()
{
    // The order has to match canvasLayout::drawColumns, since captions and columns are paired by
    // index.
    static const std::array<std::wstring, 6> captions{L"近期开奖", L"期号",     L"红球",
                                                      L"蓝球",     L"大奖个数", L"奖金(万元)"};
    return captions;
}

std::array<std::wstring, 6> drawLineTexts(const DrawRecord* draw, const WinnerRecord* winner)
{
    std::array<std::wstring, 6> cells;
    if (winner) {
        const std::int32_t day = (*winner)[record::winnerOpenDay];
        cells[0] = canvasText::dayText(day);
        // No count or amount is negative: a negative one is the feed's unknown (record::unknownValue).
        const std::int32_t count = (*winner)[record::winnerCount], bonus = (*winner)[record::winnerBonus];
        cells[4] = count < 0 ? unknownText : decimal(count);
        // Whole units of 10 000 yuan, rounded down: 7654321 becomes 765.
        cells[5] = bonus < 0 ? unknownText : decimal(bonus / 10000);
    }
    if (draw) {
        cells[1] = decimal((*draw)[record::drawIssue]);
        for (int p = record::drawFirstRed; p < record::drawFirstRed + lottery::redsPerDraw; ++p)
            cells[2] += (p == record::drawFirstRed ? L"" : L" ") + twoDigits((*draw)[p]);
        cells[3] = twoDigits((*draw)[record::drawBlue]);
    }
    return cells;
}
