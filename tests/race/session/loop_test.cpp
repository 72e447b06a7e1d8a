// Whole races on the generated roads: penalties, results, the replay and determinism.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "race/race_loop.h"
#include "race/race_session.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace {

using racekit::RunOptions;
using racekit::RunResult;

// Shares one temporary folder across the runs of a test; written holds the course id whose line
// files are already in it, and -1 matches no course id used here, so the first run always writes
// them.
class RaceLoop : public ::testing::Test {
protected:
    RunResult run(const RunOptions& options) {
        // Line files are rewritten only when the course changes, so back-to-back runs of one
        // course read identical files.
        if (written != options.courseId) {
            EXPECT_TRUE(racekit::writeCourseLines(folder.path(), options.courseId));
            written = options.courseId;
        }
        RunResult result = racekit::runFixtureRace(options, folder.path());
        EXPECT_TRUE(result.setUp);
        return result;
    }
    TempFolder folder;
    int written = -1;
};

// The frames of the race itself (not the countdown, the finish sequence or the replay).
std::vector<racekit::FixtureServices::Frame> racingFrames(const RunResult& result) {
    std::vector<racekit::FixtureServices::Frame> out;
    // Keeps only live frames of phase 0, in their recorded order, so back() is the last racing
    // frame.
    for (const auto& frame : result.frames)
        if (!frame.replay && frame.phase == 0) out.push_back(frame);
    return out;
}

// Pushing into the wall makes each frame's clock step 1 tick, or 73 after a frame with a wall hit
// (1 + 72 × 1).
TEST_F(RaceLoop, WallContactCostsSeventyTwoTicksAFrame) {
    RunOptions options;
    options.pushIntoWall = true;
    RunResult result = run(options);
    auto frames = racingFrames(result);
    ASSERT_GT(frames.size(), 10u);
    int walls = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        // The penalty is read from the previous frame's wallHit, so it lands on the step after the
        // contact.
        EXPECT_EQ(frames[i].raceClock - frames[i - 1].raceClock, 1 + 72 * frames[i - 1].wallHit) << i;
        walls += frames[i].wallHit;
    }
    EXPECT_GT(walls, 100);
    // Time runs out at 1000 seconds: the race is aborted and shows 999.9.
    EXPECT_EQ(result.outcome, RaceOutcome::Aborted);
    EXPECT_EQ(result.raceAborted, 1);
    // lastTime holds four digits; 9, 9, 9, 9 gives 9000 + 900 + 90 + 9 = 9999.
    EXPECT_EQ(result.lastTime[0] * 1000 + result.lastTime[1] * 100 + result.lastTime[2] * 10 +
                  result.lastTime[3],
              9999);
    // An aborted race gets no replay.
    EXPECT_TRUE(result.replayPass.empty());
}

TEST_F(RaceLoop, WinIsReplayedAndReproducesTheRace) {
    RunResult result = run(RunOptions{});
    ASSERT_EQ(result.outcome, RaceOutcome::First);
    EXPECT_EQ(result.carCount, 2);
    ASSERT_FALSE(result.replayPass.empty());
    // The replay must reproduce every recorded entry of the first pass, not just the outcome.
    EXPECT_EQ(result.replayPass, result.firstPass);
    auto frames = racingFrames(result);
    EXPECT_EQ(frames.back().section, 774);  // the finish section of the course
    EXPECT_EQ(frames.back().rank, 0);
    // No earlier racing frame may reach 774, so the race stops on the first frame at the finish.
    for (size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_NE(frames[i].section, 774);
}

TEST_F(RaceLoop, QuittingTheReplayStillCountsTheWin) {
    RunOptions options;
    // Quits 100 frames into the replay: the replay is cut short, yet the outcome stays First.
    options.quitOnReplayFrame = 100;
    RunResult result = run(options);
    EXPECT_EQ(result.outcome, RaceOutcome::First);
    ASSERT_FALSE(result.replayPass.empty());
    EXPECT_LT(result.replayPass.size(), result.firstPass.size());
}

TEST_F(RaceLoop, SecondPlaceIsNotReplayed) {
    RunOptions options;
    options.story[0] = 0;  // the weakest engine and no power
    options.story[1] = 0;
    // A lost race: the player's final rank is above 0 and no replay is recorded.
    RunResult result = run(options);
    EXPECT_EQ(result.outcome, RaceOutcome::NotFirst);
    EXPECT_TRUE(result.replayPass.empty());
    EXPECT_GT(racingFrames(result).back().rank, 0);
}

TEST_F(RaceLoop, EndingCourseFinishesAtSection360) {
    RunOptions options;
    options.courseId = 255;
    RunResult result = run(options);
    auto frames = racingFrames(result);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().section, 360);
    EXPECT_EQ(result.outcome, RaceOutcome::First);
    EXPECT_FALSE(result.replayPass.empty());
    options.endingDemo = true;  // the ending's demonstration is never replayed
    // The course id is unchanged, so run() keeps the line files already written.
    result = run(options);
    EXPECT_EQ(result.outcome, RaceOutcome::First);
    EXPECT_TRUE(result.replayPass.empty());
}

