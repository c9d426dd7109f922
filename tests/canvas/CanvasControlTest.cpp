// The canvas as a control: created by the layout builder callback, safe against the prediction
// worker, and a picture of a realistic state to look at.
#include "CanvasPaintFixture.h"
#include "CanvasSampleState.h"
#include "PngFile.h"

#include "canvas/CDialogBuilderCallbackEx.h"
#include "canvas/TrendChartGeometry.h"
#include "tests/support/LocalTimeZone.h"

#include <atomic>
#include <thread>

namespace {

TEST(DialogBuilderCallback, CreatesACanvasForExactlyCanvas)
{
    CDialogBuilderCallbackEx callback;
    std::unique_ptr<CControlUI> control(callback.CreateControl(L"Canvas"));
    ASSERT_NE(control, nullptr);
    EXPECT_NE(dynamic_cast<CCanvasUI*>(control.get()), nullptr);
    // It answers as the plain container does.
    EXPECT_STREQ(control->GetClass(), L"ContainerUI");
    EXPECT_NE(control->GetInterface(L"Container"), nullptr);

    for (const wchar_t* name : {L"canvas", L"CANVAS", L"CanvasUI", L"Canva", L" Canvas", L"", L"Container"})
        EXPECT_EQ(callback.CreateControl(name), nullptr) << static_cast<const void*>(name);
    EXPECT_EQ(callback.CreateControl(nullptr), nullptr);
}

// The worker appends and moves the window in one step under the list lock while the user-
// interface thread paints: every paint sees a list and a window that agree (the sanitizers
// catch a read of a list that is growing).
TEST_F(CCanvasPaint, PaintsWhileTheWorkerAppendsPredictions)
{
    AppState.draws = {{14022, 3, 11, 19, 24, 30, 32, 7}};
    MouseAt(500, 270);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            const auto lock = lockPredictionList();
            AppState.predictions.push_back({20140720, 14022, 3, 11, 19, 1, 2, 4, 7});
            const auto n = static_cast<std::int32_t>(AppState.predictions.size());
            AppState.historyEnd = n;
            AppState.historyFirst = n > 10 ? n - 10 : 0;
        }
        done = true;
    });
    int paints = 0;
    while (!done || paints < 5) {
        Paint();
        ++paints;
    }
    worker.join();
    EXPECT_EQ(AppState.mouseInHistory, 1);
    EXPECT_EQ(Pixel(346, 262), canvasColour::fine); // the hovered line 1 exists
}

// A picture as a person would see it, written beside the test binaries for a look; it checks
// only what a glance would: the three panels are there.
TEST_F(CCanvasPaint, WritesASamplePicture)
{
    CLocalTimeZone zone("Asia/Shanghai");
    canvasSample::fill(AppState);
    MouseAt(static_cast<int>(7 * columnOfRed(AppState.draws[3][1])) + 4,
            414 - 7 * 3 + 3); // over a red cell of draws[3]
    Paint();
    EXPECT_EQ(Pixel(AppState.mouseX + 1, AppState.mouseY), canvasColour::strong); // crosshair
    EXPECT_GT(NotBackground({349, 0, 684, 16}), 100);                             // countdown and prize pool
    EXPECT_GT(NotBackground({345, 32, 688, 240}), 1000);                          // 13 draws
    EXPECT_GT(NotBackground({345, 261, 688, 421}), 1000);                         // 10 predictions
    const std::string path = std::string(QUORVEL_BIN_DIR) + "/canvas-sample.png";
    EXPECT_TRUE(pngFile::write(path, width, height, Rgb())) << path;
}

} // namespace
