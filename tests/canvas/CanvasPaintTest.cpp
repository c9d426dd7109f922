// The painted picture, pixel by pixel: cells, grid, crosshair, tip, headers, hover and the
// presence of text in its cells.
#include "CanvasPaintFixture.h"

#include "canvas/CanvasLayout.h"
#include "canvas/TrendChartGeometry.h"
#include "platform/dui/CRenderEngine.h"
#include "server/FeedReader.h"
#include "tests/canvas/CanvasSampleState.h"

namespace {

using namespace canvasColour;

const DrawRecord issue14022{14022, 3, 11, 19, 24, 30, 32, 7};

PredictionRecord prediction(int issue, std::array<int, 6> reds, int blue)
{
    return {20140720, issue, reds[0], reds[1], reds[2], reds[3], reds[4], reds[5], blue};
}

RECT cell(const CColumnSpan& column, const CPixelRect& panel, int line)
{
    const CPixelRect r = canvasLayout::cellRect(column, canvasLayout::panelLine(panel, line));
    return {r.left, r.top, r.right, r.bottom};
}

TEST_F(CCanvasPaint, FillsTheCellsOfADrawnRedAndBlueNumber)
{
    AppState.draws = {issue14022};
    Paint();
    for (int y = 414; y <= 419; ++y)
        for (int x = 15; x <= 20; ++x) {
            ASSERT_EQ(Pixel(x, y), red) << x << ',' << y;
            ASSERT_EQ(Pixel(x + 259, y), blue) << x + 259 << ',' << y; // blue 7 from x 274
        }
    EXPECT_EQ(Pixel(21, 416), fine);   // the grid covers the fill's last column...
    EXPECT_EQ(Pixel(17, 420), strong); // ...and its last row
    EXPECT_EQ(Pixel(14, 416), fine);
    EXPECT_EQ(Pixel(273, 416), fine);
    EXPECT_EQ(Pixel(280, 416), fine);
    EXPECT_EQ(Pixel(281, 416), background); // blue 8 was not drawn
    EXPECT_EQ(Pixel(10, 416), background);  // nor red 2
    EXPECT_EQ(Pixel(17, 410), background);  // the row above: no draw
}

// A feed that marks its draws as the generated sample history: the mark stands over the chart
// and over the draw table, where the numbers are; a feed without the mark shows none.
TEST_F(CCanvasPaint, TheSampleHistoryIsMarkedWhereTheNumbersAre)
{
    constexpr CRgb mark{210, 120, 30};
    const CRgb white{255, 255, 255};
    for (const bool sample : {true, false}) {
        resetAppState();
        readDataFeed(std::wstring(L"<xml><lottodata>") + (sample ? L"<sample>1</sample>" : L"") +
                     L"<data><draw>14022</draw><redball1>3</redball1></data></lottodata></xml>");
        EXPECT_EQ(AppState.sampleDraws, sample);
        Paint();
        for (const CPixelRect& box : canvasLayout::sampleMarkBoxes) {
            EXPECT_EQ(Pixel(box.left, box.top) == mark, sample) << box.left;
            EXPECT_EQ(Pixel(box.right - 1, box.bottom - 1) == mark, sample) << box.left;
            const RECT inside{box.left, box.top, box.right, box.bottom};
            if (sample) {
                EXPECT_GT(Ink(inside, white, mark), 40) << "its text";
            }
        }
    }
}

// A prediction whose upload waits in the outbox says so beside its position, in its own colour,
// and every figure of its line stays in sight: here its draw is known, so both hit columns show.
TEST_F(CCanvasPaint, APredictionNotYetUploadedIsMarkedBesideItsPositionHidingNothing)
{
    const CRgb amber{240, 190, 70};
    AppState.draws = {issue14022};
    const PredictionRecord waiting = prediction(14022, {3, 11, 19, 1, 2, 4}, 7); // 3 reds and the blue
    const PredictionRecord sent = prediction(14022, {3, 11, 5, 6, 8, 9}, 7);     // 2 reds and the blue
    {
        auto lock = lockPredictionList();
        AppState.predictions = {sent, waiting};
        AppState.historyEnd = 2;
    }
    AppState.unsentPredictions = {waiting};
    Paint();
    auto line = [](int column, int k) {
        return cell(canvasLayout::historyColumns[column], canvasLayout::historyPanelRect, k);
    };
    EXPECT_GT(Ink(line(0, 1), amber), 5) << "the mark, after the position";
    EXPECT_EQ(Ink(line(0, 1), grey), 0) << "the whole position cell in the mark's colour";
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        for (int c = 4; c < 6; ++c) {
            EXPECT_GT(Ink(line(c, k), grey), 3) << "hit column " << c;
            EXPECT_EQ(Ink(line(c, k), amber), 0) << "hit column " << c;
        }
    }
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(Ink(line(c, 2), amber), 0) << "the line sent: column " << c;

