// The countdown on the generated courses: the race's own swoop camera, run over every
// story, free-play and ending start, never stands inside a building of the city, no
// building stands between it and the player's car, and the car is seen when it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/media_scene.h"
#include "support/quiet_race_services.h"
#include "tools/mediagen/scenery.h"

using namespace mediagen;

namespace {

// True when the segment from a to b passes through the box.
bool segmentCrosses(const BuildingBox& box, Vec3 a, Vec3 b) {
    for (int k = 0; k <= 64; ++k) {
        float t = static_cast<float>(k) / 64;
        if (box.contains(a + (b - a) * t)) return true;
    }
    return false;
}

TEST(CityBoxes, ContainsIsTurnedWithTheBuilding) {
    BuildingBox box{{100, 10, 50}, {2, 10, 8}, 90};  // turned so its long side runs along x
    EXPECT_TRUE(box.contains({107, 5, 50}));
    EXPECT_FALSE(box.contains({100, 5, 57}));
    EXPECT_FALSE(box.contains({107, 21, 50}));
    EXPECT_TRUE(box.contains({100, 0, 51.9f}));
}

TEST(CityBoxes, SwoopSightLinesReachOutFromEveryStart) {
    for (const CourseSpec& course : courseSpecs()) {
        SCOPED_TRACE(course.id);
        ASSERT_FALSE(course.playerStarts.empty());
        RoadLayout road = buildRoad(course);
        auto lines = countdownSightLines(road);
        ASSERT_FALSE(lines.empty());
        // The farthest camera: 45 units in -x and 90 in -z beyond the chase position.
        float far = 0;
        for (const SightLine& l : lines) far = std::max(far, std::hypot(l.camera.x - l.car.x, l.camera.z - l.car.z));
        EXPECT_GT(far, 95.0f);
    }
}

class CountdownView : public ::testing::Test {
protected:
    void SetUp() override {
        media = std::string(VELMOR_GENERATED_MEDIA) + "/";
        if (!std::filesystem::exists(media + "XXX/A02/A02_MITI.x")) GTEST_SKIP() << "no generated media";
        ASSERT_TRUE(scene.open(media));
        seedRaceRandom(1);
    }
    void TearDown() override {
        scene.close();
        platform::resetProcessState();
    }

    // How many pixels of the view the cars change, seen from where the camera is now.
    int carPixels(RaceRecord& race) {
        const CarRecord& player = *race.cars[kPlayerSlot];
        std::fill(scene.pixels.begin(), scene.pixels.end(), 0);
        raceDrawing().beginFrame();
        drawCourse(*race.course, player);
        raceDrawing().endFrame();
        std::vector<uint32_t> course = scene.pixels;
        std::fill(scene.pixels.begin(), scene.pixels.end(), 0);
        raceDrawing().beginFrame();
        drawCourse(*race.course, player);
        for (int i = 0; i < race.carCount; ++i) raceDrawing().renderCar(*race.cars[i]);
        raceDrawing().endFrame();
        int changed = 0;
        for (size_t i = 0; i < scene.pixels.size(); ++i) changed += (scene.pixels[i] & 0xFFFFFF) != (course[i] & 0xFFFFFF);
        return changed;
    }
    void savePng(const std::string& name) {
        platform::writePng(std::string(VELMOR_GENERATED_MEDIA) + "/../" + name, scene.pixels.data(), 640, 480);
    }

    std::string media;
    MediaScene scene;
    // No music: the race's sounds stay quiet, everything else is the game's.
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic{quiet};
};

TEST_F(CountdownView, NoBuildingHidesThePlayersCarAtAnyStart) {
    const int courseIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 20, 21, 22, 23, 24, 25, 26, 27};
    for (int courseId : courseIds) {
        SCOPED_TRACE("course id " + std::to_string(courseId));
        for (int detail : {1, 2}) {
            SCOPED_TRACE("detail " + std::to_string(detail));
            // Every start on a scene and records as the program makes them.
            ASSERT_TRUE(scene.open(media));
            game.displayQualityOption = detail == 2 ? 2 : 1;  // the model set of this detail
            clearRaceRecords();
            RaceRecord& race = raceStorage().race;
            ASSERT_EQ(setupRace(race, courseId, 0, 0), 1);
            std::string folder = race.course->folder;
            folder = folder.substr(0, folder.find('\\'));
            const CourseSpec* spec = findCourse(folder);
            ASSERT_NE(spec, nullptr) << folder;
            CarRecord& player = *race.cars[kPlayerSlot];
            // The generator keeps clear of the starts it knows of: the race's must be among them.
            const auto& starts = spec->playerStarts;
            EXPECT_NE(std::find(starts.begin(), starts.end(), player.section), starts.end())
                << folder << " start " << player.section;
            std::vector<BuildingBox> boxes = buildingBoxes(buildRoad(*spec), detail);
            ASSERT_FALSE(boxes.empty());
            // The countdown as the race runs it: the car rolls on while the camera swoops in.
            raceWide.inputEnabled = 0;
            int inside = 0, blocked = 0;
            for (int c = 360; c >= 0; c -= 3) {
                player.autopilot = 1;
                player.inputs[kAccelerator][0] = 1;
                stepCars(race);
                updatePieceVisibility(*race.course, player.section);
                updateRaceCamera(race, CameraPhase::Countdown, c);
                rm::Vector cam = raceCameraFrame().GetPosition(&raceSceneFrame());
                Vec3 camera{cam.x, cam.y, cam.z};
                Vec3 car{player.historyX[0], player.historyY[0] + 1, player.historyZ[0]};
                // Drawn, the car changes pixels of the view at the swoop's farthest point too.
                if (c == 360) {
                    int shown = carPixels(race);
                    EXPECT_GT(shown, 40) << folder << ": the car is hidden at the countdown";
                    if (courseId == 0 && detail == 1) savePng("countdown-A02.png");
                }
                for (const BuildingBox& box : boxes) {
                    if (box.contains(camera) && inside++ == 0)
                        ADD_FAILURE() << folder << ": camera at step " << c << " (" << camera.x << ", " << camera.y
                                      << ", " << camera.z << ") inside the building at (" << box.centre.x << ", "
                                      << box.centre.z << ")";
                    if (segmentCrosses(box, camera, car) && blocked++ == 0)
                        ADD_FAILURE() << folder << ": the building at (" << box.centre.x << ", " << box.centre.z
                                      << ") stands between camera and car at step " << c;
                }
            }
            releaseRace(race);
        }
    }
}

}  // namespace
