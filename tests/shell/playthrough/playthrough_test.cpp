// The game played as a player plays it: the real program entry and flow on the test host,
// with the generated media and the plain folders of the built program folder. A player
// device answers each screen as a person would (Enter through the settings and the opening,
// the title menu's keys, Down held to read, a choice picked, the race driven by the race
// kit's driver, a button on every picture that waits for one). The chapter and flow steps
// are the game's own, wrapped only to tell the player which screen is up and to look at
// what is on screen and on disk between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/game_state.h"
#include "core/records.h"
#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "platform/window/process.h"
#include "race/race_records.h"
#include "race/race_session.h"
#include "shell/entry.h"
#include "shell/main_flow.h"
#include "story/chapter_flow.h"
#include "story/title_menu.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace fs = std::filesystem;
using platform::Key;

namespace {

// One poll with nothing held.
constexpr Key kIdle = Key::Count;

// Each key held for one poll and let go for the next: a menu acts on the first and its wait
// for the release takes the second.
std::vector<Key> presses(std::initializer_list<Key> keys) {
    std::vector<Key> polls;
    for (Key k : keys) {
        polls.push_back(k);
        polls.push_back(kIdle);
    }
    return polls;
}

// What the player does once the phase's own key taps are done.
enum class Then { Nothing, TapEnter, ReadOn, TapZ, Drive };

class Player final : public platform::InputDevice {
public:
    explicit Player(platform::TestHost& host) : host_(host) { bot_.useBoosts = true; }

    // A new screen: what is held on each of its first polls (kIdle: nothing), then `then`.
    void enter(const std::string& phase, std::vector<Key> taps, Then then) {
        phase_ = phase;
        taps_ = std::move(taps);
        then_ = then;
        start_ = host_.input().polls();
    }
    const std::string& phase() const { return phase_; }

