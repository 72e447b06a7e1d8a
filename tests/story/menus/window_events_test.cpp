// What the window itself gets, on every kind of screen: the window manager's close request
// ends the game as the quit message does, Alt+Enter switches full screen and is never a
// press of button 1; and the race's time-over picture through the game's own screens.
#include <filesystem>
#include <functional>
#include <vector>

#include "core/input.h"
#include "menu_fixture.h"
#include "race/race_loop.h"
#include "render/options_dialog.h"
#include "render/surfaces.h"
#include "story/race_menus.h"
#include "story/script_engine.h"
#include "story/text_window.h"
#include "story/title_menu.h"
#include "tools/race_runner/race_testkit.h"

namespace {

class WindowEvents : public StoryScreenTest {
protected:
    // A folder with the driving lines of the generated road of `courseId` and the pictures the
    // race's screens show.
    std::string raceFolder(int courseId) {
        const std::string folder = races_.path();
        EXPECT_TRUE(racekit::writeCourseLines(folder, courseId));
        std::filesystem::create_directories(folder + "GRP");
        std::filesystem::copy_file(media_ + "GRP/S012.bmp", folder + "GRP/S012.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(media_ + "SYS/sys06.bmp", folder + "SYS/sys06.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }
    TempFolder races_;
};

struct Screen {
    const char* name;
    std::function<void(platform::ScriptedInput&, uint32_t now)> open;  // presses that get there
    std::function<void()> body;
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"title menu", nullptr, [] { titleMenu(); }},
        {"story text", nullptr, [] { runScript("tx1010.txt", 0, 0); }},
        {"story choice", nullptr, [] { chooseOption(4); }},
        {"settings dialog", nullptr, [] { runOptionsDialog(); }},
        {"pause menu", [](platform::ScriptedInput& input, uint32_t now) { input.press(Key::Escape, now, 90); },
         [] { pauseMenu(); }},
    };
    return all;
}

TEST_F(WindowEvents, CloseRequestEndsTheGameOnEveryScreen) {
    for (const Screen& s : screens()) {
        SCOPED_TRACE(s.name);
        restartStory();
        if (s.open) s.open(host_->input(), now());
        host_->input().closeWindow(now() + 1500);
        // Presses after the request are never seen: the game has ended by then.
        host_->input().press(Key::Enter, now() + 1700, 100);
        EXPECT_EQ(run(s.body), std::optional<int>(0));
        EXPECT_LT(now(), host_->clock().tickCount() + 1) << "ended at once";
    }
}

TEST_F(WindowEvents, CloseRequestEndsARace) {
    std::string folder = raceFolder(8);
    racekit::RunOptions options;
    options.gameScreens = true;
    options.prepare = [](platform::TestHost& host) { host.input().closeWindow(host.clock().tickCount() + 20000); };
    racekit::RunResult result = racekit::runFixtureRace(options, folder);
    EXPECT_TRUE(result.setUp);
    EXPECT_EQ(result.ended, std::optional<int>(0));
    EXPECT_FALSE(result.outcome.has_value()) << "the race never returned";
}

// Alt+Enter then what works the screen to an end: the switch happens, and the screen ends as
// if Alt+Enter had never been pressed.
TEST_F(WindowEvents, AltEnterSwitchesFullScreenAndIsNoPress) {
    struct Case {
        const char* screen;
        std::function<void(platform::ScriptedInput&, uint32_t now)> open;
        std::vector<Key> after;
        std::function<bool()> endsAsAsked;  // the screen, and whether it ended as `after` asks
    };
    const Case cases[] = {
        // On item 0 Enter would open the picture page; Up goes to "quit".
        {"title menu", nullptr, {Key::Up, Key::Z, Key::Z}, [] { return titleMenu() == TitleCode::Quit; }},
        // Enter would go on with the race; Down, Enter quits it.
        {"pause menu", [](platform::ScriptedInput& input, uint32_t now) { input.press(Key::Escape, now, 90); },
         {Key::Down, Key::Enter}, [] { return pauseMenu() == PauseChoice::Quit; }},
        // Enter would start the game; Escape ends it.
        {"settings dialog", nullptr, {Key::Escape}, [] { return runOptionsDialog() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        restartProgram();
        if (c.open) c.open(host_->input(), now());
        uint32_t at = now() + 1000;
        host_->input().press(Key::Enter, at, 150, true);
        for (Key k : c.after) host_->input().press(k, at += 700, 80);
        bool asked = false;
        EXPECT_FALSE(run([&] { asked = c.endsAsAsked(); }).has_value());
        EXPECT_TRUE(asked);
        EXPECT_EQ(host_->window().fullscreenSwitches(), 1);
        EXPECT_TRUE(host_->window().fullscreen());
    }
}

// A race that runs out of time, driven into the wall until 1000 seconds have passed, shows the
// time-over scene picture through the game's own screens and leaves on button 1.
TEST_F(WindowEvents, TimeOverShowsItsPictureThroughTheGamesScreens) {
    std::string folder = raceFolder(8);
    platform::Install<RaceMenus> menus(storyRaceMenus());
    platform::CapturedFrame shown;
    racekit::RunOptions options;
    options.pushIntoWall = true;
    options.gameScreens = true;
    releaseWorkSurfaces();  // the race starts the game state afresh; the picture needs them
    options.prepare = [&](platform::TestHost& host) {
        ASSERT_EQ(createWorkSurfaces(), 1);
        host.window().keepFrames = 0;
        host.window().onFrame = [&](const platform::CapturedFrame& frame) { shown = frame; };
    };
    racekit::RunResult result = racekit::runFixtureRace(options, folder);
    ASSERT_TRUE(result.setUp);
    EXPECT_FALSE(result.ended.has_value());
    EXPECT_EQ(result.outcome, RaceOutcome::Aborted);
    EXPECT_EQ(result.raceAborted, 1);
    ASSERT_EQ(shown.width, 640);
    EXPECT_TRUE(platform::writePng(std::string(VELMOR_PNG_DIR) + "/time_over.png", shown));
    // The picture itself, not a black screen: the loaded picture and the screen agree.
    Surface* picture = loadBmpSurface((folder + "GRP/S012.bmp").c_str());
    ASSERT_NE(picture, nullptr);
    Surface* screen = primarySurface();
    ASSERT_NE(screen, nullptr);
    fillSurface(screen, 0);
    copySurfaceRect(screen, 0, 0, picture, 0, 0, 640, 480, 0);
    releaseSurface(picture);
    int same = 0, lit = 0;
    const platform::CapturedFrame& expected = host_->window().frames().back();
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        same += shown.pixels[i] == expected.pixels[i];
        lit += shown.pixels[i] != 0;
    }
    EXPECT_EQ(same, 640 * 480);
    EXPECT_GT(lit, 640 * 480 / 2);
}

}  // namespace
