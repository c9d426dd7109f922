/*
 * Checks conversions between the short form of an issue number, a two-digit year and a three-digit
 * count, and the long form with the full year. The readers must accept both forms.
 */
#include "core/IssueNumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(IssueNumbers, ShortAndLongFormsOfOneDraw)
{
    struct Case {
        int year, n;
        std::int32_t shortForm, longForm;
    };
    // For 2003 and count 1 the short form is 3 * 1000 + 1 = 3001 and the long one 2003 * 1000 + 1
    // = 2003001.
    const Case cases[] = {
        {2024, 78, 24078, 2024078},
        {2003, 1, 3001, 2003001},
        {2000, 154, 154, 2000154}, // year 00: the short form has no leading digits
        {2099, 999, 99999, 2099999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longForm);
        EXPECT_EQ(shortIssue(c.year, c.n), c.shortForm);
        EXPECT_EQ(longIssue(c.year, c.n), c.longForm);
        EXPECT_EQ(issueCount(c.shortForm), c.n);
        EXPECT_EQ(issueCount(c.longForm), c.n);
        EXPECT_EQ(issueYear(c.longForm), c.year);
        // A short form holds no century, so issueYear gives 24 for 24078, not 2024.
        EXPECT_EQ(issueYear(c.shortForm), c.year % 100);
        EXPECT_EQ(shortIssueYear(c.shortForm), c.year % 100);
        EXPECT_EQ(shortIssueYear(c.longForm), c.year % 100);
        EXPECT_EQ(longIssueIn(c.year, c.shortForm), c.longForm);
        EXPECT_EQ(shortIssueOf(c.longForm), c.shortForm);
    }
}

TEST(IssueNumbers, TheYearOfALongIssueComesFromTheDayNotTheShortForm)
{
    // A draw stored as 99078 in 2099 and one stored as 2024078 both take the day's year.
    EXPECT_EQ(longIssueIn(2099, 99078), 2099078);
    // Only the count 78 is kept; the 2024 in the issue gives way to 2025.
    EXPECT_EQ(longIssueIn(2025, 2024078), 2025078);
}

} // namespace
