/*
 * Plays the six story chapters as numbered blocks of script files, choices and races, through the
 * ChapterActions service, whose fallback GameChapterActions forwards to the script, picture, sound
 * and race functions. runChapter marks the chapter as started, picks the start block from the
 * resume point and calls that chapter's function. Each chapter function loops over its blocks, and
 * entering a nonzero block writes it as game.story.resumePoint. A choice or race that stops (a
 * loaded slot or quitting) ends the chapter at once with Loaded or Quit. Finishing writes progress
 * 2 into game.extras; unlock flags are set along the way, and chapter 4's bond and chapter 6's
 * partner decide the ending.
 */
#include "story/chapter_flow.h"

#include <initializer_list>
#include <optional>

#include "audio/sound.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/pacing.h"
#include "race/race_loop.h"
#include "race/race_records.h"
#include "race/race_session.h"
#include "race/race_setup.h"
#include "story/script_engine.h"
#include "story/text_window.h"

namespace {

// Resume points of a chapter's races, numbered apart from its story blocks, which count up from 0.
constexpr int kFirstRace = 21;
constexpr int kSecondRace = 22;

// Polls until button 0 or 1 is down, plays menu sound 1, then waits until the move is released.
void waitForButtonThenRelease() {
    for (;;) {
        InputState state{};
        pollInput(state);
        if (state.buttons[0] || state.buttons[1]) break;
    }
    restartSound(game.menuSounds[1]);
    waitMoveReleased();
}

// Runs one race with the replay and ending-demo flags raised, and lowers them afterwards whether
// or not the race could be set up.
void endingDrive() {
    raceWide.replayMode = 1;
    raceWide.endingDemo = 1;
    clearRaceRecords();
    RaceRecord& race = raceStorage().race;
    // The race releases itself at its end; one that cannot be set up is released here.
    if (setupRace(race, 255, 0, 0)) {
        runRace(race);
    } else {
        releaseRace(race);
    }
    raceWide.replayMode = 0;
    raceWide.endingDemo = 0;
}

// The installed ChapterActions, or GameChapterActions when none is installed.
ChapterActions& act() { return platform::Service<ChapterActions>::get(); }

struct ChapterInfo {
    const char* titlePicture;
    const char* endPicture;
};
// Indexed by chapter - 1; only chapter 6 ends on a picture of its own.
constexpr ChapterInfo kChapters[6] = {
    {"S001.bmp", "S010.bmp"}, {"S002.bmp", "S010.bmp"}, {"S003.bmp", "S010.bmp"},
    {"S004.bmp", "S010.bmp"}, {"S005.bmp", "S010.bmp"}, {"S006.bmp", "S009.bmp"},
};

// Runs a script with clearAfter 1 and nameType 0, whereas ask runs its question with clearAfter 0.
void text(const char* file) { act().runScript(file, 1, 0); }
void texts(std::initializer_list<const char*> files) {
    for (const char* file : files) text(file);
}
void black() { act().showPicture("S000.bmp"); }
// Sets one flag in the extras; the indexes used in this file run from 0 to 8.
void unlock(int replay) { game.extras.replayUnlock[replay] = 1; }
// The block becomes the story's resume point, which startBlock matches when the chapter is started
// again from that point.
void enterBlock(int block) { game.story.resumePoint = block; }

// The chapter's result when a choice ended it: a loaded slot or quitting.
ChapterResult stopOf(const Choice& choice) {
    return choice.stop == ChoiceStop::Loaded ? ChapterResult::Loaded : ChapterResult::Quit;
}

// The chapter's result when a race session ended it without a win: a loaded slot or quitting.
ChapterResult stopOf(SessionResult result) {
    // Left, and any other result that is not Loaded, becomes Quit.
    return result == SessionResult::Loaded ? ChapterResult::Loaded : ChapterResult::Quit;
}

// Ask: the script with its options, then the reaction of the chosen option (none for an
// option without one).
Choice ask(const char* file, int count, std::initializer_list<const char*> reactions = {},
           int nameType = 0) {
    act().runScript(file, 0, nameType);
    const Choice choice = act().chooseOption(count);
    // Options count from 1, and option n shows reactions[n - 1] if there is one. With count 4 and
    // three reactions, option 2 shows the second reaction and option 4 shows none. A null entry
    // also shows none.
    if (!choice.stopped() && static_cast<size_t>(choice.option) <= reactions.size()) {
        const char* reaction = reactions.begin()[choice.option - 1];
        if (reaction) text(reaction);
    }
    return choice;
}

// A race that must be won: a lost one shows the lost picture and is run again. None once
// won, else the chapter's result.
std::optional<ChapterResult> race(int block, int course) {
    // The race's block becomes the resume point before its first run, so the story state points at
    // the race while it is played.
    game.story.resumePoint = block;
    for (;;) {
        const SessionResult result = act().raceSession(0, course);
        if (result == SessionResult::Won) return std::nullopt;
        // NotFirst shows the lost picture, waits for a button, then runs the same course again;
        // only Won leaves the loop with no result.
        if (result == SessionResult::NotFirst) {
            act().showPicture("S011.bmp");
            act().waitForButton();
            continue;
        }
        return stopOf(result);
    }
}

// A black screen, the chapter's title picture shown at once, an effect, then a 3 s wait.
void titleCard(int chapter) {
    black();
    act().showPictureNow(kChapters[chapter - 1].titlePicture);
    act().playEffect("SE18.wav");
    act().wait(3000);
}

ChapterResult chapterEnd(int chapter) {
    black();
    act().wait(1000);
    act().showPictureNow(kChapters[chapter - 1].endPicture);
    act().wait(3000);
    // Progress 2 marks the chapter as finished; runChapter never lowers it.
    game.extras.chapterProgress[chapter - 1] = 2;
    return ChapterResult::Finished;
}

// Blocks are numbered; a resume point a chapter does not have starts it from block 0.
int startBlock(int resumePoint, std::initializer_list<int> blocks) {
    // Chapter 1 has no block 22, so a resume point of 22 starts it from block 0 and its opening,
    // while 21 goes straight to its race.
    for (int block : blocks)
        if (block == resumePoint) return block;
    return 0;
}

ChapterResult chapter1(int block) {
    // Each case plays one block and sets the next; break goes round the loop to enter it, and a
    // return leaves the chapter. Block 0 writes no resume point, so the opening keeps whatever
    // point the caller left.
    for (;;) {
        Choice k = 0;
        if (block != 0) enterBlock(block);
        switch (block) {
            case 0:
                text("tx1000.txt");
                titleCard(1);
                block = 1;
                break;
            case 1:
                if ((k = ask("tx1010.txt", 4, {"tx1020.txt", "tx1030.txt", "tx1040.txt"})).stopped()) return stopOf(k);
                text("tx1050.txt");
                block = 2;
                break;
            case 2:
                if ((k = ask("tx1060.txt", 4, {"tx1070.txt", "tx1080.txt", "tx1090.txt"})).stopped()) return stopOf(k);
                block = 3;
                break;
            case 3:
                if ((k = ask("tx1100.txt", 3)).stopped()) return stopOf(k);
                // Option 1 of three leads to block 4 and any other option to block 5; both paths
                // join at block 6.
                block = k.option == 1 ? 4 : 5;
                break;
            case 4:
                if ((k = ask("tx1110.txt", 4, {"tx1120.txt", "tx1130.txt", "tx1140.txt"})).stopped()) return stopOf(k);
                text("tx1150.txt");
                block = 6;
                break;
            case 5:
                if ((k = ask("tx1160.txt", 4, {"tx1170.txt", "tx1180.txt", "tx1190.txt"})).stopped()) return stopOf(k);
                block = 6;
                break;
            case 6:
                if ((k = ask("tx1200.txt", 4, {"tx1210.txt", "tx1220.txt", "tx1230.txt"})).stopped()) return stopOf(k);
                texts({"tx1235.txt", "tx1240.txt", "tx1245.txt", "tx1250.txt", "tx1260.txt"});
                block = kFirstRace;
                break;
            // Only block 21 reaches this case, since startBlock lets through no other value.
            default:  // 21
                if (const auto end = race(kFirstRace, 0)) return *end;
                text("tx1270.txt");
                return chapterEnd(1);
        }
    }
}

ChapterResult chapter2(int block) {
    for (;;) {
        Choice k = 0;
        if (block != 0) enterBlock(block);
        switch (block) {
            case 0:
                text("tx2000.txt");
                titleCard(2);
                block = 1;
                break;
            case 1:
                if ((k = ask("tx2010.txt", 4, {"tx2020.txt", "tx2030.txt", "tx2040.txt"})).stopped()) return stopOf(k);
                text("tx2050.txt");
                block = 2;
                break;
            case 2:
                if ((k = ask("tx2060.txt", 3, {"tx2070.txt", "tx2080.txt"})).stopped()) return stopOf(k);
                text("tx2090.txt");
                block = kFirstRace;
                break;
            // Here the first race falls mid-chapter; winning it continues at block 3.
            case kFirstRace:
                if (const auto end = race(kFirstRace, 2)) return *end;
                text("tx2100.txt");
                block = 3;
                break;
            case 3:
                if ((k = ask("tx2110.txt", 4, {"tx2120.txt", "tx2130.txt", "tx2140.txt"})).stopped()) return stopOf(k);
                text("tx2150.txt");
                black();
                unlock(6);
                text("tx2160.txt");
                block = 4;
                break;
            case 4:
                if ((k = ask("tx2170.txt", 3)).stopped()) return stopOf(k);
                // Option 1 goes on to block 5; any other option plays two texts and skips block 5.
                if (k.option == 1) {
                    block = 5;
                } else {
                    texts({"tx2220.txt", "tx2230.txt"});
                    block = 6;
                }
                break;
            case 5:
                if ((k = ask("tx2180.txt", 4, {"tx2190.txt", "tx2200.txt", "tx2210.txt"})).stopped()) return stopOf(k);
                text("tx2230.txt");
                block = 6;
                break;
            case 6:
                if ((k = ask("tx2240.txt", 4, {"tx2250.txt", "tx2260.txt", "tx2270.txt"})).stopped()) return stopOf(k);
                text("tx2280.txt");
                block = 7;
                break;
            case 7:
                if ((k = ask("tx2290.txt", 3, {"tx2300.txt", "tx2310.txt"})).stopped()) return stopOf(k);
                text("tx2320.txt");
                black();
                unlock(1);
                act().wait(1000);
                text("tx2330.txt");
                block = 8;
                break;
            case 8:
                if ((k = ask("tx2340.txt", 4, {"tx2350.txt", "tx2360.txt", "tx2370.txt"})).stopped()) return stopOf(k);
                text("tx2380.txt");
                block = kSecondRace;
                break;
            default:  // 22
                if (const auto end = race(kSecondRace, 3)) return *end;
                text("tx2390.txt");
                return chapterEnd(2);
        }
    }
}

ChapterResult chapter3(int block) {
    for (;;) {
        Choice k = 0;
        if (block != 0) enterBlock(block);
        switch (block) {
            case 0:
                text("tx3000.txt");
                titleCard(3);
                block = 1;
                break;
            case 1:
                if ((k = ask("tx3010.txt", 3, {"tx3020.txt", "tx3030.txt"})).stopped()) return stopOf(k);
                text("tx3040.txt");
                block = 2;
                break;
            case 2:
                if ((k = ask("tx3050.txt", 4, {"tx3060.txt", "tx3070.txt", "tx3080.txt"})).stopped()) return stopOf(k);
                block = 3;
                break;
            case 3:
                if ((k = ask("tx3090.txt", 4, {"tx3100.txt", "tx3110.txt", "tx3120.txt"})).stopped()) return stopOf(k);
                texts({"tx3130.txt", "tx3140.txt"});
                block = 4;
                break;
            case 4:
                if ((k = ask("tx3150.txt", 3, {"tx3160.txt", "tx3170.txt"})).stopped()) return stopOf(k);
                block = 5;
                break;
            case 5:
                if ((k = ask("tx3180.txt", 3, {"tx3190.txt", "tx3200.txt"})).stopped()) return stopOf(k);
                block = 6;
                break;
            case 6:
                if ((k = ask("tx3210.txt", 3, {"tx3220.txt", "tx3230.txt"})).stopped()) return stopOf(k);
                block = kFirstRace;
                break;
            case kFirstRace:
                if (const auto end = race(kFirstRace, 1)) return *end;
                texts({"tx3240.txt", "tx3250.txt", "tx3260.txt"});
                block = 7;
                break;
            case 7:
                if ((k = ask("tx3270.txt", 3, {"tx3280.txt", "tx3290.txt"})).stopped()) return stopOf(k);
                text("tx3300.txt");
                black();
                unlock(2);
                text("tx3310.txt");
                block = kSecondRace;
                break;
            default:  // 22
                if (const auto end = race(kSecondRace, 4)) return *end;
                text("tx3320.txt");
                return chapterEnd(3);
        }
    }
}

ChapterResult chapter4(int block) {
    for (;;) {
        Choice k = 0;
        // Blocks 0 and 1 are one block, which counts as block 1.
        if (block == 0) block = 1;
        // Unlike the other chapters, every block here writes the resume point, block 1 included.
        enterBlock(block);
        switch (block) {
            case 1:
                if ((k = ask("tx4000.txt", 4, {"tx4010.txt", "tx4020.txt", "tx4030.txt"})).stopped()) return stopOf(k);
                text("tx4040.txt");
                titleCard(4);
                block = 2;
                break;
            case 2:
                if ((k = ask("tx4050.txt", 4, {"tx4060.txt", "tx4070.txt", "tx4080.txt"})).stopped()) return stopOf(k);
                block = 3;
                break;
            case 3:
                if ((k = ask("tx4090.txt", 3, {"tx4100.txt", "tx4110.txt"})).stopped()) return stopOf(k);
                block = 4;
                break;
            case 4:
                if ((k = ask("tx4120.txt", 4, {"tx4130.txt", "tx4140.txt", "tx4150.txt"})).stopped()) return stopOf(k);
                block = 5;
                break;
            case 5:
                if ((k = ask("tx4160.txt", 4, {"tx4170.txt", "tx4180.txt", "tx4190.txt"})).stopped()) return stopOf(k);
                block = 6;
                break;
            case 6:
                if ((k = ask("tx4200.txt", 4, {"tx4210.txt", "tx4220.txt", "tx4230.txt"})).stopped()) return stopOf(k);
                // The chosen option, 1 to 4, is kept as the bond; chapter 6's ending checks
                // whether it is 1.
                game.story.bond = k.option;
                block = 7;
                break;
            case 7:
                if ((k = ask("tx4240.txt", 4, {"tx4250.txt", "tx4260.txt", "tx4270.txt"})).stopped()) return stopOf(k);
                block = kFirstRace;
                break;
            case kFirstRace:
                if (const auto end = race(kFirstRace, 5)) return *end;
                texts({"tx4280.txt", "tx4290.txt", "tx4300.txt", "tx4310.txt", "tx4320.txt"});
                black();
                unlock(3);
                texts({"tx4330.txt", "tx4340.txt"});
                block = 8;
                break;
            case 8:
                if ((k = ask("tx4350.txt", 3, {"tx4360.txt", "tx4370.txt"})).stopped()) return stopOf(k);
                block = kSecondRace;
                break;
            default: {  // 22: one run only; a race not won tells another ending of the chapter
                const SessionResult result = act().raceSession(0, 6);
                // Loaded and Left stop the chapter. Won plays two texts and unlocks 4. Any other
                // result plays tx4380 instead. Both outcomes end the chapter as finished.
                if (result == SessionResult::Loaded || result == SessionResult::Left) return stopOf(result);
                if (result == SessionResult::Won) {
                    texts({"tx4390.txt", "tx4400.txt"});
                    black();
                    unlock(4);
                    text("tx4410.txt");
                } else {
                    text("tx4380.txt");
                }
                return chapterEnd(4);
            }
        }
    }
}

ChapterResult chapter5(int block) {
    for (;;) {
        Choice k = 0;
        if (block != 0) enterBlock(block);
        switch (block) {
            case 0:
                text("tx5000.txt");
                titleCard(5);
                block = 1;
                break;
            case 1:
                if ((k = ask("tx5010.txt", 4, {"tx5020.txt", "tx5030.txt", "tx5040.txt"})).stopped()) return stopOf(k);
                block = 2;
                break;
            case 2:
                if ((k = ask("tx5050.txt", 3)).stopped()) return stopOf(k);
                // Option 1 plays one pair of texts and any other option plays the other pair.
                texts(k.option == 1 ? std::initializer_list<const char*>{"tx5060.txt", "tx5080.txt"}
                             : std::initializer_list<const char*>{"tx5070.txt", "tx5090.txt"});
                block = 3;
                break;
            case 3:
                if ((k = ask("tx5100.txt", 4, {"tx5110.txt", "tx5120.txt", "tx5130.txt"})).stopped()) return stopOf(k);
                texts({"tx5140.txt", "tx5150.txt"});
                block = kFirstRace;
                break;
            case kFirstRace:
                // Winning goes straight on to block 4 with no text in between.
                if (const auto end = race(kFirstRace, 7)) return *end;
                block = 4;
                break;
            case 4:
                if ((k = ask("tx5160.txt", 3, {"tx5170.txt", "tx5180.txt"})).stopped()) return stopOf(k);
                block = 5;
                break;
            case 5:
                if ((k = ask("tx5190.txt", 4, {"tx5200.txt", "tx5210.txt", "tx5220.txt"})).stopped()) return stopOf(k);
                text("tx5230.txt");
                black();
                unlock(5);
                text("tx5240.txt");
                block = kSecondRace;
                break;
            default:  // 22
                if (const auto end = race(kSecondRace, 8)) return *end;
                texts({"tx5250.txt", "tx5260.txt", "tx5270.txt"});
                return chapterEnd(5);
        }
    }
}

ChapterResult chapter6Ending() {
    const int partner = game.story.partner;
    // The ending splits on raceWide.boostUsed as it stands after the last race.
    if (act().boostUsed()) {
        text("tx6250.txt");
        black();
        // Partner 1 with bond 1 gets its own ending and unlock 0.
        if (partner == 1 && game.story.bond == 1) {
            texts({"tx6260.txt", "tx6270.txt"});
            black();
            unlock(0);
            text("tx6280.txt");
        } else {
            static const char* const kByPartner[] = {"tx6330.txt", "tx6330.txt", "tx6290.txt",
                                                     "tx6300.txt", "tx6310.txt", "tx6320.txt"};
            // Partners 2 to 5 each pick their own file. Partner 1 with another bond, or a partner
            // outside 1 to 5, gets tx6330. Entry 0 is not read, because the check allows only 1 to
            // 5.
            text(partner >= 1 && partner <= 5 ? kByPartner[partner] : "tx6330.txt");
        }
    } else {
        text("tx6240.txt");
        black();
        // Without the boost the player gets unlock 8 and none of the partner texts.
        unlock(8);
    }
    black();
    act().wait(1000);
    act().showPictureNow(kChapters[5].endPicture);
    act().wait(3000);
    // After the end picture comes the ending drive, and only then is progress set to 2.
    act().endingDrive();
    game.extras.chapterProgress[5] = 2;
    return ChapterResult::Finished;
}

ChapterResult chapter6(int block) {
    // Text pairs for partners 1 to 5, indexed by option - 1.
    static const char* const kPairs[5][2] = {
        {"tx6070.txt", "tx6130.txt"}, {"tx6080.txt", "tx6140.txt"}, {"tx6090.txt", "tx6150.txt"},
        {"tx6100.txt", "tx6160.txt"}, {"tx6110.txt", "tx6170.txt"},
    };
    for (;;) {
        Choice k = 0;
        if (block != 0) enterBlock(block);
        switch (block) {
            case 0:
                text("tx6000.txt");
                titleCard(6);
                block = 1;
                break;
            case 1:
                if ((k = ask("tx6010.txt", 4, {"tx6020.txt", "tx6030.txt", "tx6040.txt"})).stopped()) return stopOf(k);
                text("tx6050.txt");
                block = 2;
                break;
            case 2:
                if ((k = ask("tx6060.txt", 6)).stopped()) return stopOf(k);
                // Options 1 to 5 pick a partner and play its pair around tx6120; option 6 leaves
                // game.story.partner as it was.
                if (k.option <= 5) {
                    texts({kPairs[k.option - 1][0], "tx6120.txt", kPairs[k.option - 1][1]});
                    game.story.partner = k.option;
                }
                block = 3;
                break;
            case 3:
                // The partner is passed to the script as its nameType.
                if ((k = ask("tx6180.txt", 4, {"tx6190.txt", "tx6200.txt", "tx6210.txt"},
                             game.story.partner))
                        .stopped()) {
                    return stopOf(k);
                }
                block = kFirstRace;
                break;
            default:  // 21
                if (const auto end = race(kFirstRace, 9)) return *end;
                // The text after the race also takes the partner as nameType. Unlock 7 is set
                // before either ending.
                act().runScript("tx6220.txt", 1, game.story.partner);
                text("tx6230.txt");
                unlock(7);
                return chapter6Ending();
        }
    }
}

}  // namespace

