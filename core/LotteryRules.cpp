#include "core/LotteryRules.h"

#include <cstdint>

namespace {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

bool isRealDay(std::int32_t day)
{
    const int year = day / 10000;
    const int month = day / 100 % 100;
    const int dom = day % 100;
    // The month must be checked before daysInMonth is called, since it indexes the table there.
    if (year < lottery::firstRealYear || year > lottery::lastRealYear || month < 1 || month > 12)
        return false;
    return dom >= 1 && dom <= daysInMonth(year, month);
}

// Days from civil and back: the proleptic Gregorian calendar counted in 400-year eras.
std::int64_t dayIndex(std::int32_t day)
{
    std::int64_t y = day / 10000;
    const unsigned m = day / 100 % 100;
    const unsigned d = day % 100;
    // The year is counted from March, so that the leap day comes last: 20140223 belongs to 2013.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Here -3 becomes unsigned and wraps, but the sum comes out right: March gives 0 and January
    // 10.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 19700101 gives era 4 and doe 135080; 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int32_t dayFromIndex(std::int64_t index)
{
    index += 719468;
    const std::int64_t era = (index >= 0 ? index : index - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(index - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year stays in
    // its year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February, which the next line
    // moves to the following year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    return static_cast<std::int32_t>(y * 10000 + m * 100 + d);
}

int weekdayOfDay(std::int32_t day)
{
    return weekdayOfDayIndex(dayIndex(day));
}

int weekdayOfDayIndex(std::int64_t index)
{
    // The remainder of a negative index is negative, hence the added 7: index -1 gives 3, a
    // Wednesday.
    return static_cast<int>(((index % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
}

bool isDrawWeekday(int weekday)
{
    return weekday == 0 || weekday == 2 || weekday == 4;
}

const char* numbersProblem(const RedNumbers& reds, std::int32_t blue)
{
    static_assert(lottery::redMax == 33 && lottery::blueMax == 16, "the reasons name the ranges");
    for (std::int32_t red : reds)
        if (red < 1 || red > lottery::redMax)
            return "red number outside 1..33";
    std::uint64_t seen = 0; // bit n for red n; every red is in range here
    for (std::int32_t red : reds) {
        const std::uint64_t bit = std::uint64_t{1} << red;
        if (seen & bit)
            return "red numbers repeat";
        seen |= bit;
    }
    if (blue < 1 || blue > lottery::blueMax)
        return "blue number outside 1..16";
    return nullptr;
}

std::int32_t localDayOf(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // 0 stands for failure; no real day has that value.
    if (!localtime_r(&t, &local))
        return 0;
    return dayOfCalendarTime(local);
}

std::int32_t dayOfCalendarTime(const std::tm& time)
{
    return (time.tm_year + 1900) * 10000 + (time.tm_mon + 1) * 100 + time.tm_mday;
}
