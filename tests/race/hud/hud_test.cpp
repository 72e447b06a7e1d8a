// The race read-outs: which digit, rank and label models are drawn where, for given times,
// speeds, ranks and boosts; the time-over limit and the rank rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "hud_fixture.h"
#include "platform/process_state.h"
#include "race/race_hud.h"
#include "race/race_loop.h"
#include "race/race_setup.h"

namespace {

// speedReadout multiplies the speed by 172.8 and truncates. So 1.0 shows 172, and 5.78 gives
// 998.78, shown as 998. 5.7871 gives 1000.01, which is held at 999, and negative or NaN speeds
// show 000. Each digit must stay within 0-9, because it later picks one model from a ten-entry
// table.
TEST(SpeedReadout, DigitsOfTheSpeed) {
    struct Case {
        float speed;
        int shown;
    };
    const Case cases[] = {
        {0, 0},       {1.0f, 172},  // 172.8 km/h
        {5.78f, 998},               // 998.78 truncated
        {5.7871f, 999},             // 1000.01: the read-out stops at 999
        {50, 999},    {-1.0f, 0},   // reversing shows zero
        {NAN, 0},
    };
    for (const Case& c : cases) {
        int digits[3];
        speedReadout(c.speed, digits);
        EXPECT_EQ(digits[0] * 100 + digits[1] * 10 + digits[2], c.shown) << c.speed;
        for (int d : digits) EXPECT_TRUE(d >= 0 && d <= 9);
    }
}

// The race clock counts 24 ticks a second, and lastTime holds hundreds, tens, ones and tenths of
// seconds. 24*999+23 ticks is 999.96 s, which reads 999.9 and does not abort. One tick more is
// exactly 1000 s, which sets raceAborted.
TEST(RaceTime, StopsAtAThousandSeconds) {
    platform::resetProcessState();
    raceWide.raceClock = 24 * 999 + 23;
    updateRaceTime();
    EXPECT_EQ(raceWide.raceAborted, 0);
    EXPECT_EQ(raceWide.lastTime[0] * 1000 + raceWide.lastTime[1] * 100 + raceWide.lastTime[2] * 10 +
                  raceWide.lastTime[3],
              9999);
    raceWide.raceClock += 1;
    updateRaceTime();
    EXPECT_EQ(raceWide.raceAborted, 1);
    // 24*123+12 ticks is 123.5 s, so the digits read 1, 2, 3, 5. raceAborted is cleared by hand
    // because the step before set it.
    raceWide.raceClock = 24 * 123 + 12;  // 123.5 s
    raceWide.raceAborted = 0;
    updateRaceTime();
    EXPECT_EQ(raceWide.lastTime[0], 1);
    EXPECT_EQ(raceWide.lastTime[1], 2);
    EXPECT_EQ(raceWide.lastTime[2], 3);
    EXPECT_EQ(raceWide.lastTime[3], 5);
    platform::resetProcessState();
}

// Fixture with two cars, a scene in a temporary folder and the recording services installed as the
// drawing service, so drawHud's output lands in services.drawn.
class HudDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        clearRaceRecords();
        // The player slot and slot 0 point at the same stored car, so fields set on the player are
        // also car 0's.
        race.cars[kPlayerSlot] = race.cars[0] = &raceStorage().cars[0];
        race.cars[1] = &raceStorage().cars[1];
        race.carCount = 2;
        // Every HUD slot gets a model of its own, so the test sees which one is drawn.
        scene.write("XXX/xxx/m.x", hudfix::framedModel({"m"}));
        auto fill = [&](ModelObject*& slot) { slot = scene.load("XXX/xxx/m.x"); };
        for (auto*& m : race.timeDigits) fill(m);
        for (auto*& m : race.speedDigits) fill(m);
        for (auto*& m : race.rankSigns) fill(m);
        for (auto*& m : race.boostDigits) fill(m);
        fill(race.timeLabel);
        fill(race.speedLabel);
        fill(race.boostLabel);
        fill(race.boostGauge);
        fill(race.endingSign);
        // The camera somewhere along the road, turned and tilted: the HUD follows it.
        rm::Frame* camera = scene3d().camera.get();
        camera->SetPosition(scene3d().scene.get(), 120, 8, -40);
        camera->SetOrientation(scene3d().scene.get(), 0.6f, -0.2f, 0.77f, 0, 1, 0);
    }
    void TearDown() override {
        // Every slot is destroyed and then nulled, so no slot is left pointing at a freed model.
        auto drop = [](ModelObject*& m) {
            destroyModel(m);
            m = nullptr;
        };
        for (auto*& m : race.timeDigits) drop(m);
        for (auto*& m : race.speedDigits) drop(m);
        for (auto*& m : race.rankSigns) drop(m);
        for (auto*& m : race.boostDigits) drop(m);
        drop(race.timeLabel);
        drop(race.speedLabel);
        drop(race.boostLabel);
        drop(race.boostGauge);
        drop(race.endingSign);
        platform::resetProcessState();
    }

    hudfix::SceneFolder scene;
    hudfix::RecordingServices services;
    // Members are built in declaration order. So the scene exists before SetUp loads models, and
    // services exists before Install takes it. Destruction runs in reverse, so the install ends
    // before services goes away.
    platform::Install<RaceDrawing> recording{services};
    RaceRecord race{};
};

