// Save slots and the system menu: the cursor over its four items, mark then act, the save
// and load round trip with its time text, empty slots, and the extras file after a save.
#include <cstring>
#include <optional>

#include "menu_fixture.h"
#include "story/save_files.h"
#include "story/save_slots.h"

namespace {

class March7At0905 final : public LocalTimeSource {
public:
    void now(int& month, int& day, int& hour, int& minute) override {
        month = 3;
        day = 7;
        hour = 9;
        minute = 5;
    }
};

class SystemMenuTest : public MenuTest {
protected:
    March7At0905 time_;
    platform::Install<LocalTimeSource> installTime_{time_};
    // Runs the system menu; none when the input ran out before it returned.
    std::optional<SystemMenuResult> runMenu() {
        std::optional<SystemMenuResult> result;
        run([&] { result = systemMenu(); });
        return result;
    }
};

TEST(SaveTime, TwoDigitsEachWithLeadingZero) {
    struct Case {
        int words[4];
        const char* text;
    } cases[] = {
        {{3, 7, 9, 5}, "03/07 09:05"},
        {{12, 31, 23, 59}, "12/31 23:59"},
        {{1, 10, 0, 0}, "01/10 00:00"},
        {{-1, 100, 7, 7}, "--/-- 07:07"},  // a damaged slot keeps the text's width
    };
    for (const Case& c : cases) {
        char text[12];
        formatSaveTime(c.words, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(SceneCaptions, KnownBlocksHaveTextsOthersAreEmpty) {
    EXPECT_STRNE(sceneCaption(1, 21).place, "");
    EXPECT_STRNE(sceneCaption(6, 3).situation, "");
    EXPECT_STREQ(sceneCaption(1, 7).place, "");
    EXPECT_STREQ(sceneCaption(9, 1).situation, "");
    EXPECT_STREQ(chapterLabel(0), "");
    EXPECT_STREQ(chapterLabel(7), "");
    EXPECT_STRNE(chapterLabel(6), "");
}

// The cursor goes 0 -> 1 -> 2 -> 5 -> 0 downwards and back upwards; what button 1 then does
// shows where it stands (item 0 returns at once, item 5 opens the quit page).
TEST_F(SystemMenuTest, CursorSkipsTheMissingItems) {
    struct Case {
        Key move;
        int steps;
        SystemMenuResult expected;
    } cases[] = {
        {Key::Down, 0, SystemMenuResult::Back}, {Key::Down, 3, SystemMenuResult::Quit}, {Key::Down, 4, SystemMenuResult::Back},
        {Key::Up, 1, SystemMenuResult::Quit},   {Key::Up, 4, SystemMenuResult::Back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << (c.move == Key::Down ? " down" : " up"));
        restartHost();
        press(c.move, c.steps);
        press({Key::Z, Key::Z});
        EXPECT_EQ(runMenu(), c.expected);
    }
}

TEST_F(SystemMenuTest, ButtonTwoBringsTheCursorHomeAndBacksOutOfPages) {
    // Down twice (load), button 2: item 0, button 1 returns.
    press({Key::Down, Key::Down, Key::X, Key::Z});
    EXPECT_EQ(runMenu(), SystemMenuResult::Back);
    // Quit page, backed out with left, opened again: button 1 quits.
    press({Key::Up, Key::Z, Key::Left, Key::Z, Key::Z});
    EXPECT_EQ(runMenu(), SystemMenuResult::Quit);
}

TEST_F(SystemMenuTest, SaveThenLoadRoundTripWithTheTimeText) {
    game.story.chapter = 3;
    game.story.resumePoint = 21;
    game.story.partner = 2;
    game.story.powerLevel = 4;
    game.story.unspentPoints = 6;
    game.extras.chapterProgress[2] = 1;
    // Save page, slot 2 (two down), mark, save; then item 0 returns to the story.
    press({Key::Down, Key::Z, Key::Down, Key::Down, Key::Z, Key::Z, Key::Z});
    EXPECT_EQ(runMenu(), SystemMenuResult::Back);

    std::string bytes = readFileBytes(saveFile("Save03.dat"));
    ASSERT_EQ(bytes.size(), 1024u);
    StoryState saved{};
    std::memcpy(&saved, bytes.data(), sizeof(saved));
    EXPECT_EQ(saved.chapter, 3);
    EXPECT_EQ(saved.resumePoint, 21);
    char text[12];
    formatSaveTime(&saved.saveMonth, text);
    EXPECT_STREQ(text, "03/07 09:05");
    // The extras file went to disk with the save.
    std::string extras = readFileBytes(saveFile("OMAKE.DAT"));
    ASSERT_EQ(extras.size(), 1024u);
    EXPECT_EQ(extras[8], 1);

    // The story moves on; loading slot 2 brings the saved position back.
    game.story.chapter = 5;
    game.story.resumePoint = 2;
    game.story.powerLevel = 0;
    press({Key::Down, Key::Down, Key::Z, Key::Down, Key::Down, Key::Z, Key::Z});
    EXPECT_EQ(runMenu(), SystemMenuResult::Loaded);
    EXPECT_EQ(game.story.chapter, 3);
    EXPECT_EQ(game.story.resumePoint, 21);
    EXPECT_EQ(game.story.powerLevel, 4);
    EXPECT_EQ(game.slotUsed[2], 1);
    EXPECT_EQ(game.slotUsed[0], 0);
}

TEST_F(SystemMenuTest, LoadingAnEmptySlotDoesNothingUntilBackedOut) {
    game.story.chapter = 4;
    game.story.resumePoint = 7;
    // Load page, mark slot 0 (empty), button 1 twice: nothing; button 2 unmarks, button 2
    // backs out, up twice reaches item 0.
    press({Key::Down, Key::Down, Key::Z, Key::Z, Key::Z, Key::X, Key::X, Key::Up, Key::Up, Key::Z});
    EXPECT_EQ(runMenu(), SystemMenuResult::Back);
    EXPECT_EQ(game.story.chapter, 4);
    EXPECT_EQ(game.story.resumePoint, 7);
    EXPECT_FALSE(fileExistsAt(saveFile("Save01.dat")));
}

TEST_F(SystemMenuTest, ALongOrDamagedSlotFileNeverBreaksTheList) {
    // Longer than a record, a chapter far outside 1-6 and a month that is not a month.
    std::string bytes(3000, '\xff');
    writeFileBytes(saveFile("Save01.dat"), bytes);
    writeFileBytes(saveFile("Save02.dat"), std::string(10, '\x01'));
    press({Key::Down, Key::Down, Key::Z, Key::Z, Key::Z});
    EXPECT_EQ(runMenu(), SystemMenuResult::Loaded);
    EXPECT_EQ(game.story.chapter, -1);
    EXPECT_EQ(game.slotUsed[1], 0);  // too short to hold a month
}

TEST_F(SystemMenuTest, SavePagePicture) {
    game.story.chapter = 2;
    game.story.resumePoint = 21;
    saveSlot(1, 1);
    game.story.chapter = 6;
    game.story.resumePoint = 1;
    saveSlot(4, 1);
    // Save page, slot 4 marked; the input ends there.
    press({Key::Down, Key::Z, Key::Down, Key::Down, Key::Down, Key::Down, Key::Z});
    EXPECT_EQ(runMenu(), std::nullopt);
    savePng("system_menu.png");
    const auto& frame = host_->window().frames().back();
    // The highlighted slot row and the marked sign differ from the empty panel.
    EXPECT_NE(frame.at(300, 80 + 32 * 4 + 16), frame.at(300, 80 + 32 * 6 + 16));
}

}  // namespace
