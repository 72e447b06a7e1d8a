// The HUD and the course events of the generated demo media (when they have been built):
// every HUD file loads, the read-outs land in their corners of the view, and every event
// model carries the emitter frames its sound follows. Writes media_hud.png into the folder
// named by VELMOR_DEMO_DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "audio/sound.h"
#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "race/race_hud.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_sounds.h"
#include "race/race_tables.h"
#include "render/scene.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// Fixture: skips when the generated media is missing. Otherwise it points the module, user and
// resource folders at the media and attaches a 640x480 software-rasterizer device that draws into
// pixels. It then creates the scene, so the tests can read back what they drew.
class MediaHud : public ::testing::Test {
protected:
    void SetUp() override {
        media = std::string(VELMOR_MEDIA_DIR) + "/";
        if (!std::filesystem::exists(media + "XXX/xxx/x0.x")) GTEST_SKIP() << "no generated media";
        platform::resetProcessState();
        workingFolder = std::filesystem::current_path();
        layerPaths.moduleFolder = media;
        layerPaths.userFolder = media;
        layerPaths.resourceFolder = media;
        pixels.assign(640 * 480, 0);
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
        ASSERT_EQ(createScene(), 1);
        clearRaceRecords();
    }
    void TearDown() override {
        // A skipped test leaves SetUp before the scene is created, so teardown releases the HUD,
        // event and scene only when a scene exists. The working folder is restored last.
        if (media.empty() || !scene3d().scene) return;
        releaseHud(race);
        releaseCourseEvent(race);
        releaseScene3D();
        std::filesystem::current_path(workingFolder);
    }
    // Lit pixels in a rectangle of the picture.
    int litIn(int x0, int y0, int x1, int y1) const {
        // Counts pixels in [x0,x1) by [y0,y1) whose low 24 bits, compared as one number, exceed
        // 0x303030. The top byte is masked off first.
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) lit += (pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) > 0x303030 ? 1 : 0;
        return lit;
    }
    std::string media;
    std::filesystem::path workingFolder;
    std::vector<uint32_t> pixels;
    RaceRecord race{};
};

TEST_F(MediaHud, ReadOutsLandInTheirCorners) {
    // For course 20, loadHud fills every digit, rank, label and gauge slot but leaves the ending
    // sign empty.
    loadHud(race, 20);
    for (ModelObject* m : race.timeDigits) ASSERT_NE(m, nullptr);
    for (ModelObject* m : race.speedDigits) ASSERT_NE(m, nullptr);
    for (ModelObject* m : race.rankSigns) ASSERT_NE(m, nullptr);
    for (ModelObject* m : race.boostDigits) ASSERT_NE(m, nullptr);
    for (ModelObject* m : {race.timeLabel, race.speedLabel, race.boostLabel, race.boostGauge}) ASSERT_NE(m, nullptr);
    EXPECT_EQ(race.endingSign, nullptr);

    race.cars[0] = race.cars[kPlayerSlot] = &raceStorage().cars[0];
    CarRecord& player = *race.cars[kPlayerSlot];
    // 0.9 times 172.8 is 155.52, which reads 155.
    player.speed = 0.9f;  // 155 km/h
    player.boostsLeft = 2;
    player.boostTimer = 0.3f;
    raceWide.lastTime[1] = 4;
    raceWide.lastTime[2] = 2;
    raceWide.lastTime[3] = 7;
    // The view is cleared, the HUD is drawn through the installed RaceDrawing, and then the device
    // is updated. After this, pixels hold only the HUD.
    clearView();
    raceDrawing().drawHud(race);
    updateDevice();
    if (const char* dir = std::getenv("VELMOR_DEMO_DIR")) {
        platform::CapturedFrame frame;
        frame.width = 640;
        frame.height = 480;
        frame.pixels.resize(pixels.size());
        // The saved picture drops the top byte of each pixel and keeps only the colour.
        for (size_t i = 0; i < pixels.size(); ++i) frame.pixels[i] = pixels[i] & 0xFFFFFF;
        platform::writePng(std::string(dir) + "/media_hud.png", frame);
    }
    // Each read-out must light enough pixels in its own region of the 640x480 view. The centre,
    // where the road is seen, must stay dark.
    EXPECT_GT(litIn(0, 0, 220, 120), 200);      // time, top left
    EXPECT_GT(litIn(420, 0, 640, 120), 200);    // speed, top right
    EXPECT_GT(litIn(240, 0, 400, 100), 50);     // rank, top middle
    EXPECT_GT(litIn(0, 360, 320, 480), 200);    // boosts and gauge, bottom left
    EXPECT_EQ(litIn(200, 180, 440, 300), 0);    // the road ahead stays clear
}