// Checks one drawn record: the expected model pointer, the camera-relative x and y, a depth that
// is always 2, and the scale. The y scale is also required for z.
void expectAt(const hudfix::Drawn& drawn, ModelObject* model, float x, float y, float sx, float sy) {
    EXPECT_EQ(drawn.model, model);
    EXPECT_NEAR(drawn.position.x, x, 1e-3);
    EXPECT_NEAR(drawn.position.y, y, 1e-3);
    EXPECT_NEAR(drawn.position.z, 2.0f, 1e-3);
    EXPECT_NEAR(drawn.scale.x, sx, 1e-3);
    EXPECT_NEAR(drawn.scale.y, sy, 1e-3);
    EXPECT_NEAR(drawn.scale.z, sy, 1e-3);
}

// Each case sets the player's time digits, speed, rank, boosts and boost timer. drawHud must then
// draw exactly 13 models in a fixed order: four time digits, three speed digits, the rank sign,
// the time, speed and boost labels, the boost count digit, and the gauge. The gauge x is
// 1.93*timer/0.4-1.1, so timers of 0, 0.2 and 0.4 put it at -1.1, -0.135 and 0.83.
TEST_F(HudDrawing, ShowsTheDigitsOfTimeSpeedRankAndBoosts) {
    struct Case {
        int time[4];
        float speed;
        int speedDigits[3];
        int rank, boosts;
        float boostTimer;
    };
    // Speed 123.5/172.8 reads 123, and 5.78 reads 998, as in the read-out test.
    const Case cases[] = {
        {{1, 2, 3, 4}, 123.5f / 172.8f, {1, 2, 3}, 0, 3, 0},
        {{0, 0, 7, 9}, 5.78f, {9, 9, 8}, 2, 0, 0.2f},
        {{9, 9, 9, 9}, 0, {0, 0, 0}, 1, 1, 0.4f},
    };
    CarRecord& player = *race.cars[kPlayerSlot];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        std::memcpy(raceWide.lastTime, c.time, sizeof(c.time));
        player.speed = c.speed;
        player.rank = c.rank;
        player.boostsLeft = c.boosts;
        player.boostTimer = c.boostTimer;
        services.drawn.clear();
        drawHud(race);
        ASSERT_EQ(services.drawn.size(), 13u);
        const auto& d = services.drawn;
        expectAt(d[0], race.timeDigits[c.time[0]], -0.87f, 0.64f, 0.3f, 0.2f);
        expectAt(d[1], race.timeDigits[c.time[1]], -0.70f, 0.64f, 0.3f, 0.2f);
        expectAt(d[2], race.timeDigits[c.time[2]], -0.53f, 0.64f, 0.3f, 0.2f);
        // The tenths digit is smaller (scale 0.2 by 0.1) and sits higher than the other three time
        // digits.
        expectAt(d[3], race.timeDigits[c.time[3]], -0.38f, 0.685f, 0.2f, 0.1f);
        expectAt(d[4], race.speedDigits[c.speedDigits[0]], 0.53f, 0.64f, 0.3f, 0.2f);
        expectAt(d[5], race.speedDigits[c.speedDigits[1]], 0.70f, 0.64f, 0.3f, 0.2f);
        expectAt(d[6], race.speedDigits[c.speedDigits[2]], 0.87f, 0.64f, 0.3f, 0.2f);
        expectAt(d[7], race.rankSigns[c.rank], 0.2f, 0.68f, 0.2f, 0.1f);
        expectAt(d[8], race.timeLabel, -0.76f, 0.48f, 0.08f, 0.08f);
        expectAt(d[9], race.speedLabel, 0.76f, 0.48f, 0.08f, 0.08f);
        expectAt(d[10], race.boostLabel, -0.76f, -0.58f, 0.08f, 0.08f);
        expectAt(d[11], race.boostDigits[c.boosts], -0.58f, -0.58f, 0.08f, 0.08f);
        // The gauge slides in from the left edge while a boost runs.
        expectAt(d[12], race.boostGauge, 1.93f * c.boostTimer / 0.4f - 1.1f, -0.68f, 0.12f, 0.12f);
    }
}