    AppState.unsentPredictions.clear();
    Paint();
    EXPECT_EQ(Ink(line(0, 1), amber), 0);
    EXPECT_GT(Ink(line(0, 1), grey), 3) << "the position alone";
}

TEST_F(CCanvasPaint, DrawsStrongAndFineGridLines)
{
    Paint();
    for (int x : {0, 77, 154, 231, 287, 343})
        EXPECT_EQ(Pixel(x, 3), strong) << "vertical " << x;
    for (int x : {7, 70, 84, 224, 238, 280, 294, 336})
        EXPECT_EQ(Pixel(x, 3), fine) << "vertical " << x;
    for (int y : {0, 420})
        EXPECT_EQ(Pixel(3, y), strong) << "horizontal " << y;
    for (int y : {7, 210, 413})
        EXPECT_EQ(Pixel(3, y), fine) << "horizontal " << y;
    EXPECT_EQ(Pixel(343, 420), strong); // the corner the last vertical line reaches
    EXPECT_EQ(Pixel(342, 420), strong);
    EXPECT_EQ(Pixel(344, 420), background);
    EXPECT_EQ(Pixel(3, 3), background); // inside an empty cell
    EXPECT_EQ(Pixel(344, 100), background);
}

TEST_F(CCanvasPaint, FillsAndFramesBothHeaderLines)
{
    Paint();
    // x 470 lies between captions; the right edge of the upper header is checked at its corners
    // only, since the last caption there reaches the panel's edge.
    for (const auto& [left, top] : {std::pair{345, 16}, std::pair{345, 245}}) {
        SCOPED_TRACE(top);
        for (auto [x, y] : {std::pair{left, top},
                            {687, top},
                            {left, top + 15},
                            {687, top + 15},
                            {470, top},
                            {470, top + 15},
                            {left, top + 8}})
            EXPECT_EQ(Pixel(x, y), strong) << x << ',' << y;
        for (auto [x, y] : {std::pair{left + 1, top + 1}, {470, top + 1}, {470, top + 14}, {347, top + 8}})
            EXPECT_EQ(Pixel(x, y), fine) << x << ',' << y;
        EXPECT_EQ(Pixel(470, top - 1), background);
        EXPECT_EQ(Pixel(470, top + 16), background);
    }
    EXPECT_EQ(Pixel(687, 253), strong);
    EXPECT_EQ(Pixel(685, 253), fine);
    // The captions are light grey, in every column of both headers.
    for (int c = 0; c < 6; ++c) {
        EXPECT_GT(Ink(cell(canvasLayout::drawColumns[c], canvasLayout::drawPanelRect, 1), grey, fine), 10)
            << c;
        EXPECT_GT(Ink(cell(canvasLayout::historyColumns[c], canvasLayout::historyPanelRect, 0), grey, fine),
                  10)
            << c;
    }
}

TEST_F(CCanvasPaint, HighlightsTheWholeHoveredPredictionLine)
{
    AppState.predictions = {prediction(14001, {1, 2, 3, 4, 5, 6}, 7),
                            prediction(14002, {1, 2, 3, 4, 5, 6}, 7)};
    AppState.historyEnd = 2;
    MouseAt(680, 261); // over column 6 of line 1
    Paint();
    for (int x : {345, 346, 348, 685, 687})
        EXPECT_EQ(Pixel(x, 262), fine) << x;
    EXPECT_EQ(Pixel(346, 277), background); // line 2 is not hovered
    EXPECT_EQ(Pixel(346, 246), fine);       // the header keeps its fill

    MouseAt(600, 260); // on the header: no extra highlight
    Paint();
    EXPECT_EQ(Pixel(346, 262), background);
    EXPECT_EQ(Pixel(346, 250), fine);
}

TEST_F(CCanvasPaint, EmptyHistoryWindowShowsOnlyTheHeader)
{
    MouseAt(500, 270);
    Paint();
    EXPECT_EQ(NotBackground({345, 261, 688, 421}), 0);
    EXPECT_GT(Ink({345, 245, 688, 261}, grey, fine), 10);
}

