#include "frames/CaptionHitTest.h"
#include "frames/HistoryScroll.h"
#include "frames/NoticeRotation.h"

#include <gtest/gtest.h>

TEST(HistoryScroll, MovesTheWindowKeepingItsLengthInsideTheList)
{
    struct Case {
        int first, end, count, notches, wantFirst, wantEnd;
    };
    const Case cases[] = {
        {5, 15, 15, 1, 5, 15},  // away from the user at the end: unchanged
        {5, 15, 15, -1, 4, 14}, // toward the user
        {4, 14, 15, -6, 0, 10}, // stops at the start
        {0, 10, 15, -3, 0, 10}, {0, 10, 15, 3, 3, 13}, {0, 10, 15, 9, 5, 15}, // stops at the end
        {0, 5, 5, 2, 0, 5},     {0, 5, 5, -2, 0, 5},   {0, 0, 0, 1, 0, 0},
        {0, 0, 0, -1, 0, 0},    {2, 12, 20, 0, 2, 12},
    };
    for (const Case& c : cases) {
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

TEST(NoticeRotation, CyclesThroughTheListAndKeepsOneShown)
{
    std::vector<PosterRecord> posters(3);
    for (int expected : {0, 1, 2, 0, 1}) {
        EXPECT_EQ(showNextNotice(posters), expected);
        int shown = 0;
        for (const auto& p : posters) {
            shown += p.shown;
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(posters[static_cast<std::size_t>(expected)].shown, 1);
    }
}

TEST(NoticeRotation, FollowsTheLastShownWhenSeveralAreSetAndHandlesEmptyLists)
{
    std::vector<PosterRecord> posters(4);
    posters[0].shown = 1;
    posters[2].shown = 1;
    EXPECT_EQ(showNextNotice(posters), 3);
    EXPECT_EQ(posters[0].shown + posters[1].shown + posters[2].shown, 0);
    std::vector<PosterRecord> none;
    EXPECT_EQ(showNextNotice(none), -1);
    std::vector<PosterRecord> one(1);
    EXPECT_EQ(showNextNotice(one), 0);
    EXPECT_EQ(showNextNotice(one), 0);
}

TEST(NoticeRotation, ChangesOnEveryFifthTick)
{
    EXPECT_TRUE(isNoticeTick(0));
    EXPECT_FALSE(isNoticeTick(4));
    EXPECT_TRUE(isNoticeTick(5));
    EXPECT_TRUE(isNoticeTick(15));
}

TEST(CaptionHitTest, BandIsInsetFromTheSidesAndRightAndBottomExclusive)
{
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
    for (const wchar_t* cls : {L"LabelUI", L"ContainerUI", L"VerticalLayoutUI", L"buttonui", L""}) {
        EXPECT_FALSE(mainWindowKeepsPress(cls));
    }
    EXPECT_TRUE(helpWindowKeepsPress(L"ButtonUI"));
    EXPECT_FALSE(helpWindowKeepsPress(L"TextUI"));
    EXPECT_FALSE(helpWindowKeepsPress(L"LabelUI"));
}