// Each value is clamped to the ends of its table rather than used as an index. Rank 7 draws the
// last rank sign, index 2. A negative boost count draws digit 0, and a tenths digit of 12 draws
// digit 9.
TEST_F(HudDrawing, OutOfRangeValuesNeverReadOutsideTheTables) {
    CarRecord& player = *race.cars[kPlayerSlot];
    player.rank = 7;
    player.boostsLeft = -2;
    raceWide.lastTime[3] = 12;
    drawHud(race);
    ASSERT_EQ(services.drawn.size(), 13u);
    EXPECT_EQ(services.drawn[3].model, race.timeDigits[9]);
    EXPECT_EQ(services.drawn[7].model, race.rankSigns[2]);
    EXPECT_EQ(services.drawn[11].model, race.boostDigits[0]);
}

// With the time label gone, drawHud skips it, and only the other 12 models are recorded.
TEST_F(HudDrawing, MissingModelsAreSkipped) {
    destroyModel(race.timeLabel);
    race.timeLabel = nullptr;
    drawHud(race);
    EXPECT_EQ(services.drawn.size(), 12u);
}

TEST_F(HudDrawing, EndingSignRisesWithTheClock) {
    // At raceClock 250 the ending sign stands at the top centre, x 0 and y 1.0, at the same depth
    // 2 as the read-outs.
    raceWide.raceClock = 250;
    drawEndingSign(race);
    ASSERT_EQ(services.drawn.size(), 1u);
    expectAt(services.drawn[0], race.endingSign, 0, 1.0f, 0.08f, 0.08f);
}

// The player's rank is the number of cars ahead. A later section counts as ahead, a tie inside a
// section does not, and traffic cars are never counted.
TEST(RaceRank, CountsRivalsAheadButNotTrafficOrTies) {
    clearRaceRecords();
    static RaceRecord race{};
    RaceStorage& storage = raceStorage();
    race.cars[kPlayerSlot] = race.cars[0] = &storage.cars[0];
    for (int i = 1; i < 4; ++i) race.cars[i] = &storage.cars[i];
    race.carCount = 4;
    // Without a section table the next section's points both lie at the origin.
    sectionCount() = 0;
    CarRecord& player = storage.cars[0];
    CarRecord& rival = storage.cars[1];
    CarRecord& second = storage.cars[2];
    CarRecord& traffic = storage.cars[3];
    traffic.trafficCar = 1;
    player.section = rival.section = second.section = traffic.section = 5;
    // Same section, mirrored across the centre: equal distance sums, not ahead.
    player.historyX[0] = 1;
    rival.historyX[0] = -1;
    second.section = 4;
    traffic.section = 9;
    // The rival ties, second is behind at section 4, and the traffic car at 9 is ignored, so the
    // rank is 0.
    updateRank(race);
    EXPECT_EQ(player.rank, 0);
    second.section = 6;
    // Moving second to section 6 puts one car ahead, so the rank becomes 1.
    updateRank(race);
    EXPECT_EQ(player.rank, 1);
    player.autopilot = 1;  // the countdown and the finish keep the last rank
    second.section = 4;
    updateRank(race);
    // With autopilot set, second dropping back to section 4 leaves the rank at 1 instead of 0.
    EXPECT_EQ(player.rank, 1);
}

}  // namespace
