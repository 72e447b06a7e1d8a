// The race camera: where each placement puts the camera frame relative to the player's
// car, which replay shot is chosen, and the orbit before the countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "race/race_camera.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "render/scene.h"
#include "support/quiet_race_services.h"

namespace {

// Degrees to radians (π/180 rounded to 0.01745); every expected angle below is built with it.
constexpr float kRad = 0.01745f;

// Position and orientation are read relative to the scene frame, the frame in which the tests give
// world coordinates.
rm::Vector cameraPosition() { return raceCameraFrame().GetPosition(&raceSceneFrame()); }
rm::Vector cameraDirection() {
    rm::Vector dir, up;
    raceCameraFrame().GetOrientation(&raceSceneFrame(), dir, up);
    return dir;
}
rm::Vector cameraUp() {
    rm::Vector dir, up;
    raceCameraFrame().GetOrientation(&raceSceneFrame(), dir, up);
    return up;
}

// Checks each component within the tolerance, 1e-3 by default.
void expectNear(rm::Vector a, rm::Vector b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The direction the camera looks at the player's body, from where it stands.
rm::Vector towardBody(const CarRecord& car) {
    // Vector from the camera to the body pose, normalized for comparison with the camera
    // direction.
    rm::Vector p = cameraPosition();
    return rm::normalize({car.bodyPose.x - p.x, car.bodyPose.y - p.y, car.bodyPose.z - p.z});
}

class RaceCameraTest : public ::testing::Test {
protected:
    // Wires five car records into the race, aliases the player slot to car 0, counts one racing
    // car, and sets every camera row to kind 9 with zeros.
    void SetUp() override {
        platform::resetProcessState();
        clearRaceRecords();
        race = &raceStorage().race;
        for (int i = 0; i < 5; ++i) race->cars[i] = &raceStorage().cars[i];
        race->cars[kPlayerSlot] = race->cars[0];
        race->carCount = 1;
        race->course = &raceStorage().course;
        // Kind 9 rows leave the camera where it is in replay, as the section test below shows.
        for (auto& row : race->course->cameraTable) row = CameraRow{9, 0, 0, 0, 0};
        // The player starts at (100, 5, 200) heading 30, which later tests rely on when they do
        // not place it again.
        place(player(), 100, 5, 200, 30);
    }
    // Process state is reset again so camera and scene state set by a test does not carry into the
    // next.
    void TearDown() override { platform::resetProcessState(); }

    CarRecord& player() { return *race->cars[kPlayerSlot]; }
    CarRecord& car(int i) { return raceStorage().cars[i]; }

    // A car at (x, y, z) heading `heading`, not drifting, on flat road at height y.
    static void place(CarRecord& c, float x, float y, float z, float heading) {
        c.historyX[0] = x;
        c.historyY[0] = y;
        c.historyZ[0] = z;
        c.groundHeight = y;
        c.heading = c.driftHeading = heading;
        c.driftAngle = 0;
        c.bodyPose = RacePose{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, x, y + 0.0001f, z};
        // Far beyond the 40-unit replay range, so placed cars take no replay shot unless a test
        // sets their distance.
        c.distanceToPlayer = 100000;
    }

    RaceRecord* race = nullptr;
};

// For heading h the camera sits 7 behind along h at ground height + 2; e.g. at 90 degrees it is at
// (93, 7, 200), looking along +x and 8 degrees down.
TEST_F(RaceCameraTest, ChaseCameraSitsSevenUnitsBehindAndLooksAlongTheCar) {
    for (float heading : {0.0f, 30.0f, 90.0f, 181.5f, 359.0f}) {
        SCOPED_TRACE(heading);
        place(player(), 100, 5, 200, heading);
        updateRaceCamera(*race, CameraPhase::Racing, 0);
        float a = heading * kRad;
        expectNear(cameraPosition(), {100 - 7 * std::sin(a), 7, 200 - 7 * std::cos(a)});
        EXPECT_NEAR(raceCamera.cameraX, 100 - 7 * std::sin(a), 1e-3);
        EXPECT_NEAR(raceCamera.cameraZ, 200 - 7 * std::cos(a), 1e-3);
        // Along the heading, looking 8 degrees down.
        rm::Vector dir = cameraDirection();
        float down = 8 * kRad;
        expectNear(dir, {std::sin(a) * std::cos(down), -std::sin(down), std::cos(a) * std::cos(down)});
        EXPECT_GT(cameraUp().y, 0.98f);
    }
}

// The body heading is 60 with 20 of drift; the camera position swings back by 0.65 of the drift
// and the view by 0.62: 60 − 13 = 47 and 60 − 12.4 = 47.6 degrees.
TEST_F(RaceCameraTest, DriftingTurnsTheChaseCameraBackTowardTheTravel) {
    CarRecord& p = player();
    place(p, 0, 0, 0, 40);
    p.driftAngle = 20;
    p.driftHeading = 60;  // the body points 20 degrees past the travel direction
    // Camera height follows groundHeight, not the car's y of 0: 3 + 2 = 5.
    p.groundHeight = 3;
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    float position = (60 - 0.65f * 20) * kRad;
    float view = (60 - 0.62f * 20) * kRad;
    expectNear(cameraPosition(), {-7 * std::sin(position), 5, -7 * std::cos(position)});
    rm::Vector dir = cameraDirection();
    EXPECT_NEAR(std::atan2(dir.x, dir.z), view, 1e-3);
}

// The countdown offset scales with the count: (−c/8, +c/10, −c/4) from the chase position, so c =
// 360 gives (−45, +36, −90) and c = 0 gives the chase position itself.
TEST_F(RaceCameraTest, CountdownSwoopsInFromTheSideAndEndsAtTheChasePosition) {
    place(player(), 100, 5, 200, 0);
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    rm::Vector chase = cameraPosition();

    updateRaceCamera(*race, CameraPhase::Countdown, 360);
    expectNear(cameraPosition(), {chase.x - 45, chase.y + 36, chase.z - 90});
    EXPECT_NEAR(raceCamera.cameraX, chase.x - 45, 1e-3);
    EXPECT_NEAR(raceCamera.cameraZ, chase.z - 90, 1e-3);

    updateRaceCamera(*race, CameraPhase::Countdown, 0);
    expectNear(cameraPosition(), chase);

    // Aimed at the body, then tipped 10 degrees up: the heading points at the car.
    for (int c : {360, 180, 3}) {
        updateRaceCamera(*race, CameraPhase::Countdown, c);
        rm::Vector dir = cameraDirection(), to = towardBody(player());
        EXPECT_NEAR(std::atan2(dir.x, dir.z), std::atan2(to.x, to.z), 1e-3) << c;
        EXPECT_NEAR(std::asin(dir.y), std::asin(to.y) + 10 * kRad, 1e-3) << c;
    }
}

// The finish uses the same offsets: c = 357 gives (−44.625, +35.7, −89.25).
TEST_F(RaceCameraTest, FinishSequenceLeavesTheSameWay) {
    place(player(), -20, 1, 50, 90);
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    rm::Vector chase = cameraPosition();
    updateRaceCamera(*race, CameraPhase::Finish, 0);
    expectNear(cameraPosition(), chase);
    updateRaceCamera(*race, CameraPhase::Finish, 357);
    expectNear(cameraPosition(), {chase.x - 357.0f / 8, chase.y + 35.7f, chase.z - 357.0f / 4});
}

// In replay the shot goes to the nearest of cars 1 to 3 whose distance is above 0 and under 40,
// placed at that car plus (2, 3 + d/20, 2), e.g. d = 39.5 gives height 4.975; with none, the
// course camera row applies.
TEST_F(RaceCameraTest, ReplayRidesBesideTheNearestCarUnderFortyUnits) {
    raceWide.replayMode = 1;
    race->carCount = 4;
    // A kind 0 row fixed at x 500 and z 700 over sections below 999; its height of 6 puts the
    // camera at 6 + 1 = 7.
    race->course->cameraTable[0] = CameraRow{0, 999, 500, 6, 700};
    struct Case {
        const char* what;
        float distances[3];  // cars 1..3
        int shot;            // the car that takes the shot, 0 for the course camera
    };
    const Case cases[] = {
        {"none near", {100000, 100000, 100000}, 0},
        {"exactly 40 is too far", {40, 100000, 100000}, 0},
        {"distance 0 never counts", {0, 100000, 100000}, 0},
        {"just under 40", {39.5f, 100000, 100000}, 1},
        {"a closer later car wins", {30, 100000, 10}, 3},
        {"a farther later car does not", {10, 30, 100000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 1; i <= 3; ++i) {
            place(car(i), 10.0f * i, 2, 300, 0);
            car(i).distanceToPlayer = c.distances[i - 1];
        }
        // The sentinel 12345 shows the replay leaves cameraX and cameraZ untouched.
        raceCamera.cameraX = raceCamera.cameraZ = 12345;
        updateRaceCamera(*race, CameraPhase::Racing, 0);
        if (c.shot == 0) {
            expectNear(cameraPosition(), {500, 7, 700});
        } else {
            const CarRecord& shot = car(c.shot);
            expectNear(cameraPosition(), {shot.historyX[0] + 2, 3 + shot.distanceToPlayer / 20,
                                          shot.historyZ[0] + 2});
        }
        // Always aimed at the player's car; the listener position stays where it was.
        expectNear(cameraDirection(), towardBody(player()));
        EXPECT_EQ(raceCamera.cameraX, 12345);
        EXPECT_EQ(raceCamera.cameraZ, 12345);
    }
}

// Rows are searched in order and a row applies while the section is below its untilSection: 9 is
// row 0, 10 row 1, 62 row 2, 63 to 79 row 3, and 81 row 4.
TEST_F(RaceCameraTest, ReplayCourseCameraByThePlayersSection) {
    raceWide.replayMode = 1;
    CameraRow* rows = race->course->cameraTable;
    rows[0] = {0, 10, -64, -8, -162};
    rows[1] = {1, 40, 0, 0, 0};
    rows[2] = {2, 63, 0, 0, 0};
    rows[3] = {9, 80, 0, 0, 0};
    rows[4] = {0, 999, 151, 8, 775};
    place(player(), 100, 5, 200, 0);
    struct Case {
        int section;
        rm::Vector expected;
    };
    const Case cases[] = {
        {0, {-64, -7, -162}}, {9, {-64, -7, -162}}, {10, {106, 7, 200}},  // 10 is row 1's
        {39, {106, 7, 200}},  {40, {90, 6, 200}},   {62, {90, 6, 200}},
        {81, {151, 9, 775}},  {998, {151, 9, 775}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        player().section = c.section;
        updateRaceCamera(*race, CameraPhase::Racing, 0);
        expectNear(cameraPosition(), c.expected);
        expectNear(cameraDirection(), towardBody(player()));
    }

    // An empty row leaves the camera where the last shot put it.
    player().section = 70;
    // Even in the countdown, while replaying, the kind 9 row at section 70 keeps the position just
    // set.
    raceCameraFrame().SetPosition(&raceSceneFrame(), 1, 2, 3);
    updateRaceCamera(*race, CameraPhase::Countdown, 100);
    expectNear(cameraPosition(), {1, 2, 3});

    // Past every row's end: row 39.
    rows[4].untilSection = 500;
    rows[39] = {1, 0, 0, 0, 0};
    player().section = 600;
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    expectNear(cameraPosition(), {106, 7, 200});
}

TEST_F(RaceCameraTest, UsesTheSceneCameraWhenThereIsAScene) {
    // A 640 × 480 XRGB8888 target, 640 × 4 bytes per row, drawn by the software rasterizer.
    std::vector<uint32_t> pixels(640 * 480);
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
    ASSERT_EQ(createScene(), 1);
    // With a scene, the race camera frame is the scene's own camera.
    EXPECT_EQ(&raceCameraFrame(), scene3d().camera.get());
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    rm::Vector p = scene3d().camera->GetPosition(scene3d().scene.get());
    // Heading 30 from SetUp: x = 100 − 7 sin 30° = 96.5.
    EXPECT_NEAR(p.x, 100 - 7 * std::sin(30 * kRad), 1e-3);
    releaseScene3D();
    // After the scene is released the race camera frame is still available.
    EXPECT_NE(&raceCameraFrame(), nullptr);
}

// Counts what the orbit asks the renderer for.
class OrbitServices : public QuietRaceServices {
public:
    // Records each model asked for and, at each endFrame, the camera position, giving one position
    // per view.
    void renderModel(ModelObject* model) override { rendered.push_back(model); }
    void endFrame() override {
        ++updates;
        rm::Vector p = raceCameraFrame().GetPosition(&raceSceneFrame());
        positions.push_back(p);
    }
    std::vector<ModelObject*> rendered;
    std::vector<rm::Vector> positions;
    int updates = 0;
};

// Three groups of two hidden pieces; the orbit takes 8 views, 7 units out at height 7, and turns a
// preset cameraDistance of -3 into -7 with cameraHeight 2.
TEST_F(RaceCameraTest, WarmUpOrbitCirclesTheCarAndMeetsEveryPieceWithTheCacheOn) {
    ModelObject pieces[3][2];
    CourseRecord& course = *race->course;
    for (int g = 0; g < 3; ++g) {
        course.groups[g].count = 2;
        course.groups[g].visible[0] = course.groups[g].visible[1] = 0;  // visible or not
        for (int i = 0; i < 2; ++i) course.groups[g].handles[i] = &pieces[g][i];
    }
    place(player(), 100, 5, 200, 30);
    raceCamera.cameraDistance = -3;
    for (int cache : {0, 1}) {
        SCOPED_TRACE(cache);
        // game.cacheOption decides whether the orbit also draws the course pieces.
        game.cacheOption = cache;
        OrbitServices services;
        {
            // The counting services replace the drawing services only for the orbit call.
            platform::Install<RaceDrawing> counting(services);
            warmUpOrbit(*race);
        }
        EXPECT_EQ(raceCamera.cameraDistance, -7);
        EXPECT_EQ(raceCamera.cameraHeight, 2);
        ASSERT_EQ(services.updates, 8);
        for (int k = 0; k < 8; ++k) {
            // View k lies at 45k + 30 degrees; e.g. k = 2 at 120 degrees gives (100 − 7 sin 120°,
            // 7, 200 − 7 cos 120°) ≈ (93.94, 7, 203.5).
            float a = (45.0f * k + 30) * kRad;
            expectNear(services.positions[k], {100 - 7 * std::sin(a), 7, 200 - 7 * std::cos(a)});
        }
        // With the cache off, nothing is rendered.
        if (!cache) {
            EXPECT_TRUE(services.rendered.empty());
            continue;
        }
        // Group 3, group 2, group 1 in every view.
        ASSERT_EQ(services.rendered.size(), 48u);
        const ModelObject* order[6] = {&pieces[2][0], &pieces[2][1], &pieces[1][0],
                                       &pieces[1][1], &pieces[0][0], &pieces[0][1]};
        // i % 6 maps each render to its place in one view's sequence.
        for (size_t i = 0; i < services.rendered.size(); ++i) EXPECT_EQ(services.rendered[i], order[i % 6]);
    }
}

}  // namespace