// Each method forwards to its free function. The picture calls pass nullptr as the second
// argument, wait waits the given milliseconds, and waitForButton adds the menu sound and the wait
// for release.
int GameChapterActions::runScript(const char* file, int clearAfter, int nameType) {
    return ::runScript(file, clearAfter, nameType);
}
Choice GameChapterActions::chooseOption(int count) { return ::chooseOption(count); }
void GameChapterActions::showPicture(const char* name) { ::showPicture(name, nullptr); }
void GameChapterActions::showPictureNow(const char* name) { ::showPictureNow(name, nullptr); }
void GameChapterActions::playEffect(const char* name) { ::playEffect(name); }
void GameChapterActions::wait(uint32_t ms) { waitMilliseconds(ms); }
void GameChapterActions::waitForButton() { waitForButtonThenRelease(); }
SessionResult GameChapterActions::raceSession(int freePlay, int storyCourse) {
    return ::raceSession(freePlay, storyCourse);
}
void GameChapterActions::endingDrive() { ::endingDrive(); }
int GameChapterActions::boostUsed() { return static_cast<int>(raceWide.boostUsed); }

// Used when no other ChapterActions is installed; built on first use.
template <>
ChapterActions& platform::Service<ChapterActions>::fallback() {
    static GameChapterActions actions;
    return actions;
}

