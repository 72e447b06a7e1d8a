// The vehicle model: power, steering and drift, boosts, tilt, spin, tuning and the move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/process_state.h"
#include "race/power_curves.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "race/vehicle.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// Every test starts from a zeroed car that has been reset and given the kRowGta base row. Process
// state is reset, and input is enabled race-wide.
class Vehicle : public ::testing::Test {
protected:
    void SetUp() override {
        buildEngineCurves();
        buildTrigTables();
        car = std::make_unique<CarRecord>();
        std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
        resetCarState(*car, 0);
        applyCarBase(*car, kRowGta);
        platform::resetProcessState();
        raceWide.inputEnabled = 1;
    }
    // Writes the newest frame (history index 0) of one input channel.
    void press(int channel, int value) { car->inputs[channel][0] = value; }
    std::unique_ptr<CarRecord> car;
};

// With the accelerator held, power rises by decelPeriod - 1 steps every decelPeriod + 1 frames:
// period 4 over 50 frames gives 10 x 3 = 30 steps. From 199 it ends within two steps of
// maxPowerStep and never above it.
TEST_F(Vehicle, PowerClimbsAtDecelPeriodMinusOneOverPlusOne) {
    for (int period : {3, 4, 5}) {
        car->decelPeriod = period;
        car->powerStep = 0;
        car->decelCounter = 0;
        press(kAccelerator, 1);
        int frames = 10 * (period + 1);
        for (int f = 0; f < frames; ++f) updatePower(*car);
        EXPECT_EQ(car->powerStep, 10 * (period - 1)) << "decelPeriod " << period;
    }
    car->powerStep = 199;
    for (int f = 0; f < 20; ++f) updatePower(*car);
    EXPECT_LE(car->powerStep, car->maxPowerStep);
    EXPECT_GE(car->powerStep, car->maxPowerStep - 2);
}

// Speed is the curve value at the new step divided by 160, times (1.25 + catch-up + model bonus +
// slope + boost timer). Step 99 becomes 100 after one accelerated frame, so this case gives
// curve[100] / 160 x 1.9.
TEST_F(Vehicle, SpeedIsTheCurveTimesTheFiveTerms) {
    car->powerStep = 99;
    car->catchUpFactor = 0.1f;
    car->modelSpeedBonus = 0.2f;
    car->slopeFactor = -0.05f;
    car->boostTimer = 0.4f;
    press(kAccelerator, 1);
    updatePower(*car);
    EXPECT_FLOAT_EQ(car->speed, powerCurves[1][100] / 160 * (1.25f + 0.1f + 0.2f - 0.05f + 0.4f));
}

// curveAt reads step -40 as the first entry and 5000 as entry 511. Braking from -40 leaves
// powerStep at 0, and with no curve the speed formula gives 0.
TEST_F(Vehicle, PowerStepOutsideTheCurveReadsItsEnds) {
    car->powerStep = -40;  // a hard contact can push it below zero
    EXPECT_EQ(curveAt(*car, -40), 0.0f);
    EXPECT_EQ(curveAt(*car, 5000), powerCurves[1][511]);
    press(kBrake, 1);
    updatePower(*car);
    EXPECT_EQ(car->powerStep, 0);
    car->powerCurve = nullptr;
    EXPECT_EQ(speedFormula(*car, 10), 0.0f);
}

// brakeStep lands on the highest step whose speed is below 99% of the starting speed: the new step
// is under that mark, and the step above it is not.
TEST_F(Vehicle, BrakeDropsToTheStepBelowTheTarget) {
    car->powerStep = 150;
    car->brakeRate = 1.0f;
    float before = speedFormula(*car, 150);
    brakeStep(*car);
    EXPECT_LT(speedFormula(*car, car->powerStep), before * 0.99f);
    EXPECT_GE(speedFormula(*car, car->powerStep + 1), before * 0.99f);
}

