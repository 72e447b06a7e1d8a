// Race sounds, the course event and the backfire allocate nothing frame after frame, once
// their frames have been found.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound.h"
#include "hud_fixture.h"
#include "platform/sound/sound_capture.h"
#include "race/race_camera.h"
#include "race/race_setup.h"
#include "race/race_sounds.h"
#include "support/alloc_counter.h"

namespace {

// The first 40 frames are a warm-up in which the course event, the sounds and the flame may find
// their frames and allocate; only the 360 frames after them are counted, and they must allocate
// nothing.
TEST(RaceSoundFrames, AllocateNothing) {
    platform::SoundPull pull;
    hudfix::SceneFolder scene;
    ASSERT_TRUE(initSoundDevice());
    // One header followed by four emitter frames: substr(17) cuts the 17-character header from
    // each generated model, so the file keeps a single one.
    std::string heli = "xof 0302txt 0032\n";
    for (const char* name : {"Frame0_heri2", "Frame12_heri2", "Frame24_heri2", "Frame36_heri2"})
        heli += hudfix::framedModel({name}, 0, 0, 300).substr(17);
    scene.write("XXX/A02/A02_h01.x", heli);
    scene.write("XXX/gta/body.x", hudfix::framedModel({"Frame2_C_AL004.lwo"}, 0.5f, 0.3f, -2.0f));
    scene.write("XXX/xxx/backF.x", hudfix::framedModel({"Frame0_backF"}));

    static CourseRecord course{};
    std::strcpy(course.folder, "A02\\");
    static RaceRecord race{};
    race.course = &course;
    ASSERT_EQ(attachCourseEvent(race, CourseEvent::Helicopter), 1);
    clearRaceRecords();
    CarRecord& car = raceStorage().cars[0];
    race.cars[0] = race.cars[kPlayerSlot] = &car;
    race.carCount = 1;
    car.bodyModel = scene.load("XXX/gta/body.x");
    car.backfireModel = scene.load("XXX/xxx/backF.x");
    ASSERT_NE(car.bodyModel, nullptr);
    // The flame hangs under the body so updateBackfire can place it at the exhaust frame.
    car.bodyModel->rootFrame->AddChild(car.backfireModel->rootFrame);
    car.backfireEnabled = 1;
    car.maxPowerStep = 300;
    std::strcpy(car.exhaustFrameName, "Frame2_C_AL004.lwo");

    int flames = 0;
    auto frame = [&](int f) {
        // In frames 4 to 19 of every 20, entries 1 to 15 are held and entry 0 is released, the
        // pattern that starts a flame; frames 0 to 3 clear the history so the next cycle can start
        // another.
        for (int k = 0; k < 16; ++k) car.throttleHistory[k] = (f % 20) >= 4 && k > 0 ? 1 : 0;
        car.powerStep = f % 300;
        // The camera moves one unit a frame, so distances and volumes change on every counted
        // frame.
        raceCamera.cameraZ = static_cast<float>(f);
        updateBackfire(car);
        flames += car.backfireStep == 1 ? 1 : 0;
        updateRaceSounds(race);
    };
    for (int f = 0; f < 40; ++f) frame(f);
    long before = allocationCount();
    for (int f = 40; f < 400; ++f) frame(f);
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(flames, 10);  // the flame ran all along

    releaseCourseEvent(race);
    destroyModel(car.backfireModel);
    destroyModel(car.bodyModel);
    car.backfireModel = car.bodyModel = nullptr;
    releaseSoundDevice();
}

}  // namespace
