// The main flow as a state machine over the screens' result codes. The screens are fakes
// that play back scripted results and record what the flow asked of them; the extras file
// is the real one, in a temporary program folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input.h"
#include "platform/testhost/test_host.h"
#include "shell/main_flow.h"
#include "race/race_session.h"
#include "story/chapter_flow.h"
#include "story/save_files.h"
#include "story/title_menu.h"
#include "support/temp_folder.h"

namespace {

// What the fake screens return and what they saw.
struct Fakes {
    // Played back front first, one per title menu; once empty, the menu returns Quit, so every run
    // ends.
    std::deque<TitleCode> titleCodes;
    // Each chapter run returns the next result; Loaded loads `loadChapter`/`loadResume`.
    struct ChapterRun {
        // Returned by this run; only Loaded makes the fake move the story to loadChapter and
        // loadResume.
        ChapterResult result;
        int loadChapter = 0;
        int loadResume = 0;
    };
    // Once empty, each chapter run returns Finished.
    std::deque<ChapterRun> chapterResults;
    // Once empty, each race returns Left, which ends free play and goes back to the title.
    std::deque<SessionResult> raceResults;
    bool dialogStarts = true;
    bool startUpWorks = true;
    // Makes locateMediaAndSaveFolder mark the start as aborted.
    bool abortStart = false;

    // Every fake screen call, in order, as name strings; most assertions compare this list.
    std::vector<std::string> calls;
    // Counts writeExtrasFile calls; each one also writes the real file.
    int extrasWrites = 0;
    // The extras file's first word as it was on disk each time the title menu opened.
    std::vector<int32_t> progressOnDiskAtTitle;
};
// Points at the running test's Fakes; SetUp sets it and TearDown clears it. Every FakeScreens
// method dereferences it, so fakes must only run inside a test.
Fakes* fakes = nullptr;

void call(const std::string& what) { fakes->calls.push_back(what); }

class FakeScreens : public FlowScreens {
public:
    void initJoystick() override { call("joystick"); }
    void disableInputMethod() override { call("ime"); }
    // Stands in for the step after which the flow checks game.startAborted;
    // AbortedStartDestroysTheWindowAndDoesNothingElse shows the flow stops right after this call
    // when it is set.
    void locateMediaAndSaveFolder() override {
        call("locate");
        game.startAborted = fakes->abortStart ? 1 : 0;
    }
    void enumerateDisplayDrivers() override { call("drivers"); }
    bool runOptionsDialog() override { call("dialog"); return fakes->dialogStarts; }
    void placeMainWindow(int, int, int, int) override { call("place"); }
    void playOpening() override { call("opening"); }
    void startDisplay3D() override { call("3d"); }
    void prepareBlends(int) override { call("blends"); }
    void initSoundDevice() override { call("sound"); }
    bool startUpInitialise() override { call("startup"); return fakes->startUpWorks; }
    void teardown() override { call("teardown"); }
    // The :: prefix calls the real free function, not this override, so the flow's real extras
    // logic runs.
    void readExtrasFile() override { call("read extras"); ::readExtrasFile(); }
    void writeExtrasFile() override {
        call("write extras");
        ++fakes->extrasWrites;
        ::writeExtrasFile();
    }
    void setDefaultRecords() override { call("records"); }
    // Reads OMAKE.DAT before answering, so the test sees what was on disk when the menu opened,
    // not what is in memory.
    TitleCode titleMenu() override {
        ExtrasRecord onDisk{};
        readSaveFile("OMAKE.DAT", &onDisk);
        fakes->progressOnDiskAtTitle.push_back(onDisk.chapterProgress[0]);
        const TitleCode code = fakes->titleCodes.empty() ? TitleCode::Quit : fakes->titleCodes.front();
        if (!fakes->titleCodes.empty()) fakes->titleCodes.pop_front();
        call("title -> " + std::to_string(static_cast<int>(code)));
        return code;
    }
    ChapterResult runChapter(int chapter, int resume) override {
        call("chapter " + std::to_string(chapter) + "@" + std::to_string(resume));
        // Changes progress only in memory, so ExtrasFileIsOnDiskBeforeEveryTitleMenu can tell
        // whether the flow wrote it out before the next title menu.
        game.extras.chapterProgress[0] = 2;  // progress made inside the story
        auto run = fakes->chapterResults.empty() ? Fakes::ChapterRun{ChapterResult::Finished}
                                                 : fakes->chapterResults.front();
        if (!fakes->chapterResults.empty()) fakes->chapterResults.pop_front();
        // Loaded acts like loading a save slot: the story position changes, and the flow
        // dispatches on it.
        if (run.result == ChapterResult::Loaded) {
            game.story.chapter = run.loadChapter;
            game.story.resumePoint = run.loadResume;
        }
        return run.result;
    }
    // The logged result is the enum's integer, so Left shows as -1, Loaded as 0, Won as 1 and
    // NotFirst as 2.
    SessionResult raceSession(int freePlay, int course) override {
        const SessionResult result = fakes->raceResults.empty() ? SessionResult::Left : fakes->raceResults.front();
        if (!fakes->raceResults.empty()) fakes->raceResults.pop_front();
        call("race " + std::to_string(freePlay) + "/" + std::to_string(course) + " -> " +
             std::to_string(static_cast<int>(result)));
        return result;
    }
};

class MainFlowTest : public ::testing::Test {
protected:
    // The flow's extras file lands in the VELMOR-ZH subfolder, which must exist first. The window
    // is created here so tests can check that the flow destroyed it.
    void SetUp() override {
        useProgramFolder(folder.path());
        std::filesystem::create_directory(folder.file("VELMOR-ZH"));
        fakes = &f;
        host.window().create("D3D", 0, 0, 1, 1);
    }
    void TearDown() override { fakes = nullptr; }

