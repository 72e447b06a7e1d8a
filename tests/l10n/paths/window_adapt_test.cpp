// The main window placed on the desktop.
#include <gtest/gtest.h>

#include "l10n/window_adapt.h"
#include "platform/testhost/test_host.h"

namespace {

struct PlacementCase {
    platform::Rect work;
    int x, y;
};

class MainWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MainWindowPlacement, CentresOnTheWorkAreaOrTakesItsCorner) {
    platform::TestHost host;
    host.window().create("D3D", 0, 0, 1, 1);
    host.window().fakeWorkArea = GetParam().work;
    host.run([] { placeMainWindow(0, 0, 640, 480); });
    platform::Rect placed = host.window().placement();
    EXPECT_EQ(placed.x, GetParam().x);
    EXPECT_EQ(placed.y, GetParam().y);
    EXPECT_EQ(placed.width, 640);
    EXPECT_EQ(placed.height, 480);
    EXPECT_TRUE(host.window().captioned());
    EXPECT_EQ(host.window().title(), kMainWindowTitle);
    EXPECT_TRUE(host.window().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, MainWindowPlacement,
    ::testing::Values(PlacementCase{{0, 0, 1920, 1080}, 640, 300}, PlacementCase{{0, 40, 1280, 984}, 320, 292},
                      PlacementCase{{0, 0, 641, 481}, 0, 0},  // the half pixel rounds down
                      PlacementCase{{0, 0, 600, 400}, 0, 0},  // smaller: the top-left corner
                      PlacementCase{{100, 50, 500, 300}, 100, 50}, PlacementCase{{100, 50, 700, 300}, 130, 50}));

TEST(MainWindowPlacement, UnknownWorkAreaKeepsTheCallersPosition) {
    platform::TestHost host;
    host.window().create("D3D", 0, 0, 1, 1);
    host.window().fakeWorkArea.reset();
    host.run([] { placeMainWindow(7, 9, 640, 480); });
    EXPECT_EQ(host.window().placement().x, 7);
    EXPECT_EQ(host.window().placement().y, 9);
}

TEST(InputMethodAndCursor, InputMethodOffCursorCallsDoNothing) {
    platform::TestHost host;
    host.window().create("D3D", 0, 0, 1, 1);
    host.run([] { disableInputMethod(); });
    EXPECT_TRUE(host.window().textInputDisabled());
    EXPECT_EQ(showGameCursor(0), 0);
    EXPECT_TRUE(host.window().cursorVisible());
}

}  // namespace
