// Issue numbers: the n-th draw of a year is issue n of that year, written yy*1000+n in the short
// form (the feed's and the program's: 24078) and yyyy*1000+n in the long one (the history files',
// the backtest's and the operator's: 2024078). A year has at most 999 draws.
#pragma once

#include <cstdint>

namespace lottery {
inline constexpr int issuesPerYear = 999; // the count n can be written from 1 to 999
// Three draw days a week: a year has at most 53 of each weekday, so at most 159 draws.
inline constexpr int maxDrawsPerYear = 3 * 53;
} // namespace lottery

// The short issue of the n-th draw of `year`: 2024, 78 gives 24078.
std::int32_t shortIssue(int year, int n);

// The long issue of the n-th draw of `year`: 2024, 78 gives 2024078.
std::int32_t longIssue(int year, int n);

// The count n of an issue of either form: 24078 and 2024078 give 78.
int issueCount(std::int32_t issue);

// The year as an issue writes it: 2024078 gives 2024, 24078 gives 24. Two issues of one form
// are of the same year when this is the same.
int issueYear(std::int32_t issue);
// The two-digit year of an issue of either form: 24078 and 2024078 give 24.
int shortIssueYear(std::int32_t issue);

// The long issue of a short one (or of any issue whose count is right) in `year`: 24078 in 2024
// gives 2024078. The year comes from elsewhere (a draw's day), the short form has no century.
std::int32_t longIssueIn(int year, std::int32_t issue);

// The short form of a long issue: 2024078 gives 24078.
std::int32_t shortIssueOf(std::int32_t longIssue);