// Curve 1 is flat from step 239 on, so no nearby step falls 1% below. The brake lands at least
// five steps under the start of the flat part.
TEST_F(Vehicle, BrakeOnAFlatCurveTopDropsManySteps) {
    applyCarTuning(*car, 1, 0, 0, 2, 0, 0);  // POWER02 flat at 159 from step 239
    car->powerStep = 256;
    brakeStep(*car);
    EXPECT_LE(car->powerStep, 238 - 5);
}

// Held right, the angle grows by steerRate each frame up to maxSteer 4. After release, a left
// press starts from -steerRate rather than from the old angle.
TEST_F(Vehicle, SteeringBuildsUpAndReturns) {
    applyCarTuning(*car, 1, 0, 3, 2, 0, 0);  // steerReturn 10, maxSteer 4
    press(kSteering, 1);
    for (int f = 0; f < 40; ++f) updateSteering(*car);
    EXPECT_EQ(car->steerAngle, 4.0f);
    press(kSteering, 0);
    updateSteering(*car);
    EXPECT_EQ(car->steerAngle, 0.0f);  // snaps back in one frame
    press(kSteering, -1);
    updateSteering(*car);
    EXPECT_FLOAT_EQ(car->steerAngle, -car->steerRate);
}

// With drift disabled, the push is 1.4 x steerAngle, here 1.4 x (0.5 + 0.5). The heading turns by
// push x 0.12 = 0.168 degrees on each frame, and no drift builds up.
TEST_F(Vehicle, ZeroDriftWithSteeringHeldTurnsByThePush) {
    car->steerAngle = 0.5f;
    car->steerRate = 0.5f;
    car->maxSteer = 1.0f;
    car->powerStep = 0;
    car->heading = 10;
    car->driftEnabled = 0;
    press(kSteering, 1);
    updateSteering(*car);
    // steerAngle 1.0, r = 0, p = 0: push 1.4, which becomes the drift; grip 1.0.
    float push = 1.4f;
    EXPECT_NEAR(car->heading, 10 + push * 0.12f, 1e-5);
    EXPECT_EQ(car->driftAngle, 0.0f);  // traffic keeps no drift
    float before = car->heading;
    updateSteering(*car);
    EXPECT_NEAR(car->heading - before, push * 0.12f, 1e-5);  // each frame from its own push only
}

// steerAngle -2/1.4 with steerRate 0 gives a push of -2, which cancels a drift of 2. The heading
// then moves by the push: 100 - 2 = 98. The heading is checked only when the drift is exactly
// zero, since float rounding can leave a tiny remainder.
TEST_F(Vehicle, DriftMetByAnEqualPushLeavesZeroAndTurnsByThePush) {
    car->driftAngle = 2.0f;
    car->steerAngle = -2.0f / 1.4f;
    car->steerRate = 0;
    car->maxSteer = 4;
    car->powerStep = 0;
    car->heading = 100;
    press(kSteering, -1);
    updateSteering(*car);
    EXPECT_NEAR(car->driftAngle, 0.0f, 1e-6);
    if (car->driftAngle == 0.0f) {
        EXPECT_FLOAT_EQ(car->heading, 98.0f);
    }
}

TEST_F(Vehicle, DriftDecaysAndCarriesTheHeading) {
    car->driftAngle = 10;
    car->heading = 359.5f;
    car->powerStep = 0;
    updateSteering(*car);
    // grip 1.0: decay 1.4, turn 1.2.
    EXPECT_FLOAT_EQ(car->driftAngle, 8.6f);
    EXPECT_NEAR(car->heading, 0.7f, 1e-4);  // wrapped into [0, 360)
    EXPECT_NEAR(car->driftHeading, 9.3f, 1e-4);
    // Counter-steering against the drift turns less.
    car->driftAngle = 10;
    car->heading = 0;
    car->steerAngle = 0;
    car->steerRate = 0;
    press(kSteering, -1);
    updateSteering(*car);
    EXPECT_FLOAT_EQ(car->heading, 10 * 0.12f * 0.8f);
}

// While spinState is 2, a held steer leaves both steerAngle and heading unchanged.
TEST_F(Vehicle, NoSteeringWhileSpinning) {
    car->spinState = 2;
    car->heading = 45;
    press(kSteering, 1);
    updateSteering(*car);
    EXPECT_EQ(car->steerAngle, 0.0f);
    EXPECT_EQ(car->heading, 45.0f);
}

