// Race sounds by distance and engine power, the course events with their emitters, the
// backfire flame and frame opacity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "audio/wav_fixture.h"
#include "hud_fixture.h"
#include "platform/process_state.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "race/race_camera.h"
#include "race/race_setup.h"
#include "race/race_sounds.h"

namespace {

// Ten units round the camera are silent; past them each whole unit costs 30, so 45.7 is 35 whole
// units past and gives -1050, and 80 is 70 units past and gives -2100.
TEST(CarSoundRules, VolumeByCameraDistance) {
    struct Case {
        float distance;
        int32_t volume;
    };
    const Case cases[] = {
        {0, 0},       {10, 0},         // the dead zone round the camera
        {10.9f, 0},   {11, -30},       // the first whole unit
        {45.7f, -1050}, {80, -2100},
        {80.01f, -9990},               // beyond 70 past the dead zone: as good as silent
        {5000, -9990},
    };
    // Each distance goes through both helpers in turn, so the table checks the dead zone and the
    // slope together.
    for (const Case& c : cases) EXPECT_EQ(carSoundVolume(carSoundDistance(c.distance)), c.volume) << c.distance;
}

// Pitch rises linearly from 11025 at step 0 to 33075 at maxPowerStep: step 100 of 400 gives 11025
// + 22050 / 4 = 16537. A change of 0.29 from the previous camera distance leaves it alone; half a
// unit closer scales 22050 by 1.2 to 26460, and half a unit farther scales it by 0.8 to 17640.
TEST(CarSoundRules, EngineFrequencyAcrossTheSpeedRange) {
    CarRecord car{};
    car.maxPowerStep = 400;
    car.cameraDistance = 20;
    struct Case {
        int powerStep;
        float boostTimer;
        float previous;
        uint32_t frequency;
    };
    const Case cases[] = {
        {0, 0, 20, 11025},         {100, 0, 20, 16537},       {200, 0, 20, 22050},
        {400, 0, 20, 33075},       {800, 0, 20, 33075},       // above the range: full pitch
        {400, 0.5f, 20, 44100},                              // a boost raises it further
        {200, 0, 20.29f, 22050},   {200, 0, 19.71f, 22050},   // small changes: no shift
        {200, 0, 20.5f, 26460},                              // coming closer: higher
        {200, 0, 19.5f, 17640},                              // moving away: lower
    };
    for (const Case& c : cases) {
        car.powerStep = c.powerStep;
        car.boostTimer = c.boostTimer;
        EXPECT_NEAR(static_cast<double>(engineFrequency(car, c.previous)), c.frequency, 1.0)
            << c.powerStep << " " << c.previous;
    }
    car.maxPowerStep = 0;  // a car without a power range idles instead of dividing by zero
    car.powerStep = 50;
    EXPECT_EQ(engineFrequency(car, 20), 11025u);
}

// The skid sits on a base of 16537 plus up to 0.7 of 11025, scaled by power: step 60 adds half
// that share, and step 500 adds all of it.
TEST(CarSoundRules, SkidFrequency) {
    CarRecord car{};
    car.driftAngle = 30;
    car.powerStep = 0;
    EXPECT_EQ(skidFrequency(car), 0u);  // no power: the skid is stopped
    car.powerStep = 60;
    EXPECT_NEAR(static_cast<double>(skidFrequency(car)), 11025 * 0.5 * 0.7 + 16537, 1.0);
    car.powerStep = 500;
    EXPECT_NEAR(static_cast<double>(skidFrequency(car)), 11025 * 0.7 + 16537, 1.0);
}

// Five per unit of distance counting whole units only (500.7 counts as 500 and gives 2500), none
// under 10, and a jump to 10000 past 1000.
TEST(CourseEventRules, AttenuationByDistance) {
    EXPECT_EQ(eventAttenuation(0), 0);
    EXPECT_EQ(eventAttenuation(9.9f), 0);
    EXPECT_EQ(eventAttenuation(10), 50);
    EXPECT_EQ(eventAttenuation(500.7f), 2500);
    EXPECT_EQ(eventAttenuation(1000), 5000);
    EXPECT_EQ(eventAttenuation(1000.5f), 10000);
}

TEST(CourseEventRules, KeyListsOfEveryEvent) {
    static float keys[kMaxSequenceKeys];
    // The train runs out to key 240 and back.
    ASSERT_EQ(courseEventKeys(CourseEvent::Train, keys, kMaxSequenceKeys), 480);
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(keys[239], 239);
    EXPECT_EQ(keys[240], 240);
    // The keys climb from 0 to 240 and then run back down to 1, so the return leg repeats neither
    // 0 nor 240.
    EXPECT_EQ(keys[241], 239);
    EXPECT_EQ(keys[479], 1);
    ASSERT_EQ(courseEventKeys(CourseEvent::Helicopter, keys, kMaxSequenceKeys), 200);
    EXPECT_EQ(keys[199], 199);
    ASSERT_EQ(courseEventKeys(CourseEvent::PlaneB03, keys, kMaxSequenceKeys), 384);
    EXPECT_EQ(keys[383], 383);
    ASSERT_EQ(courseEventKeys(CourseEvent::PlaneA04, keys, kMaxSequenceKeys), 200);
    // The A04 plane steps two keys at a time, reaching 398 on its 200th key.
    EXPECT_EQ(keys[1], 2);
    EXPECT_EQ(keys[199], 398);
    // An event value with no entry yields no keys.
    EXPECT_EQ(courseEventKeys(CourseEvent{4}, keys, kMaxSequenceKeys), 0);
    EXPECT_EQ(courseEventKeys(CourseEvent::Train, keys, 100), 100);  // never more than the room given
    // Each spec names the event's model, its sound and its emitter frames.
    const CourseEventSpec* heli = courseEventSpec(CourseEvent::Helicopter);
    ASSERT_NE(heli, nullptr);
    EXPECT_STREQ(heli->model, "A02_h01.x");
    EXPECT_STREQ(heli->sound, "SE28.WAV");
    EXPECT_EQ(heli->emitterCount, 4);
    EXPECT_STREQ(courseEventSpec(CourseEvent::Train)->emitters[0], "Frame0_A01_DEN");
    EXPECT_STREQ(courseEventSpec(CourseEvent::PlaneA04)->emitters[1], "Frame2_B03plane");
    EXPECT_EQ(courseEventSpec(CourseEvent::None), nullptr);
}

// A loud mono square wave, so what plays is heard.
std::string loudWave() {
    wavfix::Wave wave;
    wave.channels = 1;
    wave.rate = 11025;
    wave.data = wavfix::frames16(2205, 1, [](size_t i, int) { return (i / 8) % 2 ? 12000 : -12000; });
    return wave.bytes();
}

// Any nonzero sample in the capture counts as heard.
bool heard(const std::vector<int16_t>& samples) {
    for (int16_t s : samples)
        if (s != 0) return true;
    return false;
}

// Every test plays from one wave written into a scene folder; TearDown releases and nulls each car
// sound before the device goes, then resets the process state.
class RaceSounds : public ::testing::Test {
protected:
    void SetUp() override {
        scene.write("SE/CAR.WAV", loudWave());
        ASSERT_TRUE(initSoundDevice());
    }
    void TearDown() override {
        for (SoundBuffer*& s : car.sounds) {
            releaseSound(s);
            s = nullptr;
        }
        releaseSoundDevice();
        platform::resetProcessState();
    }
    void loadCarSounds() {
        for (SoundBuffer*& s : car.sounds) {
            // Each slot gets its own buffer from the same wave, so each one can be checked alone.
            s = loadWave("@:\\SE\\CAR.WAV");
            ASSERT_NE(s, nullptr);
        }
    }
    uint32_t frequencyOf(SoundBuffer* sound) {
        uint32_t f = 0;
        sound->buffer->getFrequency(&f);
        return f;
    }
    int32_t volumeOf(SoundBuffer* sound) { return soundVolume(sound); }
    std::vector<int16_t> listen(uint32_t ms) {
        // Clearing first keeps only the samples mixed during these milliseconds.
        capture.clear();
        capture.run(ms);
        return capture.samples();
    }

    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    hudfix::SceneFolder scene;
    CarRecord car{};
};

// With the car at (18, 24) and the camera at the origin, the distance is 30 units, 20 past the
// dead zone, so 20 x -30 = -600. Step 200 of 400 gives 22050, and with cameraDistance unchanged at
// 20 there is no approach shift.
TEST_F(RaceSounds, EngineAndSkidFollowTheCar) {
    loadCarSounds();
    // The camera at the origin; the car 30 units away (20 past the dead zone).
    car.historyX[0] = 18;
    car.historyZ[0] = 24;
    car.maxPowerStep = 400;
    car.powerStep = 200;
    car.cameraDistance = 20;
    car.skidSound = 1;
    car.driftAngle = 20;
    updateCarSounds(car);
    EXPECT_FLOAT_EQ(car.cameraDistance, 20);
    EXPECT_EQ(volumeOf(car.sounds[0]), -600);
    EXPECT_EQ(frequencyOf(car.sounds[0]), 22050u);
    EXPECT_TRUE(soundPlaying(car.sounds[0]));
    EXPECT_TRUE(soundPlaying(car.sounds[5]));
    EXPECT_EQ(frequencyOf(car.sounds[5]), 24254u);  // full power: 11025 x 0.7 over the base
    EXPECT_FALSE(soundPlaying(car.sounds[2]));  // no wall hit this frame
    EXPECT_TRUE(heard(listen(50)));

    // Power gone: the skid stops even while the car still slides.
    car.powerStep = 0;
    updateCarSounds(car);
    EXPECT_FALSE(soundPlaying(car.sounds[5]));
    // With the skid flag off, the skid stays stopped even with power back.
    car.skidSound = 0;
    car.powerStep = 100;
    updateCarSounds(car);
    EXPECT_FALSE(soundPlaying(car.sounds[5]));
}

// Each of the three triggers starts its own one-shot, played without looping at the far volume;
// sound 3 has no trigger set and stays quiet.
TEST_F(RaceSounds, OneShotsPlayOnceOnTheirFrame) {
    loadCarSounds();
    car.historyX[0] = 100;  // far away: every sound at -9990
    car.wallHit = 1;
    car.crashSound = 1;
    car.backfireStep = 1;
    updateCarSounds(car);
    for (int i : {1, 2, 4}) {
        const uint32_t status = soundStatus(car.sounds[i]);
        EXPECT_TRUE(status & platform::kStatusPlaying) << i;
        EXPECT_FALSE(status & platform::kStatusLooping) << i;
        EXPECT_EQ(volumeOf(car.sounds[i]), -9990) << i;
    }
    EXPECT_FALSE(soundPlaying(car.sounds[3]));  // no bump
}

TEST_F(RaceSounds, ReplayStopsEveryCarSound) {
    loadCarSounds();
    static RaceRecord race{};
    race.carCount = 1;
    race.cars[0] = race.cars[kPlayerSlot] = &car;
    car.maxPowerStep = 100;
    car.powerStep = 100;
    car.skidSound = 1;
    // Before replay, the engine and the skid play and are heard.
    updateRaceSounds(race);
    EXPECT_TRUE(heard(listen(50)));
    raceWide.replayMode = 1;
    updateRaceSounds(race);
    for (SoundBuffer* s : car.sounds) EXPECT_FALSE(soundPlaying(s));
    listen(20);  // what the mixer still had in hand
    EXPECT_FALSE(heard(listen(50)));
}

// The helicopter: four emitter frames at their own places.
std::string helicopterModel() {
    auto frame = [](const char* name, float z) {
        return std::string("Frame ") + name + " {\n FrameTransformMatrix {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0," +
               std::to_string(z) + ",1;;}\n Mesh {3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;}\n}\n";
    };
    return "xof 0302txt 0032\n" + frame("Frame0_heri2", 500) + frame("Frame12_heri2", 2000) +
           frame("Frame24_heri2", 5000) + frame("Frame36_heri2", 6000);
}

// Adds the helicopter model under folder A02 and its sound; TearDown releases the event before the
// parent releases the sound device.
class CourseEvents : public RaceSounds {
protected:
    void SetUp() override {
        RaceSounds::SetUp();
        scene.write("XXX/A02/A02_h01.x", helicopterModel());
        scene.write("SE/SE28.WAV", loudWave());
        course = CourseRecord{};
        std::strcpy(course.folder, "A02\\");
        race = RaceRecord{};
        race.course = &course;
    }
    void TearDown() override {
        releaseCourseEvent(race);
        RaceSounds::TearDown();
    }
    void cameraAt(float z) {
        raceCamera.cameraX = 0;
        raceCamera.cameraZ = z;
    }
    CourseRecord course;
    RaceRecord race;
};

// The event loops all 200 helicopter keys at one tick a step, and its looping sound starts at
// -10000 until the first update; each draw advances the sequence by one key.
TEST_F(CourseEvents, EventIsLoadedLoopingAndStartsSilent) {
    ASSERT_EQ(attachCourseEvent(race, CourseEvent::Helicopter), 1);
    ASSERT_NE(race.eventObject, nullptr);
    const AnimationSequence& sequence = race.eventObject->sequences[0];
    EXPECT_EQ(sequence.count, 200);
    EXPECT_EQ(sequence.endMode, 0);
    EXPECT_EQ(sequence.ticksPerStep, 1);
    EXPECT_EQ(race.eventEmitterCount, 4);
    EXPECT_STREQ(race.eventEmitterNames[3], "Frame36_heri2");
    const uint32_t status = soundStatus(race.eventSound);
    EXPECT_TRUE(status & platform::kStatusLooping);
    EXPECT_EQ(volumeOf(race.eventSound), -10000);

    hudfix::RecordingServices services;
    {
        platform::Install<RaceDrawing> recording(services);
        for (int i = 0; i < 3; ++i) drawCourseEvent(race);
    }
    ASSERT_EQ(services.drawn.size(), 3u);
    EXPECT_EQ(services.drawn[0].model, race.eventObject->model);
    EXPECT_EQ(race.eventObject->sequences[0].current, 3);
}

// Volume is minus the attenuation of the nearest emitter: at z 1900 the frame at 2000 is 100 away,
// giving -500; at 3100 the nearest is 1100 away, past 1000, so -10000.
TEST_F(CourseEvents, LoudnessFollowsTheNearestEmitter) {
    ASSERT_EQ(attachCourseEvent(race, CourseEvent::Helicopter), 1);
    struct Case {
        float cameraZ;
        int32_t volume;
    };
    const Case cases[] = {
        {0, -2500},      // 500 from the body
        {495, 0},        // right under it
        {1900, -500},    // nearer the rotor frame than the body
        {3100, -10000},  // every emitter more than 1000 away
        {5100, -500},
    };
    for (const Case& c : cases) {
        cameraAt(c.cameraZ);
        updateRaceSounds(race);
        EXPECT_EQ(volumeOf(race.eventSound), c.volume) << c.cameraZ;
    }
    cameraAt(500);
    updateRaceSounds(race);
    EXPECT_TRUE(heard(listen(50)));
    // Replay stops the event sound as well as the cars' sounds.
    raceWide.replayMode = 1;
    updateRaceSounds(race);
    EXPECT_FALSE(soundPlaying(race.eventSound));
}

TEST_F(CourseEvents, ReleasedWithTheRace) {
    ASSERT_EQ(attachCourseEvent(race, CourseEvent::Helicopter), 1);
    cameraAt(500);
    updateRaceSounds(race);
    EXPECT_TRUE(heard(listen(50)));
    releaseCourseEvent(race);
    EXPECT_EQ(race.eventObject, nullptr);
    EXPECT_EQ(race.eventSound, nullptr);
    EXPECT_EQ(race.eventEmitterCount, 0);
    // The first short listen drains what the mixer already held.
    listen(20);
    EXPECT_FALSE(heard(listen(50)));
    updateRaceSounds(race);  // nothing left to update
}

// Four ways to get no event: a model missing from the folder, a missing folder, display quality 3,
// and an unknown event; quality goes back to 1 so the last case fails on the event alone.
TEST_F(CourseEvents, NoEventWithoutItsFolderModelOrAtTheLowestQuality) {
    EXPECT_EQ(attachCourseEvent(race, CourseEvent::PlaneB03), 0);  // no plane model in A02
    EXPECT_EQ(race.eventObject, nullptr);
    std::strcpy(course.folder, "A09\\");
    EXPECT_EQ(attachCourseEvent(race, CourseEvent::Helicopter), 0);
    std::strcpy(course.folder, "A02\\");
    game.displayQualityOption = 3;
    EXPECT_EQ(attachCourseEvent(race, CourseEvent::Helicopter), 0);
    game.displayQualityOption = 1;
    EXPECT_EQ(attachCourseEvent(race, CourseEvent{9}), 0);
    EXPECT_EQ(race.eventSound, nullptr);
}

// throttleHistory[0] is the current frame and the rest are earlier ones; throttle leaves entry 0
// released and holds entries 1 to held, at most 15.
class Backfire : public ::testing::Test {
protected:
    void SetUp() override {
        car.backfireEnabled = 1;
        std::strcpy(car.exhaustFrameName, "Frame2_C_AL004.lwo");
    }
    void TearDown() override {
        destroyModel(car.backfireModel);
        destroyModel(car.bodyModel);
    }
    // Holds the accelerator for `held` frames, then lifts off.
    void throttle(int held) {
        for (auto& entry : car.throttleHistory) entry = 0;
        for (int k = 1; k <= held && k < 16; ++k) car.throttleHistory[k] = 1;
    }
    hudfix::SceneFolder scene;
    CarRecord car{};
};

// The flame needs all 15 earlier entries held and the current one released; 14 held, the pedal
// still down, or backfireEnabled off each start nothing.
TEST_F(Backfire, FiresAfterFifteenHeldFramesOnly) {
    struct Case {
        int held;
        int active;
    };
    for (const Case& c : {Case{14, 0}, Case{15, 1}}) {
        car.backfireActive = car.backfireStep = 0;
        throttle(c.held);
        updateBackfire(car);
        EXPECT_EQ(car.backfireActive, c.active) << c.held;
    }
    car.backfireActive = 0;
    throttle(15);
    car.throttleHistory[0] = 1;  // still held
    updateBackfire(car);
    EXPECT_EQ(car.backfireActive, 0);
    car.backfireEnabled = 0;
    throttle(15);
    updateBackfire(car);
    EXPECT_EQ(car.backfireActive, 0);
}

// The first update sets step 1 and each later one advances it. While the flame runs, its x-scale
// follows backfireScale and its z-scale stays 1, and the seventeenth update clears both active and
// step.
TEST_F(Backfire, FlameGrowsAndFadesAtTheExhaustOverSixteenFrames) {
    scene.write("XXX/gta/body.x", hudfix::framedModel({"Frame2_C_AL004.lwo"}, 0.5f, 0.3f, -2.0f));
    scene.write("XXX/xxx/backF.x", hudfix::framedModel({"Frame0_backF"}));
    car.bodyModel = scene.load("XXX/gta/body.x");
    car.backfireModel = scene.load("XXX/xxx/backF.x");
    ASSERT_NE(car.bodyModel, nullptr);
    ASSERT_NE(car.backfireModel, nullptr);
    rm::Frame& body = *car.bodyModel->rootFrame;
    rm::Frame& flame = *car.backfireModel->rootFrame;
    body.AddChild(car.backfireModel->rootFrame);
    // The car somewhere on the course, turned.
    body.SetPosition(scene3d().scene.get(), 40, 2, 300);
    body.SetOrientation(scene3d().scene.get(), 1, 0, 0, 0, 1, 0);

    throttle(15);
    updateBackfire(car);
    for (int step = 1; step <= 16; ++step) {
        SCOPED_TRACE(step);
        if (step < 16) {
            EXPECT_EQ(car.backfireStep, step);
            const rm::Matrix4& m = flame.GetTransform();
            // The length of each matrix row gives the scale along that axis, whatever the
            // rotation.
            float sx = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
            float sz = std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2]);
            EXPECT_NEAR(sx, backfireScale[step - 1], 1e-4);
            EXPECT_NEAR(sz, 1.0f, 1e-4);
            // At the exhaust, wherever the car is.
            rm::Vector p = flame.GetPosition(&body);
            EXPECT_NEAR(p.x, 0.5f, 1e-4);
            EXPECT_NEAR(p.y, 0.3f, 1e-4);
            EXPECT_NEAR(p.z, -2.0f, 1e-4);
        }
        // The pedal stays released so no second flame starts mid-sequence.
        car.throttleHistory[0] = 0;
        for (int k = 1; k < 16; ++k) car.throttleHistory[k] = 0;
        updateBackfire(car);
    }
    EXPECT_EQ(car.backfireActive, 0);
    EXPECT_EQ(car.backfireStep, 0);
}