TEST_F(RaceLoop, SameInputSameRace) {
    // Each course is run twice with the same options and the same line files; outcome, both passes
    // and their length must match.
    for (int courseId : {8, 9}) {
        RunOptions options;
        options.courseId = courseId;
        RunResult first = run(options);
        RunResult second = run(options);
        EXPECT_EQ(first.outcome, second.outcome) << courseId;
        EXPECT_EQ(first.firstPass, second.firstPass) << courseId;
        EXPECT_EQ(first.replayPass, second.replayPass) << courseId;
        EXPECT_GT(first.firstPass.size(), 500u);
    }
}

TEST_F(RaceLoop, FullFieldWithTrafficRunsToTheFinish) {
    RunOptions options;
    options.courseId = 9;  // five cars: player, rival, two trucks and a van
    RunResult result = run(options);
    EXPECT_EQ(result.carCount, 5);
    // Either result is accepted; only a win is checked against its replay.
    EXPECT_TRUE(result.outcome == RaceOutcome::First || result.outcome == RaceOutcome::NotFirst);
    EXPECT_EQ(racingFrames(result).back().section, 455);
    if (result.outcome == RaceOutcome::First) {
        EXPECT_EQ(result.replayPass, result.firstPass);
    }
}

// Whatever the course's line files hold, a won race is replayed exactly: the replay starts
// from the state the race started from, even where a car's start fell back to section 0.
TEST_F(RaceLoop, ReplayOfAWinReproducesTheRaceWhateverTheLinesHold) {
    // Each case rewrites every line file of the course in its own way before the race.
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"all zero", [](const std::string& s) { return std::string(s.size(), '\0'); }},
        {"cut to a third", [](const std::string& s) { return s.substr(0, s.size() / 3 + 5); }},
        {"random bytes",
         [](const std::string& s) {
             // A fixed seed of 3 makes the random bytes the same on every run.
             std::mt19937 random(3);
             std::string out(s.size(), '\0');
             for (char& c : out) c = static_cast<char>(random());
             return out;
         }},
    };
    RunOptions options;
    options.courseId = 20;  // free play: the player's line is the rival's too
    options.fieldKind = 1;
    int wins = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so damage never stacks on the previous case's.
        TempFolder lines;
        ASSERT_TRUE(racekit::writeCourseLines(lines.path(), options.courseId));
        // The course's files sit under SYS in the folder; each is read whole, then truncated and
        // rewritten with the damaged bytes.
        for (const auto& entry : std::filesystem::directory_iterator(lines.path() + "SYS")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << c.damage(bytes);
        }
        RunResult result = racekit::runFixtureRace(options, lines.path());
        ASSERT_TRUE(result.setUp);
        // No case may make the race abort.
        EXPECT_EQ(result.raceAborted, 0);
        // A damaged line may make the player lose; losses are skipped, but at least three of the
        // four cases must win.
        if (result.outcome != RaceOutcome::First) continue;
        ++wins;
        EXPECT_EQ(result.replayPass, result.firstPass);
    }
    EXPECT_GE(wins, 3);
}

TEST_F(RaceLoop, ScriptedAcceleratorOnly) {
    RunOptions options;
    options.useBot = false;  // holds the accelerator and never steers
    RunResult first = run(options);
    RunResult second = run(options);
    EXPECT_EQ(first.firstPass, second.firstPass);
    // The accelerator-only run is deterministic and records more than 100 entries.
    EXPECT_GT(first.firstPass.size(), 100u);
}

TEST_F(RaceLoop, SessionResults) {
    ASSERT_TRUE(racekit::writeCourseLines(folder.path(), 8));
    // Each case gives free play or story, the choices made before the race, what the system menu
    // returns, the session's expected result and the records screen outcome.
    struct Case {
        int freePlay;
        std::vector<PreRaceChoice> choices;
        SystemMenuResult system;
        SessionResult result;
        std::optional<RaceOutcome> records;  // none: no records screen
    };
    const Case cases[] = {
        // a story race won
        {0, {PreRaceChoice::Start}, SystemMenuResult::Quit, SessionResult::Won, RaceOutcome::First},
        // car settings, a solo run, then the race
        {0, {PreRaceChoice::CarSettings, PreRaceChoice::SoloRun, PreRaceChoice::Start}, SystemMenuResult::Quit,
         SessionResult::Won, RaceOutcome::First},
        // system menu: quit to the title
        {0, {PreRaceChoice::Back}, SystemMenuResult::Quit, SessionResult::Left, std::nullopt},
        // system menu: a saved game was loaded
        {0, {PreRaceChoice::Back}, SystemMenuResult::Loaded, SessionResult::Loaded, std::nullopt},
        // free play: back to the title
        {1, {PreRaceChoice::Back}, SystemMenuResult::Quit, SessionResult::Left, std::nullopt},
    };
    for (const Case& c : cases) {
        // Reset per case, so a session that shows no records screen leaves it empty.
        std::optional<RaceOutcome> records;
        // All cases use course 8, whose lines were written above; the outcome of any records
        // screen comes back through the pointer.
        EXPECT_EQ(racekit::runFixtureSession(c.freePlay, 8, c.choices, c.system, folder.path(), &records),
                  c.result);
        EXPECT_EQ(records, c.records);
    }
}

}  // namespace
