// The main window placed on the desktop.
#include <gtest/gtest.h>

#include <optional>

#include "l10n/window_adapt.h"
#include "platform/testhost/test_host.h"

namespace {

struct PlacementCase {
    platform::Rect work;
    int x, y;  // where the client area lands
    std::optional<platform::Borders> frame = std::nullopt;
};

class MainWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MainWindowPlacement, CentresOnTheWorkAreaOrTakesItsCorner) {
    platform::TestHost host;
    host.window().create("D3D", 0, 0, 1, 1);
    host.window().fakeWorkArea = GetParam().work;
    host.window().fakeBorders = GetParam().frame;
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
                      PlacementCase{{100, 50, 500, 300}, 100, 50}, PlacementCase{{100, 50, 700, 300}, 130, 50},
                      // The whole window is centred: a 650 x 515 frame around the client area.
                      PlacementCase{{0, 0, 1920, 1080}, 640, 312, platform::Borders{30, 5, 5, 5}},
                      PlacementCase{{0, 40, 1280, 984}, 320, 304, platform::Borders{30, 5, 5, 5}},
                      PlacementCase{{0, 0, 649, 514}, 5, 30, platform::Borders{30, 5, 5, 5}},
                      PlacementCase{{100, 50, 700, 300}, 130, 80, platform::Borders{30, 0, 0, 0}}));

TEST(MainWindowPlacement, UnknownWorkAreaKeepsTheCallersPosition) {
    platform::TestHost host;
    host.window().create("D3D", 0, 0, 1, 1);
    host.window().fakeWorkArea.reset();
    host.run([] { placeMainWindow(7, 9, 640, 480); });
    EXPECT_EQ(host.window().placement().x, 7);
    EXPECT_EQ(host.window().placement().y, 9);
    // The window's outer corner goes there.
    host.window().fakeBorders = platform::Borders{30, 5, 5, 5};
    host.run([] { placeMainWindow(7, 9, 640, 480); });
    EXPECT_EQ(host.window().placement().x, 12);
    EXPECT_EQ(host.window().placement().y, 39);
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
