// Pictures of the game for its metainfo, made by the game itself: the real program entry and
// flow on the test host (software drawing, a virtual clock, no window) over the generated
// media, played by a scripted player through the settings dialog and the opening to the title
// menu, into chapter 1 and on to its first race, which the race kit's driver drives.
//
//   velmor_screenshots <out folder>   writes title.png, story.png and race.png, 640 x 480
//
// The same input gives the same pictures on every machine.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"
#include "race/race_records.h"
#include "shell/entry.h"
#include "shell/main_flow.h"
#include "story/chapter_flow.h"
#include "tools/race_runner/race_testkit.h"

namespace fs = std::filesystem;
using platform::Key;

namespace {

// The scene of the story shown, and how far into a screen each picture is taken (past any
// fade in).
constexpr const char* kStoryScript = "tx1050.txt";
constexpr uint64_t kSettledFrame = 40;
constexpr int kRaceClock = 400;  // well into the race, before the finish

// What the player does on the screen that is up.
enum class Play { TapEnter, Idle, StartChapterOne, ReadOn, ChooseFirst, TapZ, Drive };

class Player final : public platform::InputDevice {
public:
    explicit Player(platform::TestHost& host) : host_(host) { bot_.useBoosts = true; }

    void enter(const std::string& screen, Play play) {
        screen_ = screen;
        play_ = play;
        start_ = host_.input().polls();
        frames_ = 0;
    }
    const std::string& screen() const { return screen_; }
    uint64_t frameOfScreen() { return ++frames_; }