ChapterResult runChapter(int chapter, int resumePoint) {
    // A chapter outside 1 to 6 returns Quit without changing progress or the story state.
    if (chapter < 1 || chapter > 6) return ChapterResult::Quit;
    black();
    int& progress = game.extras.chapterProgress[chapter - 1];
    // A finished chapter keeps 2; any other value becomes 1 each time the chapter starts.
    if (progress != 2) progress = 1;
    // Continue in the title loop reads this chapter back.
    game.story.chapter = chapter;
    switch (chapter) {
        // Each list names the blocks that chapter has; for example, runChapter(3, 22) starts
        // chapter3 at its second race, on course 4.
        case 1: return chapter1(startBlock(resumePoint, {0, 1, 2, 3, 4, 5, 6, kFirstRace}));
        case 2: return chapter2(startBlock(resumePoint, {0, 1, 2, 3, 4, 5, 6, 7, 8, kFirstRace, kSecondRace}));
        case 3: return chapter3(startBlock(resumePoint, {0, 1, 2, 3, 4, 5, 6, 7, kFirstRace, kSecondRace}));
        case 4: return chapter4(startBlock(resumePoint, {0, 1, 2, 3, 4, 5, 6, 7, 8, kFirstRace, kSecondRace}));
        case 5: return chapter5(startBlock(resumePoint, {0, 1, 2, 3, 4, 5, kFirstRace, kSecondRace}));
        default: return chapter6(startBlock(resumePoint, {0, 1, 2, 3, kFirstRace}));
    }
}
