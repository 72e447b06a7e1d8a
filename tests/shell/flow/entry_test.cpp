// Program entry: one running copy, the window, the message loop and the exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/game_state.h"
#include "l10n/window_adapt.h"
#include "platform/process_state.h"
#include "platform/settings/settings.h"
#include "platform/testhost/test_host.h"
#include "platform/window/single_instance.h"
#include "render/options_dialog.h"
#include "shell/entry.h"
#include "shell/main_flow.h"
#include "story/title_menu.h"
#include "support/temp_folder.h"

namespace {

std::string uniqueName(const char* what) {
    return std::string("test-") + what + "-" + std::to_string(::getpid());
}

// The game's own screens but for the folder set-up, the dialog, the opening and the title
// menu, which quits at once.
class QuietScreens : public GameFlowScreens {
public:
    void locateMediaAndSaveFolder() override { game.startAborted = 0; }
    bool runOptionsDialog() override { return true; }
    void playOpening() override {}
    TitleCode titleMenu() override { return TitleCode::Quit; }
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        std::filesystem::create_directory(folder.file("VELMOR-ZH"));
    }
    TempFolder folder;
    platform::TestHost host;
    QuietScreens screens;
    platform::Install<FlowScreens> installScreens{screens};
};

TEST_F(EntryTest, RunsTheFlowOnceAndExitsWithZero) {
    int code = programEntry(uniqueName("once"));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(host.window().shown());
    EXPECT_TRUE(host.window().destroyed());
    // Created as "D3D"; the placement on the desktop gives it the game's own title.
    EXPECT_EQ(host.window().title(), kMainWindowTitle);
    // Placed as a captioned 640 x 480 window centred on the work area.
    EXPECT_TRUE(host.window().captioned());
    EXPECT_GE(host.window().raised(), 1) << "the window takes the keyboard back after the dialog";
    EXPECT_EQ(host.window().placement().width, 640);
    EXPECT_EQ(host.window().placement().x, (1920 - 640) / 2);
    EXPECT_TRUE(fileExistsAt(folder.file("VELMOR-ZH/OMAKE.DAT")));
    EXPECT_EQ(game.firstRun, 0);
}

// The bare start-up window is never shown: not while the settings dialog is up, and not at
// all when the dialog is cancelled (it would be an empty taskbar entry, a speck on the desktop).
TEST_F(EntryTest, TheStartUpWindowIsShownOnlyOncePlaced) {
    struct Watched final : QuietScreens {
        explicit Watched(platform::HeadlessWindowSystem& window) : window_(window) {}
        bool shownAtDialog = true;
        bool runOptionsDialog() override {
            shownAtDialog = window_.shown();
            return false;
        }
        platform::HeadlessWindowSystem& window_;
    } watched(host.window());
    platform::Install<FlowScreens> installed(watched);
    EXPECT_EQ(programEntry(uniqueName("cancelled")), 0);
    EXPECT_FALSE(watched.shownAtDialog);
    EXPECT_FALSE(host.window().shown());
}

TEST_F(EntryTest, WindowThatCannotBeMadeExitsWithZero) {
    host.window().failCreate = true;
    struct Watched final : QuietScreens {
        bool flowRan = false;
        void initJoystick() override { flowRan = true; }
    } watched;
    platform::Install<FlowScreens> installed(watched);
    EXPECT_EQ(programEntry(uniqueName("nowindow")), 0);
    EXPECT_FALSE(watched.flowRan);
}

TEST_F(EntryTest, SecondStartLeavesAndRaisesTheFirst) {
    std::string name = uniqueName("twice");
    platform::SingleInstance running;
    ASSERT_EQ(running.acquire(name), platform::SingleInstance::Result::Primary);
    EXPECT_EQ(programEntry(name), 0);
    EXPECT_FALSE(host.window().exists()) << "the second start makes no window";
    EXPECT_TRUE(running.takeRaiseRequest());
    EXPECT_FALSE(running.takeRaiseRequest()) << "one request per start";
    running.release();
    // Once the first copy is gone, a start runs normally.
    EXPECT_EQ(programEntry(name), 0);
    EXPECT_TRUE(host.window().destroyed());
}

// The settings file a first start writes, once the dialog starts the game: the dialog's choices,
// then every other key the program reads, section by section, each with its default and the
// comments that say what can be set. (This program links all that the game does.)
TEST(FirstStart, TheSettingsFileShowsEveryKeyTheGameReads) {
    TempFolder config;
    platform::TestHost host;
    platform::resetProcessState();
    platform::Settings stored = platform::Settings::load(config.file("settings.ini"));
    platform::Install<platform::Settings> useStored(stored);
    OptionsDialog dialog;
    dialog.storeChoices();
    const std::string expected =
        "# Velmor's settings, read at every start (velmor(6)); lines the game does not know are "
        "kept.\n"
        "\n"
        "[dialog]\n"
        "# The settings dialog's last choices. Empty: the first line of its list.\n"
        "display_driver = 主显示驱动程序\n"
        "device = 软件光栅化 (RGB)\n"
        "# Colour depth in bits: 16, 24 or 32.\n"
        "colour_mode = 16\n"
        "# normal, best or fast.\n"
        "quality = normal\n"
        "# full, medium or small.\n"
        "view_size = full\n"
        "smooth_display = yes\n"
        "cache = yes\n"
        "\n"
        "[window]\n"
        "# The game's window: where it was (empty: centred), its size, and full screen.\n"
        "x =\n"
        "y =\n"
        "width = 640\n"
        "height = 480\n"
        "fullscreen = no\n"
        "\n"
        "[display]\n"
        "# The races' 3D picture: render_scale 1 to 8 (times 640 x 480) or native; wide off, "
        "16:9, 16:10 or 21:9; smooth off, display (its refresh rate) or 10 to 500 pictures a "
        "second. --render-scale, --wide and --smooth on the command line win over these.\n"
        "render_scale = 1\n"
        "wide = off\n"
        "smooth = off\n"
        "\n"
        "[keys]\n"
        "# Keys as SDL names them (Left, Z, Return, Space, Left Shift, Keypad 8), several "
        "separated by commas (the comma key itself is ','); empty: none. Button 3 counts as "
        "button 1, as a controller's does.\n"
        "left = Left\n"
        "right = Right\n"
        "up = Up\n"
        "down = Down\n"
        "button1 = Z, C, Return, Keypad Enter\n"
        "button2 = X\n"
        "button3 =\n"
        "pause = Escape\n";
    EXPECT_EQ(readFileBytes(config.file("settings.ini")), expected);
}

TEST(SingleInstanceTest, LockIsReleasedWithItsHolder) {
    std::string name = uniqueName("release");
    {
        platform::SingleInstance first;
        ASSERT_EQ(first.acquire(name), platform::SingleInstance::Result::Primary);
        platform::SingleInstance second;
        EXPECT_EQ(second.acquire(name), platform::SingleInstance::Result::Secondary);
    }
    platform::SingleInstance third;
    EXPECT_EQ(third.acquire(name), platform::SingleInstance::Result::Primary);
}

TEST(SingleInstanceTest, SecondProcessExitsWhileTheFirstRuns) {
    // A real second process, as a player's second start would be.
    std::string name = uniqueName("process");
    platform::SingleInstance running;
    ASSERT_EQ(running.acquire(name), platform::SingleInstance::Result::Primary);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SingleInstance other;
        _exit(other.acquire(name) == platform::SingleInstance::Result::Secondary ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(running.takeRaiseRequest());
}

}  // namespace