    std::vector<std::string> run() {
        FakeScreens screens;
        // Makes the flow's screen calls reach these fakes while mainFlow runs.
        platform::Install<FlowScreens> installed(screens);
        mainFlow();
        return f.calls;
    }

    // The calls from the first title menu on.
    std::vector<std::string> titleLoop() {
        std::vector<std::string> out;
        bool in = false;
        for (const auto& c : f.calls) {
            // rfind with position 0 is a starts-with check for "title -> …" and "title polls".
            if (c.rfind("title", 0) == 0) in = true;
            if (in && c != "write extras" && c != "teardown") out.push_back(c);
        }
        return out;
    }

    TempFolder folder;
    platform::TestHost host;
    Fakes f;
};

using Calls = std::vector<std::string>;

TEST_F(MainFlowTest, StartUpOrderThenQuit) {
    f.titleCodes = {TitleCode::Quit};
    // Start-up runs in this fixed order. Extras are read, records reset and extras written before
    // the first title menu, and written once more after Quit, before teardown.
    Calls expected = {"joystick", "ime",     "locate",       "drivers", "dialog",
                      "place",    "opening", "3d",           "blends",  "sound",
                      "startup",  "read extras", "records",  "write extras",
                      "title -> 1", "write extras", "teardown"};
    EXPECT_EQ(run(), expected);
    EXPECT_TRUE(host.window().destroyed());
    EXPECT_EQ(game.screenWidth, 640);
    EXPECT_EQ(game.screenHeight, 480);
}

// Continue uses the loaded story position. Chapter 4 with resume 9 gives "chapter 4@9", while
// chapter 7 or 0 is not valid and ends the game.
TEST_F(MainFlowTest, TitleCodeDispatch) {
    struct Case {
        const char* name;
        std::deque<TitleCode> titleCodes;
        int loadedChapter;
        Calls expected;
    };
    const Case cases[] = {
        {"1 quits", {TitleCode::Quit}, 0, {"title -> 1"}},
        // Codes the menu does not give end the game as Quit does.
        {"17 quits like 1", {TitleCode{17}}, 0, {"title -> 17"}},
        {"19 quits", {TitleCode{19}}, 0, {"title -> 19"}},
        {"0 quits", {TitleCode{0}}, 0, {"title -> 0"}},
        {"11 starts chapter 1 from its beginning", {TitleCode::Chapter1, TitleCode::Quit}, 0,
         {"title -> 11", "chapter 1@0", "title -> 1"}},
        {"16 starts chapter 6", {TitleCode::Chapter6, TitleCode::Quit}, 0, {"title -> 16", "chapter 6@0", "title -> 1"}},
        {"2 continues the loaded chapter", {TitleCode::Continue, TitleCode::Quit}, 4,
         {"title -> 2", "chapter 4@9", "title -> 1"}},
        {"2 with no valid chapter quits", {TitleCode::Continue, TitleCode::Quit}, 7, {"title -> 2"}},
        {"2 with chapter 0 quits", {TitleCode::Continue, TitleCode::Quit}, 0, {"title -> 2"}},
        {"3 is free play", {TitleCode::FreePlay, TitleCode::Quit}, 0, {"title -> 3", "race 1/0 -> -1", "title -> 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with fresh fakes and the fixture's program folder, so queues and calls
        // from the earlier case do not carry over.
        f = Fakes{};
        useProgramFolder(folder.path());
        game.story.chapter = c.loadedChapter;
        // A nonzero resume point shows which codes use it: Continue gives @9, and new chapters
        // give @0.
        game.story.resumePoint = 9;
        f.titleCodes = c.titleCodes;
        run();
        EXPECT_EQ(titleLoop(), c.expected);
        // Every case, quitting ones included, ends with teardown.
        EXPECT_EQ(f.calls.back(), "teardown");
    }
}

TEST_F(MainFlowTest, NewChapterStartsAtResumePointZero) {
    // Proves a new chapter ignores a leftover resume point: 21 is set, yet chapter 3 starts at 0.
    game.story.resumePoint = 21;
    f.titleCodes = {TitleCode::Chapter3, TitleCode::Quit};
    run();
    EXPECT_EQ(titleLoop(), (Calls{"title -> 13", "chapter 3@0", "title -> 1"}));
}

TEST_F(MainFlowTest, FreePlayRepeatsUntilTheRaceReturnsMinusOne) {
    f.titleCodes = {TitleCode::FreePlay, TitleCode::Quit};
    // Loaded (0), Won (1) and NotFirst (2) each lead to another free-play race; only Left (-1)
    // returns to the title.
    f.raceResults = {SessionResult::Loaded, SessionResult::Won, SessionResult::NotFirst, SessionResult::Left};
    run();
    EXPECT_EQ(titleLoop(), (Calls{"title -> 3", "race 1/0 -> 0", "race 1/0 -> 1", "race 1/0 -> 2",
                                  "race 1/0 -> -1", "title -> 1"}));
}

TEST_F(MainFlowTest, ChapterResultOneDispatchesOnTheLoadedSlot) {
    f.titleCodes = {TitleCode::Chapter1, TitleCode::Quit};
    // Chapter 1 loads a slot of chapter 5 at block 7; chapter 5 then loads chapter 2 at 21;
    // chapter 2 finishes.
    f.chapterResults = {{ChapterResult::Loaded, 5, 7}, {ChapterResult::Loaded, 2, 21}, {ChapterResult::Finished}};
    run();
    EXPECT_EQ(titleLoop(), (Calls{"title -> 11", "chapter 1@0", "chapter 5@7", "chapter 2@21",
                                  "title -> 1"}));
}

TEST_F(MainFlowTest, ChapterResultOneWithInvalidChapterReturnsToTitle) {
    f.titleCodes = {TitleCode::Chapter1, TitleCode::Quit};
    // Chapter 9 is out of range, so the load is dropped and the title menu comes back.
    f.chapterResults = {{ChapterResult::Loaded, 9, 0}};
    run();
    EXPECT_EQ(titleLoop(), (Calls{"title -> 11", "chapter 1@0", "title -> 1"}));
}

TEST_F(MainFlowTest, OtherChapterResultsReturnToTitle) {
    f.titleCodes = {TitleCode::Chapter1, TitleCode::Chapter2, TitleCode::Quit};
    f.chapterResults = {{ChapterResult::Finished}, {ChapterResult::Quit}};
    run();
    EXPECT_EQ(titleLoop(),
              (Calls{"title -> 11", "chapter 1@0", "title -> 12", "chapter 2@0", "title -> 1"}));
}

TEST_F(MainFlowTest, ExtrasFileIsOnDiskBeforeEveryTitleMenu) {
    f.titleCodes = {TitleCode::Chapter1, TitleCode::FreePlay, TitleCode::Quit};
    run();
    // Before every title menu, and once more when quitting.
    EXPECT_EQ(f.extrasWrites, 4);
    // Progress made in chapter 1 was on disk when the title menu showed again.
    EXPECT_EQ(f.progressOnDiskAtTitle, (std::vector<int32_t>{0, 2, 2}));
    ExtrasRecord onDisk{};
    ASSERT_EQ(readSaveFile("OMAKE.DAT", &onDisk), 1);
    EXPECT_EQ(onDisk.chapterProgress[0], 2);
    EXPECT_EQ(readFileBytes(folder.file("VELMOR-ZH/OMAKE.DAT")).size(), 1024u);
}

TEST_F(MainFlowTest, AbortedStartDestroysTheWindowAndDoesNothingElse) {
    f.abortStart = true;
    // The abort is seen right after locate; nothing else runs, but the window is still destroyed.
    EXPECT_EQ(run(), (Calls{"joystick", "ime", "locate"}));
    EXPECT_TRUE(host.window().destroyed());
}

TEST_F(MainFlowTest, CancelledSettingsEndBeforeAnyDisplayChange) {
    f.dialogStarts = false;
    EXPECT_EQ(run(), (Calls{"joystick", "ime", "locate", "drivers", "dialog"}));
    EXPECT_TRUE(host.window().destroyed());
    // A width of 0 shows the 640x480 mode was never set.
    EXPECT_EQ(game.screenWidth, 0);
}

TEST_F(MainFlowTest, FailedStartUpTearsDownWithoutWritingExtras) {
    f.startUpWorks = false;
    auto calls = run();
    EXPECT_EQ(f.extrasWrites, 0);
    EXPECT_EQ(calls.back(), "teardown");
    // Start-up failure skips every extras step, so no file is created.
    EXPECT_FALSE(fileExistsAt(folder.file("VELMOR-ZH/OMAKE.DAT")));
}

TEST_F(MainFlowTest, QuitMessageInsideAScreenEndsAtOnceWithoutWriting) {
    // A title menu that only polls, so a quit can arrive inside a screen.
    struct PollingTitle final : FakeScreens {
        TitleCode titleMenu() override {
            call("title polls");
            InputState state{};
            // Only the host's quit ends this loop; mainFlow never gets control back.
            for (;;) pollInput(state);
            return TitleCode::Quit;
        }
    } screens;
    platform::Install<FlowScreens> installed(screens);
    // The scripted input ends in a quit with code 0, which host.run returns as the process's end.
    host.input().release(5).quit(0);
    auto code = host.run([] { mainFlow(); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(f.extrasWrites, 1) << "only the write before the title menu";
    EXPECT_EQ(f.calls.back(), "title polls") << "no teardown";
}

TEST_F(MainFlowTest, ViewRectangleFromViewSize) {
    struct Case {
        int option;
        ViewRect rect;
    };
    const Case cases[] = {{1, {0, 0, 640, 480}},   {2, {80, 60, 480, 360}},
                          {3, {160, 120, 320, 240}}, {0, {160, 120, 320, 240}},
                          {7, {160, 120, 320, 240}}};
    for (const auto& c : cases) {
        setViewRect(c.option);
        SCOPED_TRACE(c.option);
        EXPECT_EQ(game.view.x, c.rect.x);
        EXPECT_EQ(game.view.y, c.rect.y);
        EXPECT_EQ(game.view.width, c.rect.width);
        EXPECT_EQ(game.view.height, c.rect.height);
    }
}

}  // namespace
