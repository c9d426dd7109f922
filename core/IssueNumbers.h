// Issue numbers: the n-th draw of a year is issue n of that year, written yy*1000+n in the short
// form (the feed's and the program's: 24078) and yyyy*1000+n in the long one (the history files',
// the backtest's and the operator's: 2024078). A year has at most 999 draws.
#pragma once

#include <cstdint>

namespace lottery {
inline constexpr int issuesPerYear = 999; // the count n runs from 1 to 999
}

// The short issue of the n-th draw of `year`: 2024, 78 gives 24078.
std::int32_t shortIssue(int year, int n);

// The long issue of the n-th draw of `year`: 2024, 78 gives 2024078.
std::int32_t longIssue(int year, int n);

// The count n of an issue of either form: 24078 and 2024078 give 78.
int issueCount(std::int32_t issue);

// The year of a long issue (2024078 gives 2024), and the two-digit year of a short one (24078
// gives 24).
int longIssueYear(std::int32_t issue);
int shortIssueYear(std::int32_t issue);

// The long issue of a short one (or of any issue whose count is right) in `year`: 24078 in 2024
// gives 2024078. The year comes from elsewhere (a draw's day), the short form has no century.
std::int32_t longIssueIn(int year, std::int32_t issue);

// The short form of a long issue: 2024078 gives 24078.
std::int32_t shortIssueOf(std::int32_t longIssue);
