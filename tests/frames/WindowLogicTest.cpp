/*
 * Checks the window rules that need no window: scrolling the history list, adding up wheel
 * movement, taking turns between notices, and deciding whether a mouse press belongs to the
 * caption. Most tests run a table of cases through a plain function and compare the result. The
 * scroll, wheel and notice functions keep their state in variables the caller owns, so the tests
 * pass copies or follow one variable through several calls. For notices that state is split
 * between an index for the program's own list and a `shown` flag in each server record, and
 * shownNow joins the two into one number.
 */
#include "frames/CaptionHitTest.h"
#include "frames/HistoryScroll.h"
#include "frames/NoticeRotation.h"

#include <gtest/gtest.h>

TEST(HistoryScroll, MovesTheWindowKeepingItsLengthInsideTheList)
{
    struct Case {
        int first, end, count, notches, wantFirst, wantEnd;
    };
    // The window runs from `first` up to but not including `end`. A move is cut short so that the
    // length survives: 4..14 moved by -6 only goes back 4, to 0..10, and 0..10 moved by 9 in a
    // list of 15 stops at 5..15.
    const Case cases[] = {
        {5, 15, 15, 1, 5, 15},  // away from the user at the end: unchanged
        {5, 15, 15, -1, 4, 14}, // toward the user
        {4, 14, 15, -6, 0, 10}, // stops at the start
        {0, 10, 15, -3, 0, 10}, {0, 10, 15, 3, 3, 13}, {0, 10, 15, 9, 5, 15}, // stops at the end
        {0, 5, 5, 2, 0, 5},     {0, 5, 5, -2, 0, 5},   {0, 0, 0, 1, 0, 0},
        {0, 0, 0, -1, 0, 0},    {2, 12, 20, 0, 2, 12},
    };
    for (const Case& c : cases) {
        // The function changes both ends in place, so each case works on copies.
        std::int32_t first = c.first, end = c.end;
        scrollHistoryWindow(first, end, c.count, static_cast<std::int16_t>(c.notches));
        EXPECT_EQ(first, c.wantFirst) << c.first << "," << c.end << " by " << c.notches;
        EXPECT_EQ(end, c.wantEnd) << c.first << "," << c.end << " by " << c.notches;
    }
}

TEST(HistoryScroll, WheelDistancesAddUpToWholeNotches)
{
    struct Case {
        std::int32_t rest;
        std::int16_t distance;
        std::int16_t notches;
        std::int32_t restAfter;
    };
    // A notch is 120 units, and what is left over keeps its sign: -250 gives -2 notches and a rest
    // of -10. The sum can leave the 16-bit range: -119 - 32768 = -32887, which is -274 notches and
    // a rest of -7.
    const Case cases[] = {
        {0, 120, 1, 0},           {0, -120, -1, 0},     {0, 119, 0, 119}, {0, -119, 0, -119},
        {0, -360, -3, 0},         {80, 40, 1, 0},       {119, 1, 1, 0},   {40, -60, 0, -20},
        {-20, -100, -1, 0},       {0, -250, -2, -10},   {100, 260, 3, 0}, {0, -32768, -273, -8},
        {-119, -32768, -274, -7}, {119, 32767, 274, 6},
    };
    for (const Case& c : cases) {
        std::int32_t rest = c.rest;
        EXPECT_EQ(wheelNotches(rest, c.distance), c.notches) << c.rest << " + " << c.distance;
        EXPECT_EQ(rest, c.restAfter) << c.rest << " + " << c.distance;
    }
}

// Which notice is shown now: -1 for none, else its index (own notices first, then the server's).
int shownNow(int localShown, const std::vector<PosterRecord>& posters, int localCount)
{
    // A flagged server record overrides the own index. Server notices are numbered after the own
    // ones, so with two own notices the first server notice is 2.
    int shown = localShown;
    int flags = 0;
    for (std::size_t i = 0; i < posters.size(); ++i) {
        if (posters[i].shown) {
            shown = localCount + static_cast<int>(i);
            ++flags;
        }
    }
    EXPECT_LE(flags, 1) << "one server notice at most is shown";
    EXPECT_FALSE(flags == 1 && localShown >= 0) << "an own notice and a server notice at once";
    return shown;
}

TEST(NoticeRotation, OwnNoticesTakeTheirTurnsWithTheServersAndHaveNoLink)
{
    const std::vector<std::wstring> local{L"own A", L"own B"};
    std::vector<PosterRecord> posters{{0, L"server 1", L"http://a/", 140300},
                                      {0, L"server 2", L"http://b/", 140300}};
    int localShown = -1;
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"own A", L""}, {L"own B", L""}, {L"server 1", L"http://a/"}, {L"server 2", L"http://b/"},
        {L"own A", L""},
    };
    // Five steps over four notices, so the last one shows the turn going back to the start.
    for (const auto& [text, link] : expected) {
        const auto line = showNextNoticeLine(localShown, local, posters);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, text);
        EXPECT_EQ(line->link, link);
        // Called for the expectations inside it, the result is not needed.
        shownNow(localShown, posters, 2);
    }
}