struct BoostCase {
    int first, second;  // ages (history index) of the two taps
    bool fires;
};

// By these cases, the two opposite vertical taps must be at most four frames apart. The newer tap
// must be at least two frames old and the older at most 29. A boost that fires uses one boost and
// sets raceWide.boostUsed.
TEST_F(Vehicle, BoostFiresOnAQuickTap) {
    const BoostCase cases[] = {
        {2, 3, true}, {2, 6, true}, {2, 7, false}, {1, 3, false}, {3, 29, false}, {25, 29, true},
        {28, 30, false},
    };
    for (const BoostCase& c : cases) {
        std::memset(car->inputs, 0, sizeof(car->inputs));
        car->inputs[kVertical][c.first] = -1;
        car->inputs[kVertical][c.second] = 1;
        car->boostsLeft = 2;
        car->boostTimer = 0;
        raceWide.boostUsed = 0;
        boostCheck(*car);
        EXPECT_EQ(car->boostTimer > 0, c.fires) << c.first << "," << c.second;
        EXPECT_EQ(car->boostsLeft, c.fires ? 1 : 2);
        EXPECT_EQ(raceWide.boostUsed, c.fires ? 1 : 0);
    }
}

// With no boosts left, nothing fires. A running timer falls by 0.001 per check (0.0025, 0.0015,
// 0.0005) and blocks firing. On the check where it runs out, the taps at ages 2 and 4 start a new
// boost of 0.4.
TEST_F(Vehicle, BoostNeedsAnEmptyTimerAndBoostsLeft) {
    car->inputs[kVertical][2] = 1;
    car->inputs[kVertical][4] = -1;
    car->boostsLeft = 0;
    boostCheck(*car);
    EXPECT_EQ(car->boostTimer, 0.0f);
    car->boostsLeft = 3;
    car->boostTimer = 0.0025f;
    boostCheck(*car);
    EXPECT_FLOAT_EQ(car->boostTimer, 0.0015f);
    EXPECT_EQ(car->boostsLeft, 3);
    boostCheck(*car);
    EXPECT_EQ(car->boostsLeft, 3);
    boostCheck(*car);  // the timer runs out in this check, which may then fire
    EXPECT_EQ(car->boostsLeft, 2);
    EXPECT_FLOAT_EQ(car->boostTimer, 0.4f);
}

// kRowHf with levels 0, 8, 3, 2, 4, 5 selects curve 0 with a top step of 140. Steer level 3 gives
// 1.2 x 0.06 x 3 + 0.08, and brake level 2 gives 1.2 x 0.5 x 2 + 1.5. A first level of 7 selects
// curve 2 with a top of 376.
TEST_F(Vehicle, TuningAsTheLevelsSay) {
    applyCarBase(*car, kRowHf);
    applyCarTuning(*car, 0, 8, 3, 2, 4, 5);
    EXPECT_EQ(car->powerCurve, powerCurves[0]);
    EXPECT_EQ(car->maxPowerStep, 140);
    EXPECT_FLOAT_EQ(car->powerFactor, 1.4f);
    EXPECT_FLOAT_EQ(car->steerRate, 1.2f * 0.06f * 3 + 0.08f);
    EXPECT_EQ(car->steerReturn, 10.0f);
    EXPECT_EQ(car->maxSteer, 4.0f);
    EXPECT_EQ(car->tiltGain, 140.0f);
    EXPECT_FLOAT_EQ(car->brakeRate, 1.2f * 0.5f * 2 + 1.5f);
    EXPECT_FLOAT_EQ(car->wallGrip, 3.2f);
    EXPECT_EQ(car->boostsLeft, 3);
    EXPECT_EQ(car->rollMax, 6.2f);
    EXPECT_EQ(car->pitchMin, -2.1f);
    applyCarTuning(*car, 7, 0, 0, 0, 0, 1);
    EXPECT_EQ(car->powerCurve, powerCurves[2]);
    EXPECT_EQ(car->maxPowerStep, 376);
}