    bool keyHeld(Key key) override {
        // The poll being read was counted before its keys are read.
        const uint64_t p = host_.input().polls() - start_ - 1;
        if (p < taps_.size()) return taps_[p] == key;
        const uint64_t q = p - taps_.size();
        switch (then_) {
            case Then::Nothing: return false;
            case Then::TapEnter: return key == Key::Enter && q % 2 == 0;
            case Then::ReadOn: return key == Key::Down;
            case Then::TapZ: return key == Key::Z && q % 2 == 0;
            case Then::Drive:
                if (raceStorage().race.carsSetUp > 0) return bot_.keyHeld(key);
                return key == Key::Z && q % 2 == 0;
        }
        return false;
    }
    int joystickCount() override { return 0; }
    bool joystickCaps(platform::JoystickCaps&) override { return false; }
    bool readJoystick(platform::JoystickPosition&) override { return false; }

private:
    platform::TestHost& host_;
    racekit::DriverBot bot_;
    std::string phase_ = "start";
    std::vector<Key> taps_;
    Then then_ = Then::Nothing;
    uint64_t start_ = 0;
};

// What the wrapped steps saw, for the assertions after the run.
struct Seen {
    Player* player = nullptr;
    platform::TestHost* host = nullptr;
    // The game's own steps, which the player's wrap.
    GameFlowScreens game;
    GameChapterActions actions;
    bool wholeStory = false;  // play every chapter to the end, else chapter 1's save and load
    int titleCalls = 0, choiceCalls = 0, races = 0, endingDrives = 0;
    std::vector<TitleCode> titleCodes;
    std::vector<SessionResult> raceResults;
    std::vector<int> racedCourses;
    std::vector<std::string> scripts;
    std::map<std::string, uint64_t> framesByPhase;
    std::map<std::string, platform::CapturedFrame> pictures;
    bool raceSeen = false;
    std::string extrasAfterChapter;  // OMAKE.DAT when the title came back (the last time)
    std::string slotAfterSave;       // Save01.dat after the system menu closed
    std::string saveFolder;
    int resumeAtLoad = -1, chapterAtLoad = -1;
};
Seen seen;

std::string phaseKind(const std::string& phase) { return phase.substr(0, phase.find(':')); }

// Keeps the frame a picture of each phase is taken from: the 40th of the phase (past any
// fade in), or the last when the phase had fewer.
void onFrame(const platform::CapturedFrame& frame) {
    const std::string kind = phaseKind(seen.player->phase());
    ++seen.framesByPhase[kind];
    const uint64_t n = ++seen.framesByPhase[seen.player->phase()];
    if (kind == "race" && raceStorage().race.carsSetUp > 0) {
        seen.raceSeen = true;
        // Well into the race, before the finish.
        if (!raceWide.replayMode && raceWide.inputEnabled && raceWide.raceClock >= 400 && !seen.pictures.count("race"))
            seen.pictures["race"] = frame;
        return;
    }
    if (kind == "race") return;  // the menus around the race are not its picture
    if (kind == "read" && seen.player->phase() != "read:tx1050.txt") return;
    if (n <= 40) seen.pictures[kind] = frame;
}

// The keys that open the title menu's chapters page and start chapter `chapter` there,
// with the list's row at `row`.
std::vector<Key> startChapterKeys(int chapter, int row) {
    std::vector<Key> keys = presses({Key::Down, Key::Z});
    for (; row < chapter - 1; ++row) keys.insert(keys.end(), {Key::Down, kIdle});
    keys.insert(keys.end(), {Key::Z, kIdle, Key::Z, kIdle});
    return keys;
}

TitleCode titleMenuAsPlayer() {
    const int call = ++seen.titleCalls;
    if (call > 1) seen.extrasAfterChapter = readFileBytes(seen.saveFolder + "OMAKE.DAT");
    if (call == 1) {
        // Chapters page, chapter 1 marked, then started.
        seen.player->enter("title", startChapterKeys(1, 0), Then::Nothing);
    } else if (seen.wholeStory && call <= 6) {
        // The chapter after the one just finished.
        seen.player->enter("title:" + std::to_string(call), startChapterKeys(call, call - 2), Then::Nothing);
    } else {
        // The quit item, its page, quit.
        seen.player->enter("title:quit", presses({Key::Up, Key::Z, Key::Z}), Then::Nothing);
    }
    const TitleCode code = seen.game.titleMenu();
    seen.titleCodes.push_back(code);
    return code;
}

int runScriptAsPlayer(const char* file, int clearAfter, int nameType) {
    seen.scripts.push_back(file);
    seen.player->enter(std::string("read:") + file, {}, Then::ReadOn);
    return seen.actions.runScript(file, clearAfter, nameType);
}

Choice chooseAsPlayer(int count) {
    const int call = ++seen.choiceCalls;
    if (call == 1 && !seen.wholeStory) {
        // The system menu row (the choice waits for button 1 to be let go before the menu
        // opens): save page, slot 1 marked and saved, back to the story; the choice's wait for
        // button 1 to be let go; then the first option.
        seen.player->enter("choice:save",
                           {Key::Z, kIdle, Key::Down, kIdle, Key::Z, kIdle, Key::Z, kIdle, Key::Z, kIdle, Key::Z, kIdle,
                            kIdle, Key::Down, kIdle, Key::Z},
                           Then::Nothing);
        const Choice option = seen.actions.chooseOption(count);
        seen.slotAfterSave = readFileBytes(seen.saveFolder + "Save01.dat");
        return option;
    }
    if (!seen.wholeStory && seen.races >= 1) {
        // Back in the loaded chapter: the system menu's quit page, quit to the title.
        seen.player->enter("choice:quit", {Key::Z, kIdle, Key::Up, kIdle, Key::Z, kIdle, Key::Z}, Then::Nothing);
    } else {
        seen.player->enter("choice", {Key::Down, kIdle, Key::Z}, Then::Nothing);
    }
    return seen.actions.chooseOption(count);
}

// The pre-race menu's tuning item, and there: engine class 1, power 3, steering 3, brake 2
// (eight of the ten points; the other two stay boosts), back to the top row and out. A row
// moves on a press and its release; a value takes a press and two free polls.
std::vector<Key> tuningKeys() {
    std::vector<Key> keys = {kIdle, Key::Down, kIdle, Key::Down, kIdle, Key::Down, kIdle, Key::Z, kIdle};
    auto row = [&] { keys.insert(keys.end(), {Key::Down, kIdle}); };
    auto more = [&](int times) {
        for (int i = 0; i < times; ++i) keys.insert(keys.end(), {Key::Right, kIdle, kIdle});
    };
    row(), more(1), row(), more(3), row(), more(3), row(), more(2), row(), row();
    keys.insert(keys.end(), {Key::Z, kIdle});
    return keys;
}

SessionResult raceAsPlayer(int freePlay, int storyCourse) {
    const int call = ++seen.races;
    seen.raceSeen = false;
    if (seen.wholeStory) {
        // The car tuned before the first race, then every race driven.
        seen.player->enter("race:" + std::to_string(storyCourse), call == 1 ? tuningKeys() : std::vector<Key>{},
                           Then::Drive);
    } else {
        // At the pre-race menu: its system menu, and the slot saved at the first choice loaded.
        seen.player->enter("race:load",
                           {kIdle, Key::Up, kIdle, Key::Z, kIdle, Key::Down, kIdle, Key::Down, kIdle, Key::Z, kIdle,
                            Key::Z, kIdle, Key::Z, kIdle},
                           Then::Nothing);
    }
    const SessionResult result = seen.actions.raceSession(freePlay, storyCourse);
    seen.raceResults.push_back(result);
    seen.racedCourses.push_back(storyCourse);
    if (result == SessionResult::Loaded) {
        seen.chapterAtLoad = game.story.chapter;
        seen.resumeAtLoad = game.story.resumePoint;
    }
    return result;
}

void endingDriveAsPlayer() {
    ++seen.endingDrives;
    seen.player->enter("ending", {}, Then::Nothing);
    seen.actions.endingDrive();
}

void waitForButtonAsPlayer() {
    seen.player->enter("lost", {}, Then::TapZ);
    seen.actions.waitForButton();
}

void setPhase(const char* phase, Then then) { seen.player->enter(phase, {}, then); }

bool dialogAsPlayer() {
    setPhase("dialog", Then::TapEnter);
    const bool started = seen.game.runOptionsDialog();
    // For the whole story the player picks the small view, as its radio button would (the
    // dialog without a display has only start and end): a quarter of the pixels to draw
    // in software for every race.
    if (seen.wholeStory) game.viewSizeOption = 3;
    return started;
}
void openingAsPlayer() {
    setPhase("opening", Then::TapEnter);
    seen.game.playOpening();
}
void showPictureAsPlayer(const char* name) {
    setPhase("picture", Then::Nothing);
    seen.actions.showPicture(name);
}
void showPictureNowAsPlayer(const char* name) {
    setPhase("picture", Then::Nothing);
    seen.actions.showPictureNow(name);
}

class PlayerScreens final : public GameFlowScreens {
public:
    bool runOptionsDialog() override { return dialogAsPlayer(); }
    void playOpening() override { openingAsPlayer(); }
    TitleCode titleMenu() override { return titleMenuAsPlayer(); }
};

class PlayerActions final : public GameChapterActions {
public:
    int runScript(const char* file, int clearAfter, int nameType) override {
        return runScriptAsPlayer(file, clearAfter, nameType);
    }
    Choice chooseOption(int count) override { return chooseAsPlayer(count); }
    SessionResult raceSession(int freePlay, int storyCourse) override { return raceAsPlayer(freePlay, storyCourse); }
    void waitForButton() override { waitForButtonAsPlayer(); }
    void showPicture(const char* name) override { showPictureAsPlayer(name); }
    void showPictureNow(const char* name) override { showPictureNowAsPlayer(name); }
    void endingDrive() override { endingDriveAsPlayer(); }
};

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        media_ = std::string(VELMOR_MEDIA_DIR) + "/";
        const std::string built = std::string(VELMOR_PROGRAM_DIR) + "/";
        if (!fs::exists(media_ + "SYS/sys08.bmp") || !fs::exists(built + "CDDRIVE.CHK"))
            GTEST_SKIP() << "no generated media or program folder";
        // The program folder as the build lays it out, less the archive: its resources are the
        // generated tree itself, as the launcher would have unpacked it.
        useProgramFolder(program_.path());
        fs::copy_file(built + "CDDRIVE.CHK", program_.file("CDDRIVE.CHK"));
        for (const char* folder : {"PCM", "SE", "BGM"})
            fs::copy(built + folder, program_.file(folder), fs::copy_options::recursive);
        layerPaths.resourceFolder = media_;
    }

    // Plays the game from the program entry as the player of `seen` with a budget of polls
    // (a screen that never ends runs the script out and quits); the entry's result.
    int play(bool wholeStory, uint64_t pollBudget) {
        platform::TestHost host;
        Player player(host);
        platform::Install<platform::InputDevice> playerInput(player);
        host.input().setIdleTail(0);
        host.input().release(pollBudget);
        host.window().onFrame = onFrame;

        seen = Seen{};
        seen.wholeStory = wholeStory;
        seen.player = &player;
        seen.host = &host;
        seen.saveFolder = program_.file("VELMOR-ZH/");

        PlayerScreens screens;
        platform::Install<FlowScreens> installScreens(screens);
        PlayerActions actions;
        platform::Install<ChapterActions> installActions(actions);

        int code = -1;
        std::optional<int> ended = host.run([&] {
            code = programEntry("test-playthrough-" + std::to_string(::getpid()));
        });
        host.window().onFrame = nullptr;

        if (ended && !host.window().frames().empty())
            platform::writePng(std::string(VELMOR_PNG_DIR) + "/playthrough_stuck.png", host.window().frames().back());
        EXPECT_FALSE(ended.has_value()) << "the game ended the process with " << ended.value_or(0)
                                        << " in phase " << player.phase();
        EXPECT_TRUE(host.window().messages().empty())
            << host.window().messages().front().first << ": " << host.window().messages().front().second;
        return code;
    }

    void savePictures(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            ASSERT_TRUE(seen.pictures.count(name)) << name;
            EXPECT_TRUE(platform::writePng(std::string(VELMOR_PNG_DIR) + "/playthrough_" + name + ".png",
                                           seen.pictures[name]));
        }
    }

    static ExtrasRecord extrasSeen() {
        ExtrasRecord extras{};
        EXPECT_EQ(seen.extrasAfterChapter.size(), sizeof(ExtrasRecord));
        if (seen.extrasAfterChapter.size() == sizeof(extras))
            std::memcpy(&extras, seen.extrasAfterChapter.data(), sizeof(extras));
        return extras;
    }

    TempFolder program_;
    std::string media_;
};