// Without loaded models the flame is armed, but its step never starts.
TEST_F(Backfire, WithoutTheExhaustFrameTheFlameWaits) {
    throttle(15);
    updateBackfire(car);
    EXPECT_EQ(car.backfireActive, 1);
    EXPECT_EQ(car.backfireStep, 0);
}

// Opacity 0.4 becomes alpha 0x66 (0.4 x 255 = 102) over white on each face; an unknown name or a
// null root changes nothing and must not fail.
TEST(FrameOpacity, NamedFrameBecomesFlatTranslucentWhite) {
    hudfix::SceneFolder scene;
    scene.write("XXX/xxx/backF.x", hudfix::framedModel({"Frame0_backF"}));
    ModelObject* flame = scene.load("XXX/xxx/backF.x");
    ASSERT_NE(flame, nullptr);
    auto frame = findFrameByName(flame->rootFrame.get(), "Frame0_backF");
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->GetVisuals().empty());
    setFrameOpacity(flame->rootFrame.get(), 0.4f, "Frame0_backF");
    for (const auto& visual : frame->GetVisuals()) {
        EXPECT_EQ(visual->GetQuality(), 128u);
        EXPECT_EQ(visual->GetFace(0).color, 0x66FFFFFFu);
    }
    setFrameOpacity(flame->rootFrame.get(), 0.4f, "Frame9_none");  // nothing happens
    setFrameOpacity(nullptr, 0.4f, "Frame0_backF");
    destroyModel(flame);
}

}  // namespace
