// Sets the process's time zone for the life of a test and restores the previous one after.
#pragma once

#include "tests/support/ScopedEnvironment.h"

#include <cstdint>
#include <ctime>
#include <optional>

class CLocalTimeZone {
public:
    explicit CLocalTimeZone(const char* zone)
    {
        tz.emplace("TZ", zone);
        tzset();
    }
    ~CLocalTimeZone()
    {
        tz.reset();
        tzset();
    }
    CLocalTimeZone(const CLocalTimeZone&) = delete;
    CLocalTimeZone& operator=(const CLocalTimeZone&) = delete;

    // Seconds since 1970 of a local calendar time in the zone now in force.
    static std::int64_t At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
    {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        return static_cast<std::int64_t>(mktime(&local));
    }

private:
    std::optional<CEnvironment> tz;
};
