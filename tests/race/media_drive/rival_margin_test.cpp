// The story races on the generated demo media: a good scripted player (the race kit's
// driver, tuned like a player midway through the story) meets rivals that finish close to
// it, ahead in some races and behind in others. Margins are printed; only a loose range is
// asserted, since any change to a road or a line moves them a little.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "tools/race_runner/race_testkit.h"

TEST(MediaRivals, StoryRivalsFinishCloseToAGoodPlayer) {
    const std::string media = std::string(VELMOR_MEDIA_DIR) + "/";
    if (!std::filesystem::exists(media + "SYS/r00_00.dat")) GTEST_SKIP() << "no generated media";
    int wins = 0, losses = 0;
    for (int course = 0; course <= 9; ++course) {
        platform::resetProcessState();
        racekit::RunOptions options;
        options.courseId = course;
        options.fieldKind = 2;
        options.realCourse = true;
        racekit::RunResult r = racekit::runFixtureRace(options, media);
        SCOPED_TRACE("story course " + std::to_string(course));
        ASSERT_TRUE(r.setUp);
        ASSERT_TRUE(r.outcome == RaceOutcome::First || r.outcome == RaceOutcome::NotFirst);
        (r.outcome == RaceOutcome::First ? wins : losses) += 1;
        const int finish = courseForId(course)->finishSection;
        racekit::FinishMargin m = racekit::finishMargin(r, finish);
        ASSERT_GE(m.playerFrame, 0);
        if (m.rivalFrame >= 0) {
            std::printf("story course %d: rival finished %+d frames after the player\n", course,
                        m.rivalFrame - m.playerFrame);
            // Never a walkover either way: within about 15 seconds of race.
            EXPECT_LT(std::abs(m.rivalFrame - m.playerFrame), 330);
        } else {
            std::printf("story course %d: rival %d sections short when the race ended\n", course, m.rivalShort);
            EXPECT_LE(m.rivalShort, 30);
        }
    }
    std::printf("the scripted player won %d of 10 story races\n", wins);
    EXPECT_GE(wins, 1);
    EXPECT_GE(losses, 1);
}