    bool keyHeld(Key key) override {
        const uint64_t poll = host_.input().polls() - start_ - 1;
        const bool tap = poll % 2 == 0;  // a press, then a free poll for its release
        switch (play_) {
            case Play::TapEnter: return key == Key::Enter && tap;
            case Play::Idle: return false;
            case Play::StartChapterOne: {
                // The title menu settles for a while; then down to the chapters, open them,
                // chapter 1 marked and started.
                static constexpr Key kKeys[] = {Key::Down, Key::Z, Key::Z, Key::Z};
                const uint64_t at = poll < 2 * kSettledFrame ? ~0ull : (poll - 2 * kSettledFrame) / 2;
                return tap && at < std::size(kKeys) && kKeys[at] == key;
            }
            case Play::ReadOn: return key == Key::Down;
            // The first row of a choice is the system menu: the first option is the one below.
            case Play::ChooseFirst: return (poll == 0 && key == Key::Down) || (poll == 2 && key == Key::Z);
            case Play::TapZ: return key == Key::Z && tap;
            case Play::Drive:
                if (raceStorage().race.carsSetUp > 0) return bot_.keyHeld(key);
                return key == Key::Z && tap;
        }
        return false;
    }
    int joystickCount() override { return 0; }
    bool joystickCaps(platform::JoystickCaps&) override { return false; }
    bool readJoystick(platform::JoystickPosition&) override { return false; }

private:
    platform::TestHost& host_;
    racekit::DriverBot bot_;
    std::string screen_ = "start";
    Play play_ = Play::Idle;
    uint64_t start_ = 0, frames_ = 0;
};

Player* g_player = nullptr;
std::map<std::string, platform::CapturedFrame> g_pictures;

// Keeps a settled frame of the title menu and of the story's scene, and one of the race in
// full flight; once that is taken the game is closed.
void onFrame(const platform::CapturedFrame& frame) {
    const std::string& screen = g_player->screen();
    const uint64_t n = g_player->frameOfScreen();
    if (screen == "race") {
        if (raceStorage().race.carsSetUp > 0 && !raceWide.replayMode && raceWide.inputEnabled &&
            raceWide.raceClock >= kRaceClock && !g_pictures.count("race")) {
            g_pictures["race"] = frame;
            platform::windowSystem().postQuit(0);
        }
    } else if ((screen == "title" || screen == std::string("read:") + kStoryScript) && n <= kSettledFrame) {
        g_pictures[screen == "title" ? "title" : "story"] = frame;
    }
}

class PlayerScreens final : public GameFlowScreens {
public:
    bool runOptionsDialog() override {
        g_player->enter("dialog", Play::TapEnter);
        return GameFlowScreens::runOptionsDialog();
    }
    void playOpening() override {
        g_player->enter("opening", Play::TapEnter);
        GameFlowScreens::playOpening();
    }
    TitleCode titleMenu() override {
        g_player->enter("title", Play::StartChapterOne);
        return GameFlowScreens::titleMenu();
    }
};

class PlayerActions final : public GameChapterActions {
public:
    int runScript(const char* file, int clearAfter, int nameType) override {
        g_player->enter(std::string("read:") + file, Play::ReadOn);
        return GameChapterActions::runScript(file, clearAfter, nameType);
    }
    Choice chooseOption(int count) override {
        g_player->enter("choice", Play::ChooseFirst);
        return GameChapterActions::chooseOption(count);
    }
    SessionResult raceSession(int freePlay, int storyCourse) override {
        g_player->enter("race", Play::Drive);
        return GameChapterActions::raceSession(freePlay, storyCourse);
    }
    void waitForButton() override {
        g_player->enter("button", Play::TapZ);
        GameChapterActions::waitForButton();
    }
    void showPicture(const char* name) override {
        g_player->enter("picture", Play::Idle);
        GameChapterActions::showPicture(name);
    }
    void showPictureNow(const char* name) override {
        g_player->enter("picture", Play::Idle);
        GameChapterActions::showPictureNow(name);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmor_screenshots <out folder>\n");
        return 2;
    }
    const std::string out = fs::path(argv[1]).string() + "/";
    const std::string program = std::string(VELMOR_PROGRAM_DIR) + "/", media = std::string(VELMOR_MEDIA_DIR) + "/";
    if (!fs::exists(program + "CDDRIVE.CHK") || !fs::exists(media + "SYS")) {
        std::fprintf(stderr, "velmor_screenshots: no program folder %s or media %s; build the game first\n",
                     program.c_str(), media.c_str());
        return 1;
    }
    std::error_code error;
    fs::create_directories(out, error);
    // The built program's data and the generated media as the launcher would have unpacked
    // them; the player's folder is a fresh one, and nothing is copied into it.
    const fs::path saves = fs::temp_directory_path() / ("velmor-screenshots-" + std::to_string(::getpid()));
    fs::create_directories(saves, error);
    platform::resetProcessState();
    layerPaths.moduleFolder = program;
    layerPaths.userFolder = saves.string() + "/";
    layerPaths.resourceFolder = media;
    layerPaths.musicInSaveFolder = false;

    std::string lastScreen;
    {
        platform::TestHost host;
        Player player(host);
        g_player = &player;
        platform::Install<platform::InputDevice> playerInput(player);
        host.input().setIdleTail(0);
        host.input().release(100000);
        host.window().onFrame = onFrame;
        PlayerScreens screens;
        platform::Install<FlowScreens> installScreens(screens);
        PlayerActions actions;
        platform::Install<ChapterActions> installActions(actions);
        // The game ends when the race's picture is taken (or the polls run out).
        host.run([] { programEntry("velmor-screenshots-" + std::to_string(::getpid())); });
        host.window().onFrame = nullptr;
        lastScreen = player.screen();
        g_player = nullptr;
    }
    fs::remove_all(saves, error);

    int failed = 0;
    for (const char* name : {"title", "story", "race"}) {
        const std::string path = out + name + ".png";
        const auto picture = g_pictures.find(name);
        if (picture == g_pictures.end() || !platform::writePng(path, picture->second)) {
            std::fprintf(stderr, "velmor_screenshots: no picture of the %s (the game ended on the screen %s)\n",
                         name, lastScreen.c_str());
            ++failed;
            continue;
        }
        std::printf("%s: %dx%d\n", path.c_str(), picture->second.width, picture->second.height);
    }
    return failed == 0 ? 0 : 1;
}
