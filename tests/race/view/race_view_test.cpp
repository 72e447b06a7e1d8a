// A race on the generated demo media seen from the chase camera: the player's car stands
// in the lower middle of the view, its wheels turn with the wheel keys, and the orbit
// before the countdown draws every piece of the course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/car_assets.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/media_scene.h"
#include "race_view_fixture.h"

namespace {

class RaceView : public RaceViewFixture {
protected:
    // How many pixels the cars change in the view the camera has now, and where.
    struct CarPixels {
        int count = 0;
        float cx = 0, cy = 0;
        int left = 640, right = -1, top = 480, bottom = -1;
    };
    CarPixels carPixels(CameraPhase phase, int step) {
        std::fill(scene.pixels.begin(), scene.pixels.end(), 0);
        updateRaceCamera(*race, phase, step);
        raceDrawing().beginFrame();
        drawCourse(*race->course, *race->cars[kPlayerSlot]);
        raceDrawing().endFrame();
        std::vector<uint32_t> course = scene.pixels;
        std::fill(scene.pixels.begin(), scene.pixels.end(), 0);
        updateRaceCamera(*race, phase, step);
        raceDrawing().beginFrame();
        drawCourse(*race->course, *race->cars[kPlayerSlot]);
        for (int i = 0; i < race->carCount; ++i) raceDrawing().renderCar(*race->cars[i]);
        raceDrawing().endFrame();
        CarPixels out;
        long sumX = 0, sumY = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if ((scene.pixels[y * 640 + x] & 0xFFFFFF) == (course[y * 640 + x] & 0xFFFFFF)) continue;
                ++out.count;
                sumX += x;
                sumY += y;
                out.left = std::min(out.left, x);
                out.right = std::max(out.right, x);
                out.top = std::min(out.top, y);
                out.bottom = std::max(out.bottom, y);
            }
        if (out.count) {
            out.cx = static_cast<float>(sumX) / out.count;
            out.cy = static_cast<float>(sumY) / out.count;
        }
        return out;
    }
    void savePng(const std::string& name) {
        platform::writePng(std::string(VELMOR_MEDIA_DIR) + "/../" + name, scene.pixels.data(), 640, 480);
    }
};

TEST_F(RaceView, ChaseCameraShowsThePlayersCarInTheLowerMiddle) {
    ASSERT_EQ(setupRace(*race, 20, 0, 0), 1);  // free play on A01, the player alone
    drive(30);
    CarPixels car = carPixels(CameraPhase::Racing, 0);
    ASSERT_GT(car.count, 2000) << "the car is hardly visible";
    EXPECT_NEAR(car.cx, 320, 64) << "centre of the car across the view";
    EXPECT_GT(car.cy, 240) << "the car stands below the middle";
    EXPECT_LT(car.cy, 440);
    EXPECT_GT(car.top, 160) << "nothing of the car in the upper part of the view";
    EXPECT_LT(car.right - car.left, 400) << "a car, not the whole view";

    // The whole race frame, HUD included, to look at.
    drawRaceFrame(*race, nullptr);
    savePng("raceview-chase.png");
}

TEST_F(RaceView, OpenGlDeviceShowsTheSameChaseView) {
    auto gl = platform::makeGlRasterizer();
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context here";
    ASSERT_EQ(setupRace(*race, 20, 0, 0), 1);
    drive(30);
    CarPixels soft = carPixels(CameraPhase::Racing, 0);
    std::vector<uint32_t> softPicture = scene.pixels;
    // The same scene, drawn through OpenGL into the same pixels.
    rm::RenderTarget target{scene.pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(std::move(gl), target));
    scene3d().viewport = engine3d().CreateViewport(*scene3d().device, scene3d().camera, 0, 0, 639, 479);
    scene3d().viewport->SetFront(1.0f);
    scene3d().viewport->SetBack(9999.0f);
    CarPixels hard = carPixels(CameraPhase::Racing, 0);
    savePng("raceview-chase-gl.png");
    ASSERT_GT(hard.count, 2000);
    EXPECT_NEAR(hard.cx, soft.cx, 8);
    EXPECT_NEAR(hard.cy, soft.cy, 8);
    EXPECT_NEAR(hard.count, soft.count, soft.count / 10);
    // Most of the picture agrees pixel for pixel (edges and filtering may differ).
    size_t same = 0;
    for (size_t i = 0; i < scene.pixels.size(); ++i) same += (scene.pixels[i] & 0xFFFFFF) == (softPicture[i] & 0xFFFFFF);
    EXPECT_GT(same, scene.pixels.size() * 8 / 10);
}

