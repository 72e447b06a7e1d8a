// The pre-race menu's results (also through raceSession), the courses shown for story
// races, the free-play choices, and the tuning screen's rules.
#include <optional>
#include <vector>

#include "menu_fixture.h"
#include "race/race_session.h"
#include "story/info_screens.h"
#include "story/race_menus.h"

namespace {

class PreRaceTest : public MenuTest {};

TEST_F(PreRaceTest, ResultsAndTheCourseAndCarRacedWith) {
    struct Case {
        const char* what;
        int freePlay, storyCourse;
        std::vector<Key> keys;
        PreRaceChoice result;
        int courseId, carType;
    } cases[] = {
        {"story race", 0, 5, {kIdle, Key::Z}, PreRaceChoice::Start, 5, 0},
        {"story back", 0, 5, {kIdle, Key::Up, Key::Z}, PreRaceChoice::Back, 5, 0},
        {"story car settings", 0, 9, {kIdle, Key::Down, Key::Down, Key::Down, Key::Z}, PreRaceChoice::CarSettings, 9, 0},
        {"story solo run", 0, 2, {kIdle, Key::Down, Key::Down, Key::Down, Key::Down, Key::Z}, PreRaceChoice::SoloRun, 2,
         0},
        {"story course and car pictures first", 0, 1,
         {kIdle, Key::Down, Key::Z, Key::Z, kIdle, Key::Down, Key::Z, Key::Z, Key::Up, Key::Up, Key::Z},
         PreRaceChoice::Start, 1, 0},
        {"button 2 brings the cursor home", 0, 3, {kIdle, Key::Down, Key::Down, Key::X, Key::Z}, PreRaceChoice::Start, 3,
         0},
        {"free course 2", 1, 0,
         {kIdle, Key::Down, Key::Z, Key::Down, Key::Down, Key::Right, Key::Left, Key::Up, Key::Z}, PreRaceChoice::Start,
         22, 0},
        {"free car 7 by wrapping", 1, 0,
         {kIdle, Key::Down, Key::Down, Key::Right, Key::Up, Key::X, Key::Up, Key::Up, Key::Z}, PreRaceChoice::Start, 20,
         7},
        {"free back", 1, 0, {kIdle, Key::Up, Key::Z}, PreRaceChoice::Back, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartProgram();
        for (Key k : c.keys) press({k});
        std::optional<PreRaceChoice> result;
        int courseId = -1, carType = -1;
        EXPECT_FALSE(run([&] { result = preRaceMenu(c.freePlay, c.storyCourse, courseId, carType); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(courseId, c.courseId);
        EXPECT_EQ(carType, c.carType);
    }
}

TEST(StoryCourses, MenuShowsTheCourseTheStoryRaceIsOn) {
    const int shown[10] = {1, 1, 2, 3, 4, 6, 7, 3, 5, 4};
    for (int s = 0; s < 10; ++s) EXPECT_EQ(storyCourseShown(s), shown[s]) << s;
    EXPECT_EQ(storyCourseShown(10), 0);
    EXPECT_EQ(storyCourseShown(-1), 0);
}

TEST_F(PreRaceTest, FreePlayChoicesAreKeptBetweenVisits) {
    press({kIdle, Key::Down, Key::Z, Key::Up, Key::X, Key::Up, Key::Z});
    int courseId = -1, carType = -1;
    run([&] { preRaceMenu(1, 0, courseId, carType); });
    EXPECT_EQ(courseId, 27);
    EXPECT_EQ(game.freeCourse, 7);
    press({kIdle, Key::Z});
    run([&] { preRaceMenu(1, 0, courseId, carType); });
    EXPECT_EQ(courseId, 27);
}

// raceSession asks the real pre-race menu: back in free play leaves the session; in the
// story, back opens the system menu, whose quit page leaves the story.
TEST_F(PreRaceTest, RaceSessionActsOnTheMenusResults) {
    platform::Install<RaceMenus> menus(storyRaceMenus());
    press({kIdle, Key::Up, Key::Z});
    std::optional<SessionResult> session;
    EXPECT_FALSE(run([&] { session = raceSession(1, 0); }));
    EXPECT_EQ(session, SessionResult::Left);

    // Back -> system menu, return (item 0) -> pre-race menu again, back -> system menu,
    // quit page, quit.
    press({kIdle, Key::Up, Key::Z, Key::Z, kIdle, Key::Up, Key::Z, Key::Up, Key::Z, Key::Z});
    session.reset();
    EXPECT_FALSE(run([&] { session = raceSession(0, 4); }));
    EXPECT_EQ(session, SessionResult::Left);
}

class TuningTest : public MenuTest {
protected:
    void setUp(int engine, int power, int steering, int brake, int body, int points) {
        game.story.engineClass = engine;
        game.story.powerLevel = power;
        game.story.steeringLevel = steering;
        game.story.brakeLevel = brake;
        game.story.bodyLevel = body;
        game.story.unspentPoints = points;
    }
    void expect(int engine, int power, int steering, int brake, int body, int points) {
        EXPECT_EQ(game.story.engineClass, engine);
        EXPECT_EQ(game.story.powerLevel, power);
        EXPECT_EQ(game.story.steeringLevel, steering);
        EXPECT_EQ(game.story.brakeLevel, brake);
        EXPECT_EQ(game.story.bodyLevel, body);
        EXPECT_EQ(game.story.unspentPoints, points);
    }
    bool runTuning() { return !run([] { tuningScreen(); }).has_value(); }
    // The tuning screen waits for a horizontal release of its own after a value step.
    void tune(std::initializer_list<Key> keys) {
        for (Key k : keys) {
            press(k, 1);
            if (k == Key::Left || k == Key::Right) press(kIdle, 1);
        }
    }
};

TEST_F(TuningTest, EngineClassAndLevelsStayInRangeAndPointsAreConserved) {
    setUp(0, 0, 0, 0, 0, 10);
    // Engine class up three times (the third is refused), power bought six times (the sixth
    // is refused at 5), steering sold at 0 (refused), body bought once and sold twice.
    tune({Key::Down, Key::Right, Key::Right, Key::Right, Key::Down});
    tune({Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right});
    tune({Key::Down, Key::Left, Key::Down, Key::Down, Key::Right, Key::Left, Key::Left});
    tune({Key::X, Key::Z});
    EXPECT_TRUE(runTuning());
    expect(2, 5, 0, 0, 0, 5);
}

TEST_F(TuningTest, WithAllPointsSpentNothingCanBeBought) {
    setUp(1, 3, 3, 2, 2, 0);
    tune({Key::Down, Key::Down, Key::Right, Key::Down, Key::Right, Key::Down, Key::Right, Key::Down,
          Key::Right, Key::X, Key::Z});
    EXPECT_TRUE(runTuning());
    expect(1, 3, 3, 2, 2, 0);
}

TEST_F(TuningTest, LeavesOnlyFromRowZero) {
    setUp(0, 0, 0, 0, 0, 10);
    // Button 1 on row 2 does nothing; button 2 brings the cursor to row 0; button 1 leaves.
    tune({Key::Down, Key::Down, Key::Z, Key::Z});
    EXPECT_FALSE(runTuning());  // still open when the input ran out
    tune({Key::Down, Key::Down, Key::Z, Key::X, Key::Z});
    EXPECT_TRUE(runTuning());
}

// The car page: in free play the chosen car's picture until button 1; in the story the
// tuning screen instead.
TEST_F(TuningTest, CarInfoShowsTheFreeCarOrTunesTheStoryCar) {
    std::vector<uint32_t> pictures[2];
    const int cars[2] = {3, 5};
    for (int i = 0; i < 2; ++i) {
        restartHost();
        game.freeCar = cars[i];
        press({Key::Down, kIdle});
        EXPECT_TRUE(run([] { carInfo(1); }).has_value()) << "left without button 1";
        ASSERT_FALSE(host_->window().frames().empty());
        pictures[i] = host_->window().frames().back().pixels;
        press({Key::Z, kIdle});
        EXPECT_FALSE(run([] { carInfo(1); }).has_value()) << "button 1 leaves";
    }
    EXPECT_NE(pictures[0], pictures[1]) << "each car has its own picture";

    setUp(1, 0, 0, 0, 0, 3);
    restartHost();
    tune({Key::Down, Key::Down, Key::Right, Key::X, Key::Z});
    EXPECT_FALSE(run([] { carInfo(0); }).has_value());
    expect(1, 1, 0, 0, 0, 2);
}

TEST_F(TuningTest, DamagedValuesFromASaveAreDrawnSafely) {
    setUp(9, -4, 12, 0, 0, 40);
    tune({Key::Down, Key::Left, Key::Up, Key::Z});
    EXPECT_TRUE(runTuning());
    EXPECT_EQ(game.story.engineClass, 2);  // brought back to its range by a step
}

}  // namespace

namespace {

TEST_F(PreRaceTest, FreePlayCoursePagePicture) {
    game.freeCourse = 5;
    game.freeCar = 2;
    press({kIdle, Key::Down, Key::Z});
    int courseId = -1, carType = -1;
    EXPECT_TRUE(run([&] { preRaceMenu(1, 0, courseId, carType); }).has_value());
    savePng("pre_race_free.png");
}

TEST_F(TuningTest, TuningScreenPicture) {
    setUp(1, 3, 2, 1, 0, 4);
    tune({Key::Down, Key::Down, Key::Down});
    EXPECT_FALSE(runTuning());
    savePng("tuning.png");
}

}  // namespace
