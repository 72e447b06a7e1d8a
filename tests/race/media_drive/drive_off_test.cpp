// Every race start of the generated demo courses, story and free play: the player's car
// pulls away from standstill with the accelerator held (the driver only steers) and gets
// 30 sections down the road without the clock running out. A car whose corner lands
// exactly on a section edge while creeping would stay there until time-over.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "tools/race_runner/race_testkit.h"

namespace {

struct Start {
    int courseId;
    int carType;
};

std::string mediaFolder() { return std::string(VELMOR_MEDIA_DIR) + "/"; }

}  // namespace

TEST(MediaDriveOff, EveryStartPullsAwayThirtySections) {
    if (!std::filesystem::exists(mediaFolder() + "XXX/A01/A01_miti.X")) GTEST_SKIP() << "no generated media";
    const Start starts[] = {{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
                            {7, 0},  {8, 0},  {9, 0},  {20, 0}, {21, 1}, {22, 2}, {23, 3},
                            {24, 4}, {25, 5}, {26, 6}, {27, 7}};
    for (const Start& start : starts) {
        // From a weak story car as well as the tuned one: the weak one creeps longest.
        for (int power : {0, 5}) {
            platform::resetProcessState();
            racekit::RunOptions options;
            options.courseId = start.courseId;
            options.carType = start.carType;
            options.fieldKind = start.courseId >= 20 ? 1 : 2;
            options.realCourse = true;
            options.useBoosts = false;
            options.quitAfterSections = 30;
            options.story[0] = 0;
            options.story[1] = power;
            racekit::RunResult r = racekit::runFixtureRace(options, mediaFolder());
            SCOPED_TRACE("course " + std::to_string(start.courseId) + " power " + std::to_string(power));
            ASSERT_TRUE(r.setUp);
            ASSERT_FALSE(r.frames.empty());
            int wallFrames = 0;
            for (const auto& f : r.frames) wallFrames += f.wallHit;
            EXPECT_EQ(r.raceAborted, 0);
            EXPECT_GE(r.frames.back().section, r.startSection + 30) << "stuck at " << r.frames.back().section;
            EXPECT_LT(wallFrames, 20);
        }
    }
}