TEST_F(Playthrough, ChapterOneWithASaveThenALoadAtItsRaceThenQuit) {
    EXPECT_EQ(play(false, 60000), 0);

    // Title twice: chapter 1, then quit once the loaded chapter was left for it.
    EXPECT_EQ(seen.titleCodes, (std::vector<TitleCode>{TitleCode::Chapter1, TitleCode::Quit}));
    // The chapter from its first script up to its race, every choice answered.
    ASSERT_FALSE(seen.scripts.empty());
    EXPECT_EQ(seen.scripts.front(), "tx1000.txt");
    EXPECT_NE(std::find(seen.scripts.begin(), seen.scripts.end(), "tx1260.txt"), seen.scripts.end());
    EXPECT_EQ(seen.choiceCalls, 6);  // five in the chapter, one after the load
    // At the pre-race menu a slot was loaded from its system menu instead of racing.
    EXPECT_EQ(seen.raceResults, (std::vector<SessionResult>{SessionResult::Loaded}));

    // On disk when the title came back: chapter 1 entered, not finished.
    EXPECT_EQ(extrasSeen().chapterProgress[0], 1);
    // The slot saved at the first choice: chapter 1, block 1; loading it brought that back.
    ASSERT_EQ(seen.slotAfterSave.size(), 1024u);
    StoryState slot{};
    std::memcpy(&slot, seen.slotAfterSave.data(), sizeof(slot));
    EXPECT_EQ(slot.chapter, 1);
    EXPECT_EQ(slot.resumePoint, 1);
    EXPECT_NE(slot.saveMonth, 0);
    EXPECT_EQ(seen.chapterAtLoad, 1);
    EXPECT_EQ(seen.resumeAtLoad, 1);

    // Something was on screen in every phase, and a picture of each.
    // (The settings dialog draws in a window of its own, not the game's frames.)
    for (const char* kind : {"opening", "title", "read", "choice", "race", "picture"})
        EXPECT_GT(seen.framesByPhase[kind], 0u) << kind;
    savePictures({"title", "read"});
}