// For each of the four event kinds, attachCourseEvent loads the event model from the given course
// folder. The model must have an animation set, and each listed emitter name must match a frame in
// its tree. race.course points at a record local to one loop pass.
TEST_F(MediaHud, EveryEventCarriesItsEmitters) {
    struct Case {
        CourseEvent event;
        const char* folder;
    };
    for (const Case& c : {Case{CourseEvent::Train, "A01\\"}, Case{CourseEvent::Helicopter, "A02\\"},
                          Case{CourseEvent::PlaneB03, "A03\\"}, Case{CourseEvent::PlaneA04, "A04\\"}}) {
        SCOPED_TRACE(c.folder);
        CourseRecord course{};
        std::strcpy(course.folder, c.folder);
        race.course = &course;
        ASSERT_EQ(attachCourseEvent(race, c.event), 1);
        ASSERT_NE(race.eventObject->model->animationSet, nullptr);
        for (int i = 0; i < race.eventEmitterCount; ++i)
            EXPECT_NE(findFrameByName(race.eventObject->model->rootFrame.get(), race.eventEmitterNames[i]), nullptr)
                << race.eventEmitterNames[i];
        // Releasing inside the loop lets the next case attach its event to the same race.
        releaseCourseEvent(race);
    }
}

// Sets up course 21 with the fixture services and real media, and checks that the event model, its
// playing sound, the HUD models and the car sounds all exist. releaseRace must then null every one
// of them. The sound device is opened and the tables built before setupRace, and the device is
// closed only after the checks.
TEST_F(MediaHud, HudEventAndSoundsAreReleasedWithTheRace) {
    platform::SoundPull pull;
    ASSERT_TRUE(initSoundDevice());
    buildEngineCurves();
    buildTrigTables();
    racekit::FixtureServices services;
    services.realCourse = true;
    RaceRecord& session = raceStorage().race;
    {
        // The services stay installed only inside this block, so they are removed right after
        // releaseRace, before the null checks.
        InstallRaceServices installed(services);
        ASSERT_EQ(setupRace(session, 21, 0, 1), 1);  // A02 with its helicopter
        EXPECT_NE(session.eventObject, nullptr);
        EXPECT_NE(session.eventSound, nullptr);
        EXPECT_NE(session.timeDigits[0], nullptr);
        EXPECT_NE(session.boostGauge, nullptr);
        EXPECT_TRUE(soundPlaying(session.eventSound));
        EXPECT_NE(raceStorage().cars[0].sounds[0], nullptr);
        EXPECT_NE(raceStorage().cars[1].sounds[5], nullptr);
        releaseRace(session);
    }
    EXPECT_EQ(session.eventObject, nullptr);
    EXPECT_EQ(session.eventSound, nullptr);
    for (ModelObject* m : session.timeDigits) EXPECT_EQ(m, nullptr);
    for (ModelObject* m : session.speedDigits) EXPECT_EQ(m, nullptr);
    for (ModelObject* m : session.boostDigits) EXPECT_EQ(m, nullptr);
    EXPECT_EQ(session.boostGauge, nullptr);
    // Every sound slot of both cars must be empty after the release.
    for (int i = 0; i < 2; ++i)
        for (SoundBuffer* s : raceStorage().cars[i].sounds) EXPECT_EQ(s, nullptr);
    releaseSoundDevice();
}

// Each sign must light over 2000 pixels in the middle of the view and none in the top-left corner.
// Only the frame for "xg.x" is saved as a picture.
TEST_F(MediaHud, SignsFillTheMiddleOfTheView) {
    ASSERT_TRUE(loadSigns());
    for (const char* name : {"x3.x", "x2.x", "x1.x", "xg.x", "xf.x"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(signModel(name), nullptr);
        clearView();
        raceDrawing().drawSign(RaceSign{name, 16});
        updateDevice();
        EXPECT_GT(litIn(220, 160, 420, 320), 2000);
        EXPECT_EQ(litIn(0, 0, 100, 60), 0);
        if (const char* dir = std::getenv("VELMOR_DEMO_DIR"); dir && std::strcmp(name, "xg.x") == 0) {
            platform::CapturedFrame frame;
            frame.width = 640;
            frame.height = 480;
            frame.pixels.resize(pixels.size());
            for (size_t i = 0; i < pixels.size(); ++i) frame.pixels[i] = pixels[i] & 0xFFFFFF;
            platform::writePng(std::string(dir) + "/media_sign.png", frame);
        }
    }
    releaseSigns();
}

}  // namespace