// Roll is the mean of the last eight frame values. A steady value of 2 reads 2/8 after one call
// and 2 once eight more have run. Steering 4 is held at rollMax 3. A drift beyond 10 degrees sets
// the skid sound, but not with drift disabled.
TEST_F(Vehicle, RollAveragesEightFramesAndSkidsPastTenDegrees) {
    car->tiltGain = 100;
    car->steerAngle = 1;
    car->powerStep = 100;
    car->maxPowerStep = 200;
    car->rollMin = -3;
    car->rollMax = 3;
    updateRoll(*car);
    EXPECT_FLOAT_EQ(car->bodyRoll, 2.0f / 8);
    for (int i = 0; i < 8; ++i) updateRoll(*car);
    EXPECT_FLOAT_EQ(car->bodyRoll, 2.0f);
    car->steerAngle = 4;
    for (int i = 0; i < 8; ++i) updateRoll(*car);
    EXPECT_EQ(car->bodyRoll, 3.0f);
    car->driftAngle = -10.5f;
    updateRoll(*car);
    EXPECT_EQ(car->skidSound, 1);
    car->driftEnabled = 0;
    updateRoll(*car);
    EXPECT_EQ(car->skidSound, 0);
}

// Off the accelerator, a drift above 30 costs two power steps; on it, none. A traffic car gets no
// pitch and a height jitter in [0, 0.01).
TEST_F(Vehicle, PitchAndDriftDrag) {
    car->powerStep = 100;
    car->driftAngle = 31;
    updatePitch(*car);
    EXPECT_EQ(car->powerStep, 98);  // no accelerator: two steps for a drift above 30
    EXPECT_LT(car->bodyPitch, 0.0f);  // the newest entry above the mean: nose up
    EXPECT_GE(car->bodyPitch, car->pitchMin);
    press(kAccelerator, 1);
    updatePitch(*car);
    EXPECT_EQ(car->powerStep, 98);
    car->trafficCar = 1;
    updatePitch(*car);
    EXPECT_EQ(car->bodyPitch, 0.0f);
    EXPECT_GE(car->heightJitter, 0.0f);
    EXPECT_LT(car->heightJitter, 0.01f);
}

// The spin turns by -18 degrees on each call and ends on the 40th call, clearing spinAngle and
// framesSincePlaced. Power falls under 40 along the way.
TEST_F(Vehicle, SpinLastsFortyFrames) {
    car->spinState = 2;
    car->powerStep = 200;
    car->bodyRoll = 1;
    car->framesSincePlaced = 500;
    for (int f = 0; f < 39; ++f) updateSpin(*car);
    EXPECT_EQ(car->spinState, 2);
    EXPECT_EQ(car->spinAngle, -18.0f * 39);
    EXPECT_LT(car->powerStep, 40);
    updateSpin(*car);
    EXPECT_EQ(car->spinState, 0);
    EXPECT_EQ(car->spinAngle, 0.0f);
    EXPECT_EQ(car->framesSincePlaced, 0);
}

// In record mode the inputs are stored at the cursor, which then advances. In replay mode the
// car's inputs are overwritten from the log. At the last entry the cursor holds and the race is
// marked aborted.
TEST_F(Vehicle, LogInputRecordsThenReplays) {
    raceWide.inputCursor = 0;
    press(kSteering, 1);
    press(kAccelerator, 1);
    logInput(*car);
    EXPECT_EQ(raceStorage().inputLog[0][kSteering], 1);
    EXPECT_EQ(raceWide.inputCursor, 1);
    raceWide.replayMode = 1;
    raceWide.inputCursor = 0;
    press(kSteering, -1);
    press(kAccelerator, 0);
    logInput(*car);
    EXPECT_EQ(car->inputs[kSteering][0], 1);
    EXPECT_EQ(car->inputs[kAccelerator][0], 1);
    raceWide.inputCursor = kInputLogEntries - 1;
    logInput(*car);
    EXPECT_EQ(raceWide.inputCursor, kInputLogEntries - 1);  // held at the last entry
    EXPECT_EQ(raceWide.raceAborted, 1);
}