TEST(NoticeRotation, ServerNoticesAloneCycleAndFollowTheLastShown)
{
    std::vector<PosterRecord> posters(3);
    int localShown = -1;
    for (int expected : {0, 1, 2, 0, 1}) {
        ASSERT_TRUE(showNextNoticeLine(localShown, {}, posters));
        EXPECT_EQ(shownNow(localShown, posters, 0), expected);
    }
    // Two flags at once, at 0 and 2. The turn goes on from the later one to index 3, and both old
    // flags must be cleared.
    std::vector<PosterRecord> four(4);
    four[0].shown = 1;
    four[2].shown = 1;
    ASSERT_TRUE(showNextNoticeLine(localShown, {}, four));
    EXPECT_EQ(shownNow(localShown, four, 0), 3);
}

TEST(NoticeRotation, ListsThatChangeOrEmpty)
{
    int localShown = -1;
    std::vector<PosterRecord> none;
    // With no notices of either kind there is no line to show.
    EXPECT_FALSE(showNextNoticeLine(localShown, {}, none));
    // The only notice is the program's own: it stays.
    for (int i = 0; i < 2; ++i) {
        const auto line = showNextNoticeLine(localShown, {L"own"}, none);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, L"own");
    }
    // The own notice goes (the outbox was emptied): the server's notice is next.
    std::vector<PosterRecord> one{{0, L"server", L"http://a/", 140300}};
    // The own index still points at a notice that no longer exists, which must not stop the turn
    // from moving to the server's list.
    EXPECT_EQ(showNextNoticeLine(localShown, {}, one)->text, L"server");
    EXPECT_EQ(showNextNoticeLine(localShown, {}, one)->text, L"server");
    // It comes back: after the server's notice, the own one.
    EXPECT_EQ(showNextNoticeLine(localShown, {L"own"}, one)->text, L"own");
    // Showing the own notice has to clear the server's flag, otherwise both would count as shown.
    EXPECT_EQ(one[0].shown, 0);
    EXPECT_FALSE(showNextNoticeLine(localShown, {}, none));
    // Once both lists are empty the own index goes back to -1, none shown.
    EXPECT_EQ(localShown, -1);
    // The second of two own notices goes while it is shown: the first server notice follows.
    std::vector<PosterRecord> two{{0, L"server 1", L"http://a/", 140300},
                                  {0, L"server 2", L"http://b/", 140300}};
    EXPECT_EQ(showNextNoticeLine(localShown, {L"own A", L"own B"}, two)->text, L"own A");
    EXPECT_EQ(showNextNoticeLine(localShown, {L"own A", L"own B"}, two)->text, L"own B");
    // Own index 1 now lies past the end of a list of one. The turn moves on to the server's
    // notices and does not repeat own A.
    EXPECT_EQ(showNextNoticeLine(localShown, {L"own A"}, two)->text, L"server 1");
    EXPECT_EQ(showNextNoticeLine(localShown, {L"own A"}, two)->text, L"server 2");
}

TEST(NoticeRotation, ChangesOnEveryFifthTick)
{
    // Tick 0 counts too, being a multiple of five.
    EXPECT_TRUE(isNoticeTick(0));
    EXPECT_FALSE(isNoticeTick(4));
    EXPECT_TRUE(isNoticeTick(5));
    EXPECT_TRUE(isNoticeTick(15));
}

TEST(CaptionHitTest, BandIsInsetFromTheSidesAndRightAndBottomExclusive)
{
    // The band ends 90 short of the right side: 704 - 90 = 614, so x 613 is inside and 614 is not.
    // On the left it starts at 2, and its height of 32 takes in y 0 to 31.
    const CCaptionBand band{0, 0, 704, 520, 2, 0, 90, 32};
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{2, 0, true},     {1, 0, false},    {613, 31, true}, {614, 10, false},
                          {300, 32, false}, {300, -1, false}, {100, 16, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(isInCaptionBand(band, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST(CaptionHitTest, WhichControlsTakeThePress)
{
    for (const wchar_t* cls : {L"ButtonUI", L"OptionUI", L"TextUI"}) {
        EXPECT_TRUE(mainWindowKeepsPress(cls)) << cls;
    }
    // Class names are compared with their case, so "buttonui" is not a button, and an empty name
    // keeps nothing.
    for (const wchar_t* cls : {L"LabelUI", L"ContainerUI", L"VerticalLayoutUI", L"buttonui", L""}) {
        EXPECT_FALSE(mainWindowKeepsPress(cls));
    }
    EXPECT_TRUE(helpWindowKeepsPress(L"ButtonUI"));
    // The two windows differ here: text keeps the press in the main window but not in the help
    // window.
    EXPECT_FALSE(helpWindowKeepsPress(L"TextUI"));
    EXPECT_FALSE(helpWindowKeepsPress(L"LabelUI"));
}
