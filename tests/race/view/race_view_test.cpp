// A race on the generated demo media seen from the chase camera: the player's car stands
// in the lower middle of the view, its wheels turn with the wheel keys, and the orbit
// before the countdown draws every piece of the course.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "l10n/virtual_drive.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/car_assets.h"
#include "race/course.h"
#include "race/race_camera.h"
#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "shell/game_state.h"

namespace {

class QuietServices : public RaceServices {
public:
    void playMusic(const char*) override {}
    void startMusicFade() override {}
};

class RaceView : public ::testing::Test {
protected:
    void SetUp() override {
        media = std::string(VELMOR_MEDIA_DIR) + "/";
        if (!std::filesystem::exists(media + "XXX/A01/A01_miti.X")) GTEST_SKIP() << "no generated media";
        workingFolder = std::filesystem::current_path();
        resetGameState();
        layerPaths.moduleFolder = media;
        layerPaths.resourceFolder = media;
        buildEngineCurves();
        buildTrigTables();
        raceWide = RaceWide{};
        raceWide.inputEnabled = 0;
        pixels.assign(640 * 480, 0);
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
        ASSERT_EQ(createScene(), 1);
        setRaceServices(&services);
        seedRaceRandom(1);
        clearRaceRecords();
        race = &raceStorage().race;
    }
    void TearDown() override {
        if (race && race->course) releaseRace(*race);
        setRaceServices(nullptr);
        releaseScene3D();
        raceWide = RaceWide{};
        std::filesystem::current_path(workingFolder);
    }

    // Drives the player's car along its line for a few frames, as the countdown does.
    void drive(int frames) {
        CarRecord& player = *race->cars[kPlayerSlot];
        for (int i = 0; i < frames; ++i) {
            player.autopilot = 1;
            player.inputs[kAccelerator][0] = 1;
            stepCars(*race);
            updatePieceVisibility(*race->course, player.section);
        }
    }

    // The course (and, when asked, the cars) from the chase camera.
    void drawView(bool withCars) {
        std::fill(pixels.begin(), pixels.end(), 0);
        updateRaceCamera(*race, 0, 0);
        services.beginFrame();
        drawCourse(*race->course, *race->cars[kPlayerSlot]);
        if (withCars)
            for (int i = 0; i < race->carCount; ++i) services.renderCar(*race->cars[i]);
        services.endFrame();
    }

    std::string media;
    std::filesystem::path workingFolder;
    std::vector<uint32_t> pixels;
    QuietServices services;
    RaceRecord* race = nullptr;
};

TEST_F(RaceView, ChaseCameraShowsThePlayersCarInTheLowerMiddle) {
    ASSERT_EQ(setupRace(*race, 20, 0, 0), 1);  // free play on A01, the player alone
    drive(30);
    drawView(false);
    std::vector<uint32_t> course = pixels;
    drawView(true);

    // Where the car changed the picture.
    int count = 0, left = 640, right = -1, top = 480, bottom = -1;
    long sumX = 0, sumY = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if ((pixels[y * 640 + x] & 0xFFFFFF) == (course[y * 640 + x] & 0xFFFFFF)) continue;
            ++count;
            sumX += x;
            sumY += y;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GT(count, 2000) << "the car is hardly visible";
    float cx = static_cast<float>(sumX) / count, cy = static_cast<float>(sumY) / count;
    EXPECT_NEAR(cx, 320, 64) << "centre of the car across the view";
    EXPECT_GT(cy, 240) << "the car stands below the middle";
    EXPECT_LT(cy, 440);
    EXPECT_GT(top, 160) << "nothing of the car in the upper part of the view";
    EXPECT_LT(right - left, 400) << "a car, not the whole view";

    // The whole race frame, HUD included, to look at.
    drawRaceFrame(*race, nullptr);
    const std::string png = std::string(VELMOR_MEDIA_DIR) + "/../raceview-chase.png";
    EXPECT_TRUE(platform::writePng(png, pixels.data(), 640, 480));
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
    for (uint32_t p : pixels) drawn += (p & 0xFFFFFF) != 0;
    EXPECT_GT(drawn, 1000u);
}

}  // namespace