TEST_F(CCanvasPaint, CrosshairThroughTheMouseInsideTheChartOnly)
{
    MouseAt(100, 200);
    Paint();
    for (int x : {1, 50, 99, 101, 342})
        EXPECT_EQ(Pixel(x, 200), strong) << x;
    for (int y : {1, 100, 199, 201, 419})
        EXPECT_EQ(Pixel(100, y), strong) << y;
    EXPECT_EQ(Pixel(344, 200), background);
    EXPECT_EQ(Pixel(101, 201), background);

    for (auto [x, y] : {std::pair{344, 200}, {100, 421}, {-1, 200}, {500, 100}}) {
        MouseAt(x, y);
        Paint();
        EXPECT_EQ(Pixel(3, 200), background) << x << ',' << y;
        EXPECT_EQ(Pixel(100, 3), background) << x << ',' << y;
    }
}

TEST_F(CCanvasPaint, TipBoxWhereTheRulesPutIt)
{
    AppState.draws = {issue14022};
    struct CCase {
        int x, y;
        RECT box;
    };
    for (const CCase& c : {CCase{17, 415, {17, 399, 73, 415}}, CCase{276, 415, {220, 399, 276, 415}}}) {
        SCOPED_TRACE(c.x);
        MouseAt(c.x, c.y);
        Paint();
        for (auto [x, y] : {std::pair{c.box.left, c.box.top},
                            {c.box.right - 1, c.box.top},
                            {c.box.left, c.box.bottom - 1},
                            {c.box.right - 1, c.box.bottom - 1}})
            EXPECT_EQ(Pixel(x, y), white) << x << ',' << y;
        EXPECT_NE(Pixel(c.box.right, c.box.top + 1), white);
        EXPECT_NE(Pixel(c.box.left - 1, c.box.top + 1), white);
        EXPECT_GT(Ink(c.box, strong, white), 10); // "14022, n" in grey
    }

    MouseAt(234, 415); // blue 1, not drawn: crosshair only
    Paint();
    EXPECT_EQ(Ink({0, 0, 343, 420}, white), 0);
}

TEST_F(CCanvasPaint, MouseInHistoryFollowsThePanelEdges)
{
    struct CCase {
        int x, y, inside;
    };
    for (const CCase& c : {CCase{345, 245, 1},
                           {687, 420, 1},
                           {500, 300, 1},
                           {688, 300, 0},
                           {500, 421, 0},
                           {344, 300, 0},
                           {500, 244, 0},
                           {-5, -5, 0}}) {
        MouseAt(c.x, c.y);
        Paint();
        EXPECT_EQ(AppState.mouseInHistory, c.inside) << c.x << ',' << c.y;
    }
}

TEST_F(CCanvasPaint, ControlPlacedAtAnOffsetInTheWindow)
{
    Place({50, 30, 738, 451}, 800, 500);
    AppState.draws = {issue14022};
    MouseAt(50 + 17, 30 + 415);
    Paint();
    EXPECT_EQ(Pixel(50 + 15, 30 + 414), red);
    EXPECT_EQ(Pixel(50 + 18, 30 + 414), white); // the tip box covers the cell's first row
    EXPECT_EQ(Pixel(50 + 20, 30 + 419), red);
    EXPECT_EQ(Pixel(50 + 274, 30 + 414), blue);
    EXPECT_EQ(Pixel(50 + 17, 30 + 399), white);
    EXPECT_EQ(Pixel(50 + 0, 30 + 3), strong);
    EXPECT_EQ(Pixel(49, 33), black); // the window outside the control is untouched
    EXPECT_EQ(Pixel(738, 33), black);
    EXPECT_EQ(AppState.mouseInHistory, 0);

    MouseAt(50 + 345, 30 + 245);
    Paint();
    EXPECT_EQ(AppState.mouseInHistory, 1);
}

TEST_F(CCanvasPaint, SmallerControlShowsThePartThatFits)
{
    AppState.draws = {issue14022};
    Place({0, 0, 300, 200}, 688, 421);
    MouseAt(100, 100);
    Paint();
    EXPECT_EQ(Pixel(0, 3), strong);
    EXPECT_EQ(Pixel(100, 50), strong); // crosshair
    EXPECT_EQ(Pixel(299, 199), background);
    EXPECT_EQ(Pixel(301, 3), black);
    EXPECT_EQ(Pixel(15, 414), black); // the bottom row lies outside the control

    for (RECT pos : {RECT{0, 0, 0, 0}, RECT{10, 10, 5, 5}, RECT{0, 0, 1, 1}}) {
        Place(pos, 688, 421);
        Paint(); // nothing to see, nothing to fault
        EXPECT_EQ(Pixel(300, 300), black);
    }
}

