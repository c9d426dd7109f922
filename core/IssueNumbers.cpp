#include "core/IssueNumbers.h"

namespace {
constexpr std::int32_t perYear = 1000; // the count takes the last three digits
}

std::int32_t shortIssue(int year, int n)
{
    return (year % 100) * perYear + n;
}

std::int32_t longIssue(int year, int n)
{
    return year * perYear + n;
}

int issueCount(std::int32_t issue)
{
    return issue % perYear;
}

int issueYear(std::int32_t issue)
{
    return issue / perYear;
}

int shortIssueYear(std::int32_t issue)
{
    return issue / perYear % 100;
}

std::int32_t longIssueIn(int year, std::int32_t issue)
{
    return longIssue(year, issueCount(issue));
}

std::int32_t shortIssueOf(std::int32_t longIssue)
{
    return shortIssue(issueYear(longIssue), issueCount(longIssue));
}
