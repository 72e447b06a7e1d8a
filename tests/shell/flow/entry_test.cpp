// Program entry: one running copy, the window, the message loop and the exit codes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>

#include <filesystem>
#include <functional>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "l10n/window_adapt.h"
#include "platform/process_state.h"
#include "platform/settings/settings.h"
#include "platform/testhost/test_host.h"
#include "platform/window/single_instance.h"
#include "render/options_dialog.h"
#include "shell/entry.h"
#include "shell/main_flow.h"
#include "story/title_menu.h"
#include "support/scoped_env.h"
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
    ASSERT_EQ(running.acquire(name, layerPaths.userFolder), platform::SingleInstance::Result::Primary);
    testing::internal::CaptureStderr();
    EXPECT_EQ(programEntry(name), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("velmor: ") + kAlreadyRunningLine + "\n")
        << "one line says why the start left";
    EXPECT_FALSE(host.window().exists()) << "the second start makes no window";
    EXPECT_TRUE(running.takeRaiseRequest());
    EXPECT_FALSE(running.takeRaiseRequest()) << "one request per start";
    running.release();
    // Once the first copy is gone, a start runs normally.
    EXPECT_EQ(programEntry(name), 0);
    EXPECT_TRUE(host.window().destroyed());
}

// Another process of the same user starts the game on the same display with the same folder
// for saves while the title menu is up: the game's window comes to the front and says why.
TEST_F(EntryTest, ASecondStartWhileTheGameRunsRaisesItsWindowWithANote) {
    struct SecondStart final : QuietScreens {
        std::string name;
        platform::HeadlessWindowSystem* window = nullptr;
        int secondExit = -1;
        TitleCode titleMenu() override {
            const pid_t child = ::fork();
            if (child == 0) {
                platform::SingleInstance other;
                ::_exit(other.acquire(name, layerPaths.userFolder) == platform::SingleInstance::Result::Secondary ? 0 : 1);
            }
            int status = 0;
            if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) secondExit = WEXITSTATUS(status);
            int code = 0;
            window->pumpOne(code);
            return TitleCode::Quit;
        }
    } second;
    second.name = uniqueName("raised");
    second.window = &host.window();
    platform::Install<FlowScreens> installed(second);
    const int raisedBefore = host.window().raised();
    EXPECT_EQ(programEntry(second.name), 0);
    EXPECT_EQ(second.secondExit, 0) << "the second process found the game running";
    EXPECT_GT(host.window().raised(), raisedBefore);
    EXPECT_EQ(host.window().raiseNotes(), std::vector<std::string>{kAlreadyRunningNote});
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

// Two starts are the same game only for the same user on the same display with the same
// folder for saves: a start on another display, or with another folder, runs beside the first.
// Each second start is a process of its own, as a player's would be.
TEST(SingleInstanceTest, OnlyTheSameDisplayAndSaveFolderMakeASecondStart) {
    const struct Case {
        const char* display;  // of the second start; the first is on :1
        const char* folder;   // of the second start; the first's is /home/a/
        bool second;
    } cases[] = {
        {":1", "/home/a/", true},        {":1.0", "/home/a/", true}, {"unix:1.0", "/home/a/", true},
        {":2", "/home/a/", false},       {"otherhost:1", "/home/a/", false},
        {":1", "/home/b/", false},
    };
    ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display) + " " + c.folder);
        const std::string name = uniqueName("display");
        ScopedEnv first("DISPLAY", ":1");
        platform::SingleInstance running;
        ASSERT_EQ(running.acquire(name, "/home/a/"), platform::SingleInstance::Result::Primary);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("DISPLAY", c.display, 1);
            platform::SingleInstance other;
            ::_exit(static_cast<int>(other.acquire(name, c.folder)));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.second ? platform::SingleInstance::Result::Secondary
                                                                  : platform::SingleInstance::Result::Primary));
        EXPECT_EQ(running.takeRaiseRequest(), c.second);
    }
}

// Another process that takes something (a name, a socket) and keeps it until the test is done
// with it: then it is killed, as a process can end at any moment.
class HoldingProcess {
public:
    explicit HoldingProcess(const std::function<bool()>& take) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            const char said = take() ? 'Y' : 'N';
            if (::write(ready[1], &said, 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        char said = 0;
        took_ = child_ > 0 && ::read(ready[0], &said, 1) == 1 && said == 'Y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~HoldingProcess() { end(); }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;
    bool took() const { return took_; }
    void end() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    bool took_ = false;
};

// The name is no file: nothing is made in the runtime or temporary folder, and it is gone the
// moment its process ends, however it ends.
TEST(SingleInstanceTest, NothingOutlivesItsProcess) {
    TempFolder runtime;
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path());
    const std::string name = uniqueName("gone");
    auto listed = [&] {
        return readFileBytes("/proc/net/unix").find("@" + platform::SingleInstance::socketName(name, "/d/")) !=
               std::string::npos;
    };
    HoldingProcess holder([&] {
        static platform::SingleInstance held;  // kept while the process waits
        return held.acquire(name, "/d/") == platform::SingleInstance::Result::Primary;
    });
    EXPECT_TRUE(holder.took());
    EXPECT_TRUE(listed());
    holder.end();
    EXPECT_FALSE(listed()) << "killed, it holds nothing";
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path()));
    for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
        EXPECT_EQ(entry.path().filename().string().find("velmor-" + std::to_string(::getuid()) + "-" + name), std::string::npos)
            << entry.path();
    platform::SingleInstance next;
    EXPECT_EQ(next.acquire(name, "/d/"), platform::SingleInstance::Result::Primary);
}

// A process of another user holding the name (to keep the game from starting) is not a
// running game: the start goes on.
TEST(SingleInstanceTest, AnotherUsersHolderDoesNotStopTheGame) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can be another user";
    const std::string name = uniqueName("squat");
    const std::string address = platform::SingleInstance::socketName(name, "/d/");
    HoldingProcess squatter([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path + 1, address.data(), address.size());
        return ::bind(fd, reinterpret_cast<sockaddr*>(&where),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size())) == 0 &&
               ::listen(fd, 4) == 0;
    });
    ASSERT_TRUE(squatter.took());
    platform::SingleInstance mine;
    EXPECT_EQ(mine.acquire(name, "/d/"), platform::SingleInstance::Result::Unavailable);
}

}  // namespace
