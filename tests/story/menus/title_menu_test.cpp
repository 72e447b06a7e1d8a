// The title menu: a code for each choice, free play and extras only once every chapter is
// finished, loading from the list, scene replays and the music rows.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "story/menu_common.h"
#include "story/save_files.h"
#include "story/save_slots.h"
#include "story/title_menu.h"

namespace {

std::vector<std::string> g_played;
class RecordedScripts final : public menus::ScriptPlayer {
public:
    void play(const char* file, int clearAfter, int nameType) override {
        g_played.push_back(std::string(file) + "/" + std::to_string(clearAfter) + "/" +
                           std::to_string(nameType));
    }
};

class TitleMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_played.clear();
    }
    RecordedScripts scripts_;
    platform::Install<menus::ScriptPlayer> installScripts_{scripts_};
    void finishChapters(int count) {
        for (int c = 0; c < 6; ++c) game.extras.chapterProgress[c] = c < count ? 2 : 1;
    }
    // None when the menu never returned.
    std::optional<TitleCode> runMenu() {
        std::optional<TitleCode> code;
        run([&] { code = titleMenu(); });
        return code;
    }
};

TEST_F(TitleMenuTest, CodesForEachChoice) {
    struct Case {
        const char* what;
        int finished;
        std::vector<Key> keys;
        TitleCode code;
    } cases[] = {
        {"quit from item 5", 0, {Key::Up, Key::Z, Key::Z}, TitleCode::Quit},
        {"quit page entered with right", 0, {Key::Up, Key::Right, Key::Z}, TitleCode::Quit},
        {"chapter 4, never entered", 0, {Key::Down, Key::Z, Key::Down, Key::Down, Key::Down, Key::Z, Key::Z},
         TitleCode::Chapter4},
        {"chapter 1", 0, {Key::Down, Key::Right, Key::Right, Key::Z}, TitleCode::Chapter1},
        {"chapter 6 by wrapping up", 0, {Key::Down, Key::Z, Key::Up, Key::Z, Key::Z}, TitleCode::Chapter6},
        {"free play", 6, {Key::Down, Key::Down, Key::Down, Key::Z}, TitleCode::FreePlay},
        {"picture page, then quit", 0, {Key::Z, Key::Z, Key::Up, Key::Z, Key::Z}, TitleCode::Quit},
        {"a chapter unmarked, backed out, then quit", 0,
         {Key::Down, Key::Z, Key::Z, Key::X, Key::X, Key::Up, Key::Up, Key::Z, Key::Z}, TitleCode::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartProgram();
        finishChapters(c.finished);
        for (Key k : c.keys) press({k});
        EXPECT_EQ(runMenu(), c.code);
    }
}

TEST_F(TitleMenuTest, FreePlayAndExtrasOnlyWhenAllChaptersAreFinished) {
    struct Case {
        int finished;
        Key move;
        int steps;
        std::optional<TitleCode> code;  // button 1 on the item reached: free play, else the quit page's quit
    } cases[] = {
        {5, Key::Down, 3, TitleCode::Quit},  // from 2 down lands on 5
        {5, Key::Up, 2, std::nullopt},  // 0 -> 5 -> 2: the load page opens, nothing returns
        {6, Key::Down, 3, TitleCode::FreePlay},
        {6, Key::Up, 3, TitleCode::FreePlay},  // 0 -> 5 -> 4 -> 3
        {0, Key::Up, 1, TitleCode::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finished << " finished, " << c.steps << " steps");
        restartProgram();
        finishChapters(c.finished);
        press(c.move, c.steps);
        press({Key::Z, Key::Z});
        EXPECT_EQ(runMenu(), c.code);
    }
}

TEST_F(TitleMenuTest, LoadsAUsedSlotAndIgnoresAnEmptyOne) {
    StoryState saved{};
    saved.chapter = 2;
    saved.resumePoint = 22;
    saved.saveMonth = 11;
    writeSaveFile("Save02.dat", &saved, sizeof(saved));
    // Slot 0 is empty: marked, button 1 does nothing, unmarked; slot 1 loads.
    press({Key::Down, Key::Down, Key::Z, Key::Z, Key::Z, Key::X, Key::Down, Key::Z, Key::Z});
    EXPECT_EQ(runMenu(), TitleCode::Continue);
    EXPECT_EQ(game.story.chapter, 2);
    EXPECT_EQ(game.story.resumePoint, 22);
    EXPECT_EQ(game.loadRow, 1);  // remembered, and shared with the system menu
}

TEST_F(TitleMenuTest, MusicRowsStepThroughTheThirteenTracks) {
    EXPECT_EQ(game.musicIndex, 12);
    EXPECT_STREQ(titleMusicName(game.musicIndex), "BGM020.wav");
    finishChapters(6);
    // Extras, row 9 (up twice from row 0), mark, next track (12 -> 0); row 10, previous
    // track twice (0 -> 12 -> 11); back out and quit from item 5.
    press({Key::Down, Key::Down, Key::Down, Key::Down, Key::Z, Key::Up, Key::Up, Key::Z, Key::Z});
    press({Key::Down, Key::Z, Key::Z, Key::Z, Key::Z, Key::X, Key::Down, Key::Z, Key::Z});
    EXPECT_EQ(runMenu(), TitleCode::Quit);
    EXPECT_EQ(game.musicIndex, 11);
    EXPECT_STREQ(titleMusicName(0), "BGM000.wav");
    EXPECT_STREQ(titleMusicName(11), "BGM011.wav");
}

TEST_F(TitleMenuTest, LockedReplayCannotBeMarkedUnlockedOnePlaysItsScripts) {
    finishChapters(6);
    game.extras.replayUnlock[3] = 1;
    // Extras; row 0 is locked: two presses play nothing. Row 3 marks and plays both of
    // its scripts, then the page is still open: button 2 backs out, up to item 3, free play.
    press({Key::Down, Key::Down, Key::Down, Key::Down, Key::Z, Key::Z, Key::Z});
    press({Key::Down, Key::Down, Key::Down, Key::Z, Key::Z, Key::X, Key::Up, Key::Z});
    EXPECT_EQ(runMenu(), TitleCode::FreePlay);
    ASSERT_EQ(g_played.size(), 2u);
    EXPECT_EQ(g_played[0], "tx4310.txt/1/0");
    EXPECT_EQ(g_played[1], "tx4320.txt/1/0");
    EXPECT_EQ(game.extrasRow, 3);
}

TEST_F(TitleMenuTest, ExtrasPagePicture) {
    finishChapters(6);
    game.extras.replayUnlock[0] = game.extras.replayUnlock[4] = 1;
    press({Key::Down, Key::Down, Key::Down, Key::Down, Key::Z, Key::Down, Key::Down, Key::Down, Key::Down});
    EXPECT_EQ(runMenu(), std::nullopt);
    savePng("title_menu_extras.png");
}

TEST_F(TitleMenuTest, ChapterPagePicture) {
    game.extras.chapterProgress[0] = 2;
    game.extras.chapterProgress[1] = 1;
    press({Key::Down, Key::Z, Key::Down, Key::Z});
    EXPECT_EQ(runMenu(), std::nullopt);
    savePng("title_menu_chapters.png");
}

}  // namespace
