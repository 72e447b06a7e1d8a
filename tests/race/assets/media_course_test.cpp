// The courses of the generated demo media (when they have been built): every road model
// becomes a section table that reaches past its finish, and every driving line runs
// through the sections the races start its cars at.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "race/course_data.h"
#include "race/course_models.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "render/scene.h"
#include "support/media_scene.h"
#include "tools/race_runner/race_testkit.h"

namespace {

class MediaCourses : public ::testing::Test {
protected:
    void SetUp() override {
        media = std::string(VELMOR_MEDIA_DIR) + "/";
        if (!std::filesystem::exists(media + "XXX/A01/A01_miti.X")) GTEST_SKIP() << "no generated media";
        ASSERT_TRUE(scene.open(media));
    }
    void TearDown() override { scene.close(); }
    std::string media;
    MediaScene scene;
};

TEST_F(MediaCourses, EveryRoadReachesPastItsFinish) {
    for (int c = 0; c < kCourseCount; ++c) {
        CourseRecord course = builtInCourse(c);
        ASSERT_EQ(loadCourseModels(course), 1) << course.folder;
        EXPECT_GE(sectionCount(), course.finishSection + 2) << course.folder;
        // The middle of every section up to the finish lies in that section.
        for (int k = 0; k <= course.finishSection && k + 1 < sectionCount(); ++k) {
            const CourseSection& s = sectionAt(k);
            const CourseSection& t = sectionAt(k + 1);
            float x = (s.ax + s.bx + t.ax + t.bx) / 4, z = (s.az + s.bz + t.az + t.bz) / 4;
            ASSERT_EQ(locateSection(k, x, z), k) << course.folder << " section " << k;
        }
        releaseCourse(course);
    }
}

TEST_F(MediaCourses, StoryRacesPlaceEveryCarOnItsLine) {
    for (int courseId : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 20, 21, 22, 23, 24, 25, 26, 27}) {
        clearRaceRecords();
        RaceRecord& race = raceStorage().race;
        ASSERT_EQ(setupRace(race, courseId, 0, courseId >= 20 ? 1 : 2), 1) << courseId;
        for (int i = 0; i < race.carsSetUp; ++i) {
            const CarRecord& car = raceStorage().cars[i];
            EXPECT_GT(car.section, 0) << "course " << courseId << " car " << i;
            EXPECT_GT(car.lineIndex, 0) << "course " << courseId << " car " << i;
        }
        releaseRace(race);
    }
}

TEST_F(MediaCourses, LongestCourseIsWonAndReplayedExactly) {
    releaseScene3D();  // the runner makes its own scene
    racekit::RunOptions options;
    options.courseId = 8;
    options.realCourse = true;
    racekit::RunResult result = racekit::runFixtureRace(options, media);
    ASSERT_TRUE(result.setUp);
    EXPECT_EQ(result.outcome, RaceOutcome::First);
    EXPECT_EQ(result.replayPass, result.firstPass);
    racekit::RunResult again = racekit::runFixtureRace(options, media);
    EXPECT_EQ(again.firstPass, result.firstPass);
}

}  // namespace