// Row 2 of m is the forward axis and row 1 the up axis. Axis 0 is x and axis 1 is y.
TEST_F(Vehicle, RotationsFollowTheFrameConvention) {
    RacePose pose;
    resetOrientation(pose);
    addRotationBefore(pose, 1, 90 * 3.14159265f / 180);
    // A turn of +90 about y points the forward axis along +x.
    EXPECT_NEAR(pose.m[2][0], 1.0f, 1e-6);
    EXPECT_NEAR(pose.m[2][2], 0.0f, 1e-6);
    // Added before: the rotation added last applies first, in the frame's own space, so a
    // pitch added earlier still turns about the scene's x axis after a later yaw.
    resetOrientation(pose);
    addRotationBefore(pose, 0, 0.5f);
    addRotationBefore(pose, 1, 90 * 3.14159265f / 180);
    EXPECT_NEAR(pose.m[2][0], 1.0f, 1e-6);  // forward along +x, untouched by the pitch
    EXPECT_NEAR(pose.m[1][1], std::cos(0.5f), 1e-6);
    EXPECT_NEAR(pose.m[1][2], std::sin(0.5f), 1e-6);  // up leans toward +z
}

// After seed 1 the generator gives 41, 18467 and 6334, then 26500. updatePitch divides that fourth
// value by 4,000,000 for the jitter.
TEST_F(Vehicle, JitterComesFromTheSmallGenerator) {
    seedRaceRandom(1);
    EXPECT_EQ(raceRandom(), 41);
    EXPECT_EQ(raceRandom(), 18467);
    EXPECT_EQ(raceRandom(), 6334);
    updatePitch(*car);
    EXPECT_FLOAT_EQ(car->heightJitter, 26500.0f / 4000000);
}

class VehicleOnRoad : public Vehicle {
protected:
    void SetUp() override {
        Vehicle::SetUp();
        // The road is 10 flat units, then a climb of 1 in 10 over 10 units, then 10 flat units.
        // The sections are built before the car is placed at section 0.
        road = racekit::generateRoad({{10, 0, 0}, {10, 0, 1.0f}, {10, 0, 0}});
        buildSections(road.vertices.data(), static_cast<int>(road.vertices.size()));
        car->driveMode = 2.0f;
        placeCarAtSection(*car, 0);
    }
    racekit::GeneratedRoad road;
};

// Each unit of speed moves the car 4 units: speed 0.5 moves it 2 along +z, and the old position
// shifts into history index 1.
TEST_F(VehicleOnRoad, MoveTravelsFourUnitsPerSpeedUnit) {
    float z = car->historyZ[0];
    car->speed = 0.5f;
    moveCar(*car);
    EXPECT_NEAR(car->historyZ[0] - z, 2.0f, 1e-5);
    EXPECT_NEAR(car->historyZ[1], z, 1e-6);
    EXPECT_EQ(car->wallHit, 0);
}

TEST_F(VehicleOnRoad, LandingExactlyOnABorderIsAWallHit) {
    // An empty line carries section 0 at its zero points, so the car starts at z 0; the
    // fifth frame of 6 units ends exactly on the edge at z 30.
    ASSERT_EQ(car->historyZ[0], 0.0f);
    // Speed 1.5 is 6 units a frame. The fifth move is rejected, and the car keeps the z of 24 it
    // reached on the fourth.
    car->speed = 1.5f;
    for (int f = 0; f < 4; ++f) moveCar(*car);
    EXPECT_EQ(car->wallHit, 0);
    moveCar(*car);
    EXPECT_EQ(car->wallHit, 1);
    EXPECT_EQ(car->historyZ[0], 24.0f);
}

TEST_F(VehicleOnRoad, LeavingTheRoadKeepsTheOldPosition) {
    // Heading 90 at speed 2 moves the car 8 units along +x, off the road. The move is undone,
    // wallHit is set and power is cut.
    car->heading = 90;
    car->speed = 2;
    car->powerStep = 100;
    float x = car->historyX[0];
    moveCar(*car);  // 8 units to the right of the centre: over the edge
    EXPECT_EQ(car->wallHit, 1);
    EXPECT_EQ(car->historyX[0], x);
    EXPECT_LT(car->powerStep, 100);
}

