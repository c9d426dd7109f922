/*
 * Judges how current the stored draws are from a status and a given time, and formats days and
 * times as text.
 */
#include "dataserver/store/Freshness.h"

#include "core/DrawCalendar.h"

#include <cstdio>

CFreshness freshnessOf(const CStoreStatus& status, std::int64_t now)
{
    CFreshness freshness;
    freshness.real = status.draws > 0 && !status.sample;
    // Looking back from `now` less the grace time skips a draw whose result may still be on its
    // way.
    const std::int64_t drawTime = lastDrawTimeAtOrBefore(now - overdueAfterSeconds);
    freshness.dueDay = dueDrawDay(now);
    freshness.dueSince = drawTime + overdueAfterSeconds;
    freshness.overdue = !freshness.real || status.newestDay < freshness.dueDay;
    return freshness;
}

std::string beijingTimeText(std::int64_t time)
{
    if (time == 0)
        return "never";
    const std::int32_t day = beijingDayOf(time);
    const std::int64_t second = beijingSecondOfDay(time);
    char text[48];
    // Second 77700 of the day gives 21:35:00.
    std::snprintf(text, sizeof text, "%s %02d:%02d:%02d +0800", dayText(day).c_str(),
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60));
    return text;
}

std::string dayText(std::int32_t day)
{
    char text[16];
    // The day is packed in decimal: 20260820 splits into 2026, 8 and 20.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}
