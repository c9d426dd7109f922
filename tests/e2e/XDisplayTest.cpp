// The test's own display: Xvfb chooses a free one itself, so displays started at the same time
// (by two test runs on one machine) never share a number, and each is ready when it is handed out.
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {
using namespace e2e;

TEST(XDisplay, DisplaysStartedAtOnceAreApartAndEachServesItsScreen)
{
    if (!haveDisplayTools()) {
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    }
    std::unique_ptr<CXDisplay> displays[3];
    {
        std::jthread starts[3];
        for (int i = 0; i < 3; ++i)
            starts[i] = std::jthread([&displays, i] { displays[i] = std::make_unique<CXDisplay>(); });
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(displays[i]->Running()) << i;
        EXPECT_EQ(displays[i]->Name().rfind(':', 0), 0u) << displays[i]->Name();
        for (int j = 0; j < i; ++j)
            EXPECT_NE(displays[i]->Name(), displays[j]->Name());
        // Handed out only once it accepts clients.
        EXPECT_EQ(displays[i]->ScreenSize(), "1280 800") << displays[i]->Name();
    }
}

} // namespace