TEST_F(CCanvasPaint, ContainerPaintingNeverShows)
{
    auto* child = new CControlUI;
    child->SetBkColor(0xFF00FF00);
    canvas->Add(child);
    canvas->SetBorderColor(0xFFFF00FF);
    canvas->SetBorderSize(2);
    canvas->SetPos({0, 0, 688, 421});
    Paint();
    EXPECT_EQ(Ink({0, 0, 688, 421}, {0, 255, 0}), 0);
    EXPECT_EQ(Ink({0, 0, 688, 421}, {255, 0, 255}), 0);
    EXPECT_EQ(Pixel(344, 0), background);
}

TEST_F(CCanvasPaint, TableCellsCarryInkOfTheirColour)
{
    AppState.draws = {issue14022};
    AppState.winnerRecords = {{14022, 4, 5000000, 20140223}};
    AppState.prizePool = 123456789;
    AppState.serverTime = 1405490400;
    AppState.predictions = {prediction(14022, {3, 11, 19, 1, 2, 4}, 7),
                            prediction(14022, {1, 2, 4, 5, 6, 8}, 9)};
    AppState.historyEnd = 2;
    Paint();

    const auto& d = canvasLayout::drawColumns;
    const auto& panel = canvasLayout::drawPanelRect;
    EXPECT_GT(Ink(cell(d[0], panel, 14), white), 10);
    EXPECT_GT(Ink(cell(d[1], panel, 14), white), 10);
    EXPECT_GT(Ink(cell(d[2], panel, 14), red), 10);
    EXPECT_EQ(Ink(cell(d[2], panel, 14), white), 0);
    EXPECT_GT(Ink(cell(d[3], panel, 14), blue), 10);
    EXPECT_GT(Ink(cell(d[4], panel, 14), white), 3);
    EXPECT_GT(Ink(cell(d[5], panel, 14), white), 5);
    EXPECT_EQ(NotBackground({345, 32, 688, 224}), 0); // lines of draws 1 to 12: none held

    // Countdown on the left of line 0, prize pool on its right, both white.
    EXPECT_GT(Ink({349, 0, 500, 16}, white), 20);
    EXPECT_GT(Ink({560, 0, 684, 16}, white), 20);

    // Line 1 is the newer prediction (no hit: both hit columns empty), line 2 the older (3 + 1).
    const auto& h = canvasLayout::historyColumns;
    const auto& hp = canvasLayout::historyPanelRect;
    EXPECT_GT(Ink(cell(h[0], hp, 1), grey), 3);
    EXPECT_GT(Ink(cell(h[1], hp, 1), grey), 10);
    EXPECT_GT(Ink(cell(h[2], hp, 1), red), 10);
    EXPECT_GT(Ink(cell(h[3], hp, 1), blue), 5);
    EXPECT_EQ(NotBackground(cell(h[4], hp, 1)), 0);
    EXPECT_EQ(NotBackground(cell(h[5], hp, 1)), 0);
    EXPECT_GT(Ink(cell(h[4], hp, 2), grey), 3);
    EXPECT_GT(Ink(cell(h[5], hp, 2), grey), 3);
    EXPECT_EQ(NotBackground({345, 293, 688, 421}), 0);
}

TEST_F(CCanvasPaint, ShowsEachCellWhereItsRecordExists)
{
    // Three draws but only one jackpot result: the two older lines have numbers and no date.
    AppState.draws = {issue14022, {14021, 1, 2, 3, 4, 5, 6, 7}, {14020, 1, 2, 3, 4, 5, 6, 7}};
    AppState.winnerRecords = {{14022, 0, 0, 20140223}};
    Paint();
    const auto& d = canvasLayout::drawColumns;
    const auto& panel = canvasLayout::drawPanelRect;
    EXPECT_GT(Ink(cell(d[0], panel, 14), white), 10);
    EXPECT_EQ(NotBackground(cell(d[0], panel, 13)), 0);
    EXPECT_GT(Ink(cell(d[1], panel, 12), white), 10);
    EXPECT_EQ(NotBackground(cell(d[5], panel, 12)), 0);
    EXPECT_EQ(NotBackground({345, 32, 688, 192}), 0); // lines of indices 3 to 12
}

