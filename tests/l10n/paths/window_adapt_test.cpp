// The main window placed on the desktop.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "l10n/window_adapt.h"
#include "platform/settings/settings.h"
#include "platform/testhost/test_host.h"
#include "support/temp_folder.h"

namespace {

// One placement scenario: the work area the fake host reports, the client-area corner expected for
// a 640 x 480 window, and optionally frame borders whose first value (30 below) lies above the
// client area.
struct PlacementCase {
    platform::Rect work;
    int x, y;  // where the client area lands
    std::optional<platform::Borders> frame = std::nullopt;
};

class MainWindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MainWindowPlacement, CentresOnTheWorkAreaOrTakesItsCorner) {
    platform::TestHost host;
    // The window starts at 1 x 1, so its 640 x 480 size and its corner can only come from the
    // placement call.
    host.window().create("D3D", 0, 0, 1, 1);
    host.window().fakeWorkArea = GetParam().work;
    host.window().fakeBorders = GetParam().frame;
    // The 0, 0 is the caller's position, which is disregarded while a work area is known; each
    // axis is centred on its own when the window fits and otherwise takes the work area's edge.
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

// Worked cases: 1920 x 1080 gives (1920 - 640) / 2 = 640 and (1080 - 480) / 2 = 300, and 100, 50,
// 700 x 300 centres x at 130 while the too-short height keeps y at 50. With a 30/5/5/5 frame the
// outer 650 x 515 box sits at 635, 282 (282.5 rounded down), so the client area lands at 640, 312.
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

// With no work area the caller's 7, 9 is used; once borders are known the outer corner lands
// there, moving the client area by the left and top borders to 12, 39.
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

// The window as the player left it last time: its size, its place while enough of it is on a
// display (here one 1920 x 1080 display beside a 1280 x 1024 one on its right), full screen.
TEST(MainWindowPlacement, TheStoredWindowComesBackWhereItIsOnADisplay) {
    // In these cases a stored place is kept when both x and y are given and enough of the window
    // lies on a display. At -600, 1050 only 40 x 30 pixels fall on the first display, so it is
    // centred; at 4000 none do, and the stored 800 x 600 goes to (1920 - 800) / 2 = 560, (1080 -
    // 600) / 2 = 240.
    const struct Case {
        const char* what;
        std::string stored;
        platform::Rect placed;
        bool fullscreen;
    } cases[] = {
        {"nothing stored: centred", "", {640, 300, 640, 480}, false},
        {"size and place", "x = 100\ny = 50\nwidth = 1280\nheight = 960\n", {100, 50, 1280, 960}, false},
        {"on the second display", "x = 2000\ny = 100\n", {2000, 100, 640, 480}, false},
        {"a place without a size", "x = 10\ny = 20\n", {10, 20, 640, 480}, false},
        {"off every display: centred", "x = 4000\ny = 100\nwidth = 800\nheight = 600\n", {560, 240, 800, 600}, false},
        {"hardly on one: centred", "x = -600\ny = 1050\n", {640, 300, 640, 480}, false},
        {"only half a place: centred", "x = 100\n", {640, 300, 640, 480}, false},
        {"a size that cannot be: the game's", "width = 20\nheight = big\n", {640, 300, 640, 480}, false},
        {"full screen", "x = 100\ny = 50\nfullscreen = yes\n", {100, 50, 640, 480}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's settings file from reaching the next.
        TempFolder config;
        writeFileBytes(config.file("settings.ini"), "[window]\n" + c.stored);
        platform::Settings stored = platform::Settings::load(config.file("settings.ini"));
        platform::TestHost host;
        platform::Install<platform::Settings> useStored(stored);
        host.window().create("D3D", 0, 0, 1, 1);
        host.window().fakeDisplayAreas = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
        // What the placement prints to stderr is captured and dropped, keeping the test output
        // clear.
        testing::internal::CaptureStderr();
        host.run([] { placeMainWindow(0, 0, 640, 480); });
        testing::internal::GetCapturedStderr();
        const platform::Rect placed = host.window().placement();
        EXPECT_EQ(placed.x, c.placed.x);
        EXPECT_EQ(placed.y, c.placed.y);
        EXPECT_EQ(placed.width, c.placed.width);
        EXPECT_EQ(placed.height, c.placed.height);
        EXPECT_EQ(host.window().fullscreen(), c.fullscreen);
    }
}