TEST_F(VehicleOnRoad, SlopeTermFollowsTheClimb) {
    // Once the car is in the climbing sections (11 on), the slope target is negative, and the
    // slope factor follows it while staying at -0.17 or above.
    car->speed = 1.45f;  // 5.8 units a frame never lands exactly on a section border here
    for (int f = 0; f < 40 && car->section < 14; ++f) moveCar(*car);
    ASSERT_GE(car->section, 11);
    EXPECT_LT(car->slopeTarget, 0.0f);  // uphill slows the car
    EXPECT_LT(car->slopeFactor, 0.0f);
    EXPECT_GE(car->slopeFactor, -0.17f);
}

TEST_F(VehicleOnRoad, WheelKeysShowSteeringAndSpeed) {
    car->maxSteer = 4;
    struct Case {
        float steer;
        float base;
    };
    // wheelKeys[5] shows the steering: full right gives 80, full left 160, a quarter of maxSteer
    // 40 to the right and 120 to the left, and straight 1.
    const Case cases[] = {{4, 80}, {-4, 160}, {1, 40}, {-1, 120}, {0, 1}};
    for (const Case& c : cases) {
        car->steerAngle = c.steer;
        car->speed = 0;
        moveCar(*car);
        EXPECT_EQ(car->wheelKeys[5], c.base) << c.steer;
    }
    car->speed = 1e30f;  // damaged speed: still a finite key, and no endless loop
    moveCar(*car);
    EXPECT_LE(car->wheelKeys[37], 38 + 1.0f);
    // Worked case for q 20: 0.1 x 1024 / 38 x 20 = 53.89, less 38 is 15.89, truncated to 15, plus
    // 1 is 16.
    car->speed = 0.1f;
    car->steerAngle = 0;
    moveCar(*car);
    // k = 0.1 x 1024 / 38 x q, less 38 while above 38.
    EXPECT_EQ(car->wheelKeys[20], std::trunc(std::fmod(0.1f * 1024 / 38 * 20, 38.0f)) + 1);
}

TEST_F(VehicleOnRoad, LeaningCarKeysItsLean) {
    car->leaningBody = 1;
    struct Case {
        float steer;
        float key;
    };
    // lean = clamp(-15 steer, -40, 40), m = trunc(-lean), key |m|/2 + (41 if m < 0 else 1)
    const Case cases[] = {{1, 8}, {-1, 48}, {4, 21}, {-4, 61}, {0, 1}};
    // Worked cases: steer 1 gives m 15 and key 7 + 1 = 8; steer -1 gives m -15 and key 7 + 41 =
    // 48; steer 4 is clamped to m 40, giving key 20 + 1 = 21.
    for (const Case& c : cases) {
        car->steerAngle = c.steer;
        moveCar(*car);
        EXPECT_EQ(car->leanKey, c.key) << c.steer;
    }
}

}  // namespace

namespace {

TEST_F(VehicleOnRoad, RecordedLineFollowsTheRoad) {
    std::vector<LinePoint> points(2000);
    const int tuning[6] = {1, 3, 3, 2, 0, 0};
    // The kRowGta car is driven with these tuning levels toward section 25, writing at most 2000
    // points, and the count is returned. The line must end past z 240 and section 25, above step
    // 50, and its sections must never go back.
    int count = racekit::recordLine(kRowGta, tuning, 0, 25, points.data(), 2000);
    ASSERT_GT(count, 10);
    ASSERT_LT(count, 2000);
    EXPECT_GT(points[count - 1].z, 240.0f);
    EXPECT_GE(points[count - 1].section, 25);
    EXPECT_GT(points[count - 1].powerStep, 50);
    for (int i = 1; i < count; ++i) EXPECT_GE(points[i].section, points[i - 1].section);
}

}  // namespace