TEST_F(CCanvasPaint, OutOfRangeNumbersAndABrokenWindowStayInsideMemory)
{
    AppState.draws = {{14022, 34, -1000, 1000000, 0, 33, 1, 17},
                      {14021, INT32_MAX, INT32_MIN, 5, 6, 7, 8, INT32_MIN}};
    AppState.winnerRecords = {{14022, -5, -2000000000, -20140223}};
    AppState.prizePool = -7;
    for (int i = 0; i < 3; ++i)
        AppState.predictions.push_back(prediction(14022, {99, -9, 0, 1, 2, 3}, 100));
    AppState.historyFirst = -5;
    AppState.historyEnd = 50;
    MouseAt(345, 415); // over the cell of blue 17, outside the chart
    Paint();
    EXPECT_EQ(Pixel(233, 416), red);  // red 34 lands in the first blue column
    EXPECT_EQ(Pixel(345, 416), blue); // blue 17 lands right of the chart, over the gap
    EXPECT_GT(Ink(cell(canvasLayout::historyColumns[0], canvasLayout::historyPanelRect, 3), grey), 3);
    EXPECT_EQ(NotBackground({345, 309, 688, 405}), 0); // only three lines
}

// What a hostile feed holds is painted only when it can be a draw: a red 34 would land in the
// first blue column and a blue 0 in the last red one; left out, the believable draw after it is
// the newest and is painted where it belongs.
TEST_F(CCanvasPaint, AHostileFeedPaintsOnlyItsBelievableDraws)
{
    readDataFeed(L"<xml><lottodata>"
                 L"<data><draw>14024</draw><redball1>34</redball1><redball2>2</redball2><redball3>4</redball3>"
                 L"<redball4>5</redball4><redball5>6</redball5><redball6>8</redball6><blueball>9</blueball></data>"
                 L"<data><draw>14023</draw><redball1>1</redball1><redball2>2</redball2><redball3>4</redball3>"
                 L"<redball4>5</redball4><redball5>6</redball5><redball6>33</redball6><blueball>0</blueball></data>"
                 L"<data><draw>14022</draw><redball1>3</redball1><redball2>11</redball2><redball3>19</redball3>"
                 L"<redball4>24</redball4><redball5>30</redball5><redball6>32</redball6><blueball>7</blueball>"
                 L"</data></lottodata></xml>");
    ASSERT_EQ(AppState.draws, std::vector<DrawRecord>{issue14022});
    Paint();
    EXPECT_EQ(Pixel(17, 416), red);     // red 3 of 14022 in the newest row
    EXPECT_EQ(Pixel(276, 416), blue);   // its blue 7
    EXPECT_EQ(Pixel(233, 416), background) << "no red 34 in the blue-01 column";
    EXPECT_EQ(Pixel(226, 416), background) << "no blue 0 in the red-33 column";
    EXPECT_EQ(Pixel(233, 409), background);
    EXPECT_EQ(Pixel(17, 410), background) << "the rows above stay empty";
}

// The texts kept laid out between paints change no pixel: the picture of a full sample state
// (every kind of text: countdown, prize pool, captions, cells, hits, the tip), painted with the
// kept layouts on a first and on a later paint, and placed at an offset in a larger window, is
// exactly the picture painted with every text laid out afresh.
TEST_F(CCanvasPaint, KeptTextLayoutsLeaveEveryPixelAsItIs)
{
    canvasSample::fill(AppState);
    AppState.mouseX = static_cast<int>(7 * columnOfRed(AppState.draws[3][1])) + 4;
    AppState.mouseY = 414 - 7 * 3 + 3;
    for (const RECT place : {RECT{0, 0, 688, 421}, RECT{7, 45, 695, 466}}) {
        Place(place, 704, 480);
        CRenderEngine::SetTextCacheEnabled(false);
        Paint();
        const std::vector<std::uint8_t> fresh = Rgb();
        CRenderEngine::SetTextCacheEnabled(true);
        Paint();
        EXPECT_GT(CRenderEngine::TextCacheSize(), 50u) << "the distinct texts of the picture are kept";
        EXPECT_TRUE(Rgb() == fresh) << "first paint with the cache, at " << place.left;
        Paint();
        EXPECT_TRUE(Rgb() == fresh) << "a paint from the kept layouts, at " << place.left;
    }
}

} // namespace
