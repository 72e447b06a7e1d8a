// The chapters' programs: which scripts, choices, pictures and races run in which order, the
// block numbers kept for saving, and what the chapters record in the extras.
#include <gtest/gtest.h>

#include <algorithm>

#include "chapter_recorder.h"

namespace {

using Log = std::vector<std::string>;

// True only when `part` appears as one unbroken, in-order run inside `log`, so a check states that
// these steps follow one another directly, not merely that each one happens somewhere.
bool contains(const Log& log, const Log& part) {
    return std::search(log.begin(), log.end(), part.begin(), part.end()) != log.end();
}

TEST(ChapterFlow, ChapterOneFromTheStart) {
    chapters::Recording r;
    // Each chooseOption call takes the next value from this list, and each raceSession call takes
    // the next from the races list; the five choices here answer the five "ask" scripts in order.
    r.recorder.choices = {1, 2, 1, 3, 1};
    r.recorder.races = {SessionResult::Won};
    EXPECT_EQ(runChapter(1, 0), ChapterResult::Finished);
    // An "@n" entry is game.story.resumePoint when the question was asked: the block kept for
    // saving. The numbers skip (4 to 6, then 21 for the race), so a block is not the same as a
    // count of questions.
    const Log expected = {
        "picture S000.bmp",
        "text tx1000.txt", "picture S000.bmp", "now S001.bmp", "effect SE18.wav", "wait 3000",
        "ask tx1010.txt @1", "choose 4", "text tx1020.txt", "text tx1050.txt",
        "ask tx1060.txt @2", "choose 4", "text tx1080.txt",
        "ask tx1100.txt @3", "choose 3",
        "ask tx1110.txt @4", "choose 4", "text tx1140.txt", "text tx1150.txt",
        "ask tx1200.txt @6", "choose 4", "text tx1210.txt",
        "text tx1235.txt", "text tx1240.txt", "text tx1245.txt", "text tx1250.txt", "text tx1260.txt",
        "race 0 @21", "text tx1270.txt",
        "picture S000.bmp", "wait 1000", "now S010.bmp", "wait 3000",
    };
    EXPECT_EQ(r.recorder.log, expected);
    // Index 0 is chapter 1; 2 marks it finished, and 1 marks it only entered (see
    // ProgressOnEntering).
    EXPECT_EQ(game.extras.chapterProgress[0], 2);
    EXPECT_EQ(game.story.chapter, 1);
}

// Resuming at block 21 goes straight to the race after the opening picture. Each NotFirst shows
// S011, waits for a button and runs the same race at block 21 again; the third result, Won, moves
// on to tx1270.
TEST(ChapterFlow, ALostRaceShowsTheLostPictureAndIsRunAgain) {
    chapters::Recording r;
    r.recorder.races = {SessionResult::NotFirst, SessionResult::NotFirst, SessionResult::Won};
    EXPECT_EQ(runChapter(1, 21), ChapterResult::Finished);
    const Log expected = {
        "picture S000.bmp",
        "race 0 @21", "picture S011.bmp", "button",
        "race 0 @21", "picture S011.bmp", "button",
        "race 0 @21", "text tx1270.txt",
        "picture S000.bmp", "wait 1000", "now S010.bmp", "wait 3000",
    };
    EXPECT_EQ(r.recorder.log, expected);
}

TEST(ChapterFlow, ResultsThatLeaveAChapter) {
    struct Case {
        const char* name;
        int chapter, resume;
        std::deque<Choice> choices;
        std::deque<SessionResult> races;
        ChapterResult result;
    } cases[] = {
        {"a slot loaded at a choice", 2, 1, {ChoiceStop::Loaded}, {}, ChapterResult::Loaded},
        {"quit at a choice", 3, 4, {ChoiceStop::Quit}, {}, ChapterResult::Quit},
        {"a slot loaded from the pre-race menu", 5, 21, {}, {SessionResult::Loaded}, ChapterResult::Loaded},
        {"left the story at the pre-race menu", 2, 22, {}, {SessionResult::Left}, ChapterResult::Quit},
        {"chapter 4's last race: loaded", 4, 22, {}, {SessionResult::Loaded}, ChapterResult::Loaded},
        {"chapter 4's last race: left", 4, 22, {}, {SessionResult::Left}, ChapterResult::Quit},
    };
    // A used-up choices list returns ChoiceStop::Quit and a used-up races list returns
    // SessionResult::Left, so each case only lists the one result that ends it.
    for (const auto& c : cases) {
        chapters::Recording r;
        r.recorder.choices = c.choices;
        r.recorder.races = c.races;
        // A slot of chapter 5 at its first race: the caller dispatches on it.
        r.recorder.loadedState.chapter = 5;
        r.recorder.loadedState.resumePoint = 21;
        EXPECT_EQ(runChapter(c.chapter, c.resume), c.result) << c.name;
        // The recorder copies loadedState into game.story only for ChoiceStop::Loaded from a
        // choice. A load from a race leaves the story untouched, so the story is checked only in
        // cases that load at a choice.
        if (c.result == ChapterResult::Loaded && !c.choices.empty()) {
            EXPECT_EQ(game.story.chapter, 5) << c.name;
            EXPECT_EQ(game.story.resumePoint, 21) << c.name;
        }
        // Leaving a chapter early never marks it finished.
        EXPECT_NE(game.extras.chapterProgress[c.chapter - 1], 2) << c.name;
    }
}

TEST(ChapterFlow, ProgressOnEntering) {
    for (int before : {0, 1, 2}) {
        chapters::Recording r;
        game.extras.chapterProgress[2] = before;
        r.recorder.races = {SessionResult::Left};
        EXPECT_EQ(runChapter(3, 21), ChapterResult::Quit);
        // Entering sets progress to 1, except that a chapter already at 2 stays finished even
        // though this run quits at its race.
        EXPECT_EQ(game.extras.chapterProgress[2], before == 2 ? 2 : 1) << before;
        EXPECT_EQ(game.story.chapter, 3);
    }
}

TEST(ChapterFlow, AResumePointTheChapterDoesNotHaveStartsAtBlockZero) {
    // Block numbers the chapter lacks: 7 in chapter 6, 22 in chapter 1 (its race is block 21), 9
    // in chapter 5, and a negative one. Each falls back to block 0, whose first script after the
    // opening picture is txN000.
    const std::pair<int, int> cases[] = {{6, 7}, {1, 22}, {5, 9}, {2, -3}};
    for (auto [chapter, resume] : cases) {
        chapters::Recording r;
        r.recorder.choices = {ChoiceStop::Quit};
        runChapter(chapter, resume);
        ASSERT_GE(r.recorder.log.size(), 2u);
        EXPECT_EQ(r.recorder.log[1], "text tx" + std::to_string(chapter) + "000.txt") << chapter << "/" << resume;
    }
}

TEST(ChapterFlow, ChapterFourBlockZeroIsBlockOneAndItsSixthChoiceIsTheBond) {
    for (int option : {1, 2, 3}) {
        chapters::Recording r;
        // The first five choices move through the chapter, the sixth picks 1 to 3, and the seventh
        // quits at the next question, so the chapter ends right after the reaction.
        r.recorder.choices = {1, 1, 1, 1, 1, option, ChoiceStop::Quit};
        EXPECT_EQ(runChapter(4, 0), ChapterResult::Quit);
        const Log& log = r.recorder.log;
        // Chapter 4 opens on a question at block 1 rather than a text script, so block 0 runs
        // block 1.
        EXPECT_EQ(log[1], "ask tx4000.txt @1");
        EXPECT_TRUE(contains(log, {"text tx4040.txt", "picture S000.bmp", "now S004.bmp"}));
        // Option 1, 2 or 3 plays tx4210, tx4220 or tx4230, and the same option is stored as
        // game.story.bond.
        const std::string reaction = "text tx42" + std::to_string(option) + "0.txt";
        EXPECT_TRUE(contains(log, {"ask tx4200.txt @6", "choose 4", reaction, "ask tx4240.txt @7"}));
        EXPECT_EQ(game.story.bond, option);
    }
}

// Block 22 is chapter 4's last race, course 6. Unlike chapter 1, NotFirst here is not raced again:
// the chapter plays tx4380 and still finishes, while only a win unlocks replay 4.
TEST(ChapterFlow, ChapterFoursLastRaceBranches) {
    struct Case {
        SessionResult race;
        Log texts;
        int unlocked;
    } cases[] = {
        {SessionResult::Won, {"text tx4390.txt", "text tx4400.txt", "picture S000.bmp", "text tx4410.txt"}, 1},
        {SessionResult::NotFirst, {"text tx4380.txt"}, 0},
    };
    for (const auto& c : cases) {
        chapters::Recording r;
        r.recorder.races = {c.race};
        EXPECT_EQ(runChapter(4, 22), ChapterResult::Finished);
        Log expected = {"picture S000.bmp", "race 6 @22"};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        // The closing steps shared by chapters 1 and 4: picture S000, a one-second wait, end
        // picture S010, and a three-second wait.
        for (const char* tail : {"picture S000.bmp", "wait 1000", "now S010.bmp", "wait 3000"}) expected.push_back(tail);
        EXPECT_EQ(r.recorder.log, expected);
        EXPECT_EQ(game.extras.replayUnlock[4], c.unlocked);
        EXPECT_EQ(game.extras.chapterProgress[3], 2);
    }
}

TEST(ChapterFlow, ChapterSixPartnerChoiceAndTheNamedScripts) {
    chapters::Recording r;
    // Starting at block 2, choice 3 of six sets partner to 3. That partner number is passed as the
    // name type of tx6180 ("name 3"). The race at block 21 then ends on Left, which gives Quit.
    r.recorder.choices = {3, 2};
    r.recorder.races = {SessionResult::Left};
    EXPECT_EQ(runChapter(6, 2), ChapterResult::Quit);
    const Log expected = {
        "picture S000.bmp",
        "ask tx6060.txt @2", "choose 6", "text tx6090.txt", "text tx6120.txt", "text tx6150.txt",
        "ask tx6180.txt @3 name 3", "choose 4", "text tx6200.txt",
        "race 9 @21",
    };
    EXPECT_EQ(r.recorder.log, expected);
    EXPECT_EQ(game.story.partner, 3);
}

TEST(ChapterFlow, ChapterSixEndings) {
    struct Case {
        int partner, bond, boost;
        // boost is returned by boostUsed. With boost 0, tx6240 plays whatever the partner and bond
        // are, and replay 8 is unlocked. With boost 1, tx6250 plays, followed by one text per
        // partner. Partner 1 with bond 1 gets the long ending and replay 0, while partner 1 with
        // bond 2 shares tx6330 with partner 0.
        Log texts;  // between "text tx6230.txt" and the end picture
        int unlocked;  // replay unlocked besides 7, -1 none
    } cases[] = {
        {1, 1, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6260.txt", "text tx6270.txt", "picture S000.bmp", "text tx6280.txt"}, 0},
        {1, 2, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6330.txt"}, -1},
        {2, 1, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6290.txt"}, -1},
        {3, 0, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6300.txt"}, -1},
        {4, 0, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6310.txt"}, -1},
        {5, 0, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6320.txt"}, -1},
        {0, 0, 1, {"text tx6250.txt", "picture S000.bmp", "text tx6330.txt"}, -1},
        {1, 1, 0, {"text tx6240.txt", "picture S000.bmp"}, 8},
        {4, 2, 0, {"text tx6240.txt", "picture S000.bmp"}, 8},
    };
    for (const auto& c : cases) {
        chapters::Recording r;
        game.story.partner = c.partner;
        game.story.bond = c.bond;
        r.recorder.boost = c.boost;
        r.recorder.races = {SessionResult::Won};
        EXPECT_EQ(runChapter(6, 21), ChapterResult::Finished);
        Log expected = {"picture S000.bmp", "race 9 @21"};
        // tx6220 carries a name type only when a partner is set; with partner 0 it is plain text.
        expected.push_back("text tx6220.txt" + (c.partner ? " name " + std::to_string(c.partner) : std::string()));
        expected.push_back("text tx6230.txt");
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        // Chapter 6 ends on S009 and the ending drive instead of S010.
        for (const char* tail : {"picture S000.bmp", "wait 1000", "now S009.bmp", "wait 3000", "ending drive"})
            expected.push_back(tail);
        EXPECT_EQ(r.recorder.log, expected) << "partner " << c.partner << " bond " << c.bond << " boost " << c.boost;
        // All nine replay slots are checked, so no ending unlocks anything beyond replay 7 and its
        // own one.
        for (int replay = 0; replay < 9; ++replay) {
            EXPECT_EQ(game.extras.replayUnlock[replay], replay == 7 || replay == c.unlocked ? 1 : 0) << replay;
        }
        EXPECT_EQ(game.extras.chapterProgress[5], 2);
    }
}

TEST(ChapterFlow, UnlocksAlongTheWay) {
    struct Case {
        int chapter, resume;
        std::deque<Choice> choices;
        std::deque<SessionResult> races;
        int replay;
    } cases[] = {
        {2, 3, {1, 1, 1, 1, 1, 1}, {SessionResult::Won}, 6},
        {2, 7, {1, 1, 1}, {SessionResult::Won}, 1},
        {3, 7, {1}, {SessionResult::Won}, 2},
        {4, 21, {1}, {SessionResult::Won, SessionResult::NotFirst}, 3},
        {5, 5, {1}, {SessionResult::Won}, 5},
    };
    for (const auto& c : cases) {
        chapters::Recording r;
        r.recorder.choices = c.choices;
        r.recorder.races = c.races;
        EXPECT_EQ(runChapter(c.chapter, c.resume), ChapterResult::Finished) << c.chapter << "/" << c.resume;
        EXPECT_EQ(game.extras.replayUnlock[c.replay], 1) << c.chapter << "/" << c.resume;
    }
}

}  // namespace
