// A drawn race frame allocates nothing once the race is running: the camera placements of
// every phase, the cars' frames, wheel and lean keys on real models, and the whole frame
// drawn through the viewport and the software device (course, event, cars, HUD, update).
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/car_assets.h"
#include "race/race_camera.h"
#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/alloc_counter.h"
#include "support/quiet_race_services.h"

namespace {

TEST(RaceViewAllocation, DrawnFramesAllocateNothing) {
    const std::string media = std::string(VELMOR_MEDIA_DIR) + "/";
    if (!std::filesystem::exists(media + "XXX/A01/A01_miti.X")) GTEST_SKIP() << "no generated media";
    const auto workingFolder = std::filesystem::current_path();
    platform::TestHost host;
    host.input().hold({platform::Key::Z}, 1 << 30);
    platform::resetProcessState();
    layerPaths.moduleFolder = media;
    layerPaths.userFolder = media;
    layerPaths.resourceFolder = media;
    buildEngineCurves();
    buildTrigTables();
    static uint32_t pixels[640 * 480];  // (a vector here trips GCC's new/delete pairing check)
    rm::RenderTarget target{pixels, 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
    ASSERT_EQ(createScene(), 1);
    // No music: the race's sounds stay quiet, everything else is the game's.
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic(quiet);
    raceWide.inputEnabled = 0;
    clearRaceRecords();
    RaceRecord& race = raceStorage().race;
    ASSERT_EQ(setupRace(race, 20, 0, 1), 1);  // A01: sky, train, the player and a rival

    CarRecord& player = *race.cars[kPlayerSlot];
    auto frame = [&](int f) {
        player.autopilot = 1;
        player.inputs[kAccelerator][0] = 1;
        stepCars(race);
        raceWide.replayMode = f % 3 == 2;
        updateRaceCamera(race, f % 3 == 1 ? CameraPhase::Countdown : CameraPhase::Racing, f % 121 * 3);
        raceWide.replayMode = 0;
        drawRaceFrame(race, nullptr);
    };
    warmUpOrbit(race);
    ASSERT_NE(player.wheels, nullptr);
    ASSERT_NE(race.course->skyHandle, nullptr);
    for (int f = 0; f < 10; ++f) frame(f);
    long before = allocationCount();
    for (int f = 10; f < 200; ++f) frame(f);
    EXPECT_EQ(allocationCount() - before, 0);

    releaseRace(race);
    releaseScene3D();
    std::filesystem::current_path(workingFolder);
}

}  // namespace