TEST_F(RaceView, CountdownAndReplayCamerasKeepThePlayersCarInView) {
    ASSERT_EQ(setupRace(*race, 20, 0, 1), 1);  // A01 with a rival
    drive(3);
    // The swoop aims at the car and tips the view 10 degrees up: the car stands in the
    // middle across, about tan(10) x 640 pixels below the middle (the field is 0.5).
    for (int c : {360, 180, 0}) {
        SCOPED_TRACE(c);
        CarPixels car = carPixels(CameraPhase::Countdown, c);
        ASSERT_GT(car.count, 0);
        EXPECT_NEAR(car.cx, 320, 60);
        EXPECT_NEAR(car.cy, 240 + 113, 60);
        if (c == 360) savePng("raceview-countdown.png");
    }
    // The replay aims straight at the car, wherever the shot is taken from (near the
    // rival, beside or behind the car, or a fixed camera by the road).
    raceWide.replayMode = 1;
    CarRecord& player = *race->cars[kPlayerSlot];
    int shots = 0;
    for (int frame = 0; frame < 400 && player.section < race->course->finishSection - 5; ++frame) {
        drive(1);
        if (frame % 40) continue;
        SCOPED_TRACE(player.section);
        CarPixels car = carPixels(CameraPhase::Racing, 0);
        ASSERT_GT(car.count, 0);
        EXPECT_NEAR(car.cx, 320, 60);
        EXPECT_NEAR(car.cy, 240, 60);
        if (shots++ == 3) savePng("raceview-replay.png");
    }
    EXPECT_GE(shots, 8);
}

TEST_F(RaceView, WheelsTurnWithTheWheelKeysAndTheShadowStaysLevel) {
    ASSERT_EQ(setupRace(*race, 24, 0, 0), 1);  // A06: the leaning car is not the player here
    drive(20);
    CarRecord& player = *race->cars[kPlayerSlot];
    ASSERT_NE(player.wheels, nullptr);
    // One key further each drawn frame, round the 38 keys and again.
    std::vector<int> seen;
    for (int frame = 0; frame < 80; ++frame) {
        renderCar(player);
        int current = player.wheels->sequences[0].current;
        ASSERT_GE(current, 1);
        ASSERT_LE(current, kWheelKeys);
        EXPECT_EQ(player.wheels->model->animationTime, player.wheelKeys[current - 1]);
        seen.push_back(current);
    }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] == kWheelKeys ? 1 : seen[i - 1] + 1) << i;
    // The body and wheel frames stand where the record says.
    rm::Vector body = player.bodyModel->rootFrame->GetPosition(scene3d().scene.get());
    EXPECT_FLOAT_EQ(body.x, player.bodyPose.x);
    EXPECT_FLOAT_EQ(body.y, player.bodyPose.y);
    EXPECT_FLOAT_EQ(body.z, player.bodyPose.z);
    rm::Vector wheels = player.wheels->model->rootFrame->GetPosition(scene3d().scene.get());
    EXPECT_FLOAT_EQ(wheels.y, player.wheelPose.y);

    // The aux model's turn is set, not added up frame after frame.
    ASSERT_NE(player.auxModel, nullptr);
    player.auxRoll = 0.3f;
    renderCar(player);
    renderCar(player);
    rm::Vector dir, up;
    player.auxModel->rootFrame->GetOrientation(player.wheels->model->rootFrame.get(), dir, up);
    EXPECT_NEAR(std::atan2(-up.x, up.y), 0.3f, 1e-4);
}

TEST_F(RaceView, LeaningCarShowsItsLeanKey) {
    ASSERT_EQ(setupRace(*race, 4, 0, 2), 1);  // story race 4: the leaning rival in slot 1
    CarRecord& rider = raceStorage().cars[1];
    ASSERT_NE(rider.animatedBody, nullptr);
    drive(5);
    rider.leanKey = 47;
    renderCar(rider);
    EXPECT_EQ(rider.animatedBody->model->animationTime, 47);
    rider.leanKey = 3;
    renderCar(rider);
    EXPECT_EQ(rider.animatedBody->model->animationTime, 3);
}

TEST_F(RaceView, WarmUpOrbitMeetsEveryPieceOfARealCourse) {
    ASSERT_EQ(setupRace(*race, 22, 0, 0), 1);  // A03: three full groups and a sky
    game.cacheOption = 1;
    warmUpOrbit(*race);
    EXPECT_EQ(raceCamera.cameraDistance, -7);
    const CarRecord& player = *race->cars[kPlayerSlot];
    float a = (315 + player.driftHeading) * 0.01745f;
    EXPECT_NEAR(raceCamera.cameraX, player.historyX[0] - 7 * std::sin(a), 1e-3);
    EXPECT_NEAR(raceCamera.cameraZ, player.historyZ[0] - 7 * std::cos(a), 1e-3);
    // Something of the course reached the picture.
    size_t drawn = 0;
    for (uint32_t p : scene.pixels) drawn += (p & 0xFFFFFF) != 0;
    EXPECT_GT(drawn, 1000u);
}

}  // namespace