TEST_F(Playthrough, TheWholeStoryFromTheOpeningToTheEndingDrive) {
    EXPECT_EQ(play(true, 250000), 0);

    // Each chapter started from the title in turn, then quit.
    EXPECT_EQ(seen.titleCodes, (std::vector<TitleCode>{TitleCode::Chapter1, TitleCode::Chapter2, TitleCode::Chapter3,
                                                      TitleCode::Chapter4, TitleCode::Chapter5, TitleCode::Chapter6,
                                                      TitleCode::Quit}));
    // Every story race, in the story's order, with the car tuned before the first; each
    // race that must be won was won at the first try (chapter 4's second may go either way).
    EXPECT_EQ(seen.racedCourses, (std::vector<int>{0, 2, 3, 1, 4, 5, 6, 7, 8, 9}));
    for (size_t i = 0; i < seen.raceResults.size() && i < seen.racedCourses.size(); ++i) {
        if (seen.racedCourses[i] == 6)
            EXPECT_TRUE(seen.raceResults[i] == SessionResult::Won || seen.raceResults[i] == SessionResult::NotFirst);
        else
            EXPECT_EQ(seen.raceResults[i], SessionResult::Won) << "story race " << seen.racedCourses[i];
    }
    EXPECT_EQ(game.story.engineClass, 1);
    EXPECT_EQ(game.story.unspentPoints, 2);
    // The story to its last scripts and the ending drive.
    ASSERT_FALSE(seen.scripts.empty());
    EXPECT_EQ(seen.scripts.front(), "tx1000.txt");
    for (const char* script : {"tx1270.txt", "tx2390.txt", "tx3320.txt", "tx5270.txt", "tx6230.txt"})
        EXPECT_NE(std::find(seen.scripts.begin(), seen.scripts.end(), script), seen.scripts.end()) << script;
    EXPECT_EQ(seen.endingDrives, 1);
    EXPECT_GT(seen.framesByPhase["ending"], 0u);

    // On disk when the title came back the last time: every chapter complete, and the
    // scene replays the chosen path opens.
    const ExtrasRecord extras = extrasSeen();
    for (int chapter = 0; chapter < 6; ++chapter) EXPECT_EQ(extras.chapterProgress[chapter], 2) << chapter + 1;
    for (int replay : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(extras.replayUnlock[replay], 1) << replay;

    savePictures({"race"});
}

}  // namespace
