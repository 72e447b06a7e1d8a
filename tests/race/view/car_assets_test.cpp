// Cars loaded from the car file table on the generated demo media: which models each car
// gets and how they hang together, what quality 3 leaves out, folders that cannot be
// entered, and that a race gives back every model and sound it loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "race/car_assets.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/media_scene.h"
#include "support/quiet_race_services.h"
#include "support/temp_folder.h"

namespace {

// Copies the table cell into a std::string so EXPECT_EQ compares text rather than pointers; there
// is no bounds check, so row must stay within 0..kCarFileRows-1 and c must be a valid column.
std::string column(int row, int c) { return kCarFileTable[row].columns[c]; }

TEST(CarFileTable, RowsAsTheGameKnowsThem) {
    EXPECT_EQ(column(kRowGta, kCarFolder), "gta\\");
    EXPECT_EQ(column(kRowGtr, kBackfireBase), "C_glbf.x");
    EXPECT_EQ(column(kRowHf, kExhaustFrame), "Frame3_C_L_LTP1.lwo");
    EXPECT_EQ(column(kRowS13, kWheelModel), "C_slwsc4.x");
    EXPECT_EQ(column(kRowTruck, kCarFolder), "xxx\\");
    EXPECT_EQ(column(kRowVan, kFirstSound), "SE22.WAV");
    EXPECT_EQ(column(kRowLeaning, kAuxFrame), "Frame0_C_B_BOD");
    // Columns every row shares.
    const char* tail[4] = {"SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"};
    // Only sound columns kFirstSound+2 to kFirstSound+5 are shared by every row; the first two
    // sounds differ per row (the van's first is SE22.WAV). Each folder ends in a backslash, so
    // file names can be appended to it directly.
    for (int row = 0; row < kCarFileRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(column(row, kSpareModel), "004.x");
        EXPECT_EQ(column(row, kLightModel), "lightR00.X");
        EXPECT_EQ(column(row, kLightFrame), "Frame0_LightR");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(column(row, kFirstSound + 2 + i), tail[i]);
        const std::string folder = column(row, kCarFolder);
        EXPECT_EQ(folder.back(), '\\');
    }
    // Backfire bases only on the cars that have them.
    for (int row = 0; row < kCarFileRows; ++row) {
        // A base is expected only on the GTR, NS and SL rows; every other row must hold the
        // literal text "NULL" in that column.
        bool base = row == kRowGtr || row == kRowNs || row == kRowSl;
        EXPECT_EQ(column(row, kBackfireBase) != "NULL", base) << row;
    }
    // Both indices just outside the table, one below and one past the end, give nullptr.
    EXPECT_EQ(carFileRow(-1), nullptr);
    EXPECT_EQ(carFileRow(kCarFileRows), nullptr);
}

// Checks the direct parent only, not any ancestor, and is false when either model is null.
bool isChildOf(const ModelObject* child, const ModelObject* parent) {
    return child && parent && child->rootFrame->GetParent() == parent->rootFrame.get();
}

class CarAssets : public ::testing::Test {
protected:
    // The whole fixture is skipped when the generated media is absent, so a missing file shows as
    // a skip rather than a failure.
    void SetUp() override {
        media = std::string(VELMOR_MEDIA_DIR) + "/";
        if (!std::filesystem::exists(media + "XXX/gta/c_al001.x")) GTEST_SKIP() << "no generated media";
        ASSERT_TRUE(scene.open(media));
        // The record is static and shared by every test, so it is zeroed on each SetUp to keep
        // pointers from an earlier test out of the next one.
        std::memset(static_cast<void*>(&car), 0, sizeof(CarRecord));
    }
    void TearDown() override { scene.close(); }

    // The state is reset before the row's base values are applied; this is what sets flags such as
    // auxEnabled from the current quality option, so tests call it before loadCarModels.
    void newCar(int row) {
        resetCarState(car, 0);
        applyCarBase(car, row);
    }
    // Counts only the scene's top-level frames; frames hung below a model do not add to it.
    size_t sceneChildren() const { return scene3d().scene->GetChildren().size(); }

    std::string media;
    MediaScene scene;
    static CarRecord car;
};
CarRecord CarAssets::car;

TEST_F(CarAssets, EveryCarTypeGetsItsModelsHungTogether) {
    // Both model sets: quality 2 reads the second one.
    for (int quality : {1, 2})
    for (int row = 0; row < kCarFileRows; ++row) {
        // The loop runs over 2 qualities × kCarFileRows rows, and each pass must leave the scene
        // as it found it.
        SCOPED_TRACE("quality " + std::to_string(quality) + " row " + std::to_string(row));
        game.displayQualityOption = quality;
        size_t before = sceneChildren();
        newCar(row);
        loadCarModels(car, row);
        ASSERT_NE(car.bodyModel, nullptr);
        ASSERT_NE(car.wheels, nullptr);
        ASSERT_NE(car.auxModel, nullptr);
        ASSERT_NE(car.backfireModel, nullptr);
        // Body and wheels stand in the scene; the rest hangs below them.
        EXPECT_EQ(sceneChildren(), before + 2);
        EXPECT_EQ(car.bodyModel->rootFrame->GetParent(), scene3d().scene.get());
        EXPECT_EQ(car.wheels->model->rootFrame->GetParent(), scene3d().scene.get());
        EXPECT_TRUE(isChildOf(car.auxModel, car.wheels->model));
        EXPECT_NE(findFrameByName(car.auxModel->rootFrame.get(), column(row, kAuxFrame).c_str()), nullptr);
        // Without a base, the backfire hangs from the body. With a base, the chain is body → base
        // → backfire.
        if (column(row, kBackfireBase) == "NULL") {
            EXPECT_EQ(car.backfireBaseModel, nullptr);
            EXPECT_TRUE(isChildOf(car.backfireModel, car.bodyModel));
        } else {
            ASSERT_NE(car.backfireBaseModel, nullptr);
            EXPECT_TRUE(isChildOf(car.backfireBaseModel, car.bodyModel));
            EXPECT_TRUE(isChildOf(car.backfireModel, car.backfireBaseModel));
        }
        // The exhaust frame the backfire is shown at is on the car (body or base).
        EXPECT_NE(findFrameByName(car.bodyModel->rootFrame.get(), column(row, kExhaustFrame).c_str()), nullptr);
        // The flame is a translucent white.
        auto flame = findFrameByName(car.backfireModel->rootFrame.get(), kBackfireFlameFrame);
        ASSERT_NE(flame, nullptr);
        ASSERT_FALSE(flame->GetVisuals().empty());
        for (const auto& visual : flame->GetVisuals())
            for (int f = 0; f < visual->GetFaceCount(); ++f) EXPECT_EQ(visual->GetFace(f).color, 0x66FFFFFFu);
        // The wheels carry the animation the wheel keys drive; the leaning car's body too.
        EXPECT_NE(car.wheels->model->animationSet, nullptr);
        if (row == kRowLeaning) {
            ASSERT_NE(car.animatedBody, nullptr);
            EXPECT_EQ(car.bodyModel, car.animatedBody->model);
        } else {
            EXPECT_EQ(car.animatedBody, nullptr);
        }

        // Release nulls every model pointer and takes both top-level frames out again. That brings
        // the count back to before, so the next pass starts from the same baseline.
        releaseCarAssets(car);
        EXPECT_EQ(car.bodyModel, nullptr);
        EXPECT_EQ(car.wheels, nullptr);
        EXPECT_EQ(car.auxModel, nullptr);
        EXPECT_EQ(car.backfireModel, nullptr);
        EXPECT_EQ(car.backfireBaseModel, nullptr);
        EXPECT_EQ(car.animatedBody, nullptr);
        EXPECT_EQ(sceneChildren(), before);
    }
}

TEST_F(CarAssets, SpeedFirstQualityLoadsNoAuxAndNoBackfire) {
    // At quality 3, newCar already leaves auxEnabled at 0, and loading then brings in only the
    // body and the wheels.
    game.displayQualityOption = 3;
    newCar(kRowGtr);
    EXPECT_EQ(car.auxEnabled, 0);
    loadCarModels(car, kRowGtr);
    EXPECT_NE(car.bodyModel, nullptr);
    EXPECT_NE(car.wheels, nullptr);
    EXPECT_EQ(car.auxModel, nullptr);
    EXPECT_EQ(car.backfireModel, nullptr);
    EXPECT_EQ(car.backfireBaseModel, nullptr);
    releaseCarAssets(car);
}

TEST_F(CarAssets, FoldersThatCannotBeEnteredEndTheLoadingQuietly) {
    // A copy of the models with one car's folder missing and no shared folder.
    TempFolder tree;
    // Only the gtr folder is copied under XXX, so the gta folder is missing.
    std::filesystem::create_directories(tree.path() + "XXX");
    std::filesystem::copy(media + "XXX/gtr", tree.path() + "XXX/gtr", std::filesystem::copy_options::recursive);
    // All three layer folders point at the temporary tree, so no lookup can reach the real media.
    layerPaths.moduleFolder = tree.path();
    layerPaths.userFolder = tree.path();
    layerPaths.resourceFolder = tree.path();

    newCar(kRowGta);
    loadCarModels(car, kRowGta);
    // A car whose folder is missing loads nothing and reports no error. Releasing afterwards is
    // still allowed on such a record.
    EXPECT_EQ(car.bodyModel, nullptr);
    EXPECT_EQ(car.wheels, nullptr);
    releaseCarAssets(car);

    newCar(kRowGtr);
    loadCarModels(car, kRowGtr);
    EXPECT_NE(car.bodyModel, nullptr);
    EXPECT_NE(car.wheels, nullptr);
    // GTR finds its own folder, but with no shared folder the aux and backfire models are never
    // loaded.
    EXPECT_EQ(car.auxModel, nullptr);
    EXPECT_EQ(car.backfireModel, nullptr);
    releaseCarAssets(car);
    EXPECT_EQ(car.bodyModel, nullptr);

    // A row outside the table loads nothing.
    newCar(kRowGta);
    // Row 99 and row -1 lie outside the table, and both calls leave the record as newCar set it.
    loadCarModels(car, 99);
    loadCarSounds(car, -1);
    EXPECT_EQ(car.bodyModel, nullptr);
    EXPECT_EQ(car.sounds[0], nullptr);
}

TEST_F(CarAssets, SixSoundsOfTheRowAreLoadedAndReleased) {
    platform::TestHost host;
    // The capture lives to the end of the test, past releaseSoundDevice.
    platform::SoundCapture capture{host.clock()};
    ASSERT_TRUE(initSoundDevice());
    for (int row = 0; row < kCarFileRows; ++row) {
        SCOPED_TRACE(row);
        newCar(row);
        loadCarSounds(car, row);
        // Six consecutive columns from kFirstSound are loaded per row; the message names the file
        // of any sound that came back null.
        for (int i = 0; i < 6; ++i) EXPECT_NE(car.sounds[i], nullptr) << column(row, kFirstSound + i);
        releaseCarAssets(car);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(car.sounds[i], nullptr);
    }
    releaseSoundDevice();
}

// Records the order in which a race loads its parts, then loads them for real (the
// game's assets); the music is only noted.
class OrderServices : public QuietRaceServices {
public:
    // Each override logs first and then forwards to the game's own loader, so the race really
    // builds its parts.
    bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity, int& count) override {
        log.push_back("road");
        return gameAssets.loadRoadFaces(course, out, capacity, count);
    }
    ModelObject* loadCourseModel(const CourseRecord& course, const char* name) override {
        log.push_back(name);
        return gameAssets.loadCourseModel(course, name);
    }
    void loadCarModels(CarRecord& c, int row) override {
        log.push_back("car " + std::to_string(row));
        gameAssets.loadCarModels(c, row);
    }
    // Sounds are forwarded without logging, so the expected order holds no sound entries.
    void loadCarSounds(CarRecord& c, int row) override { gameAssets.loadCarSounds(c, row); }
    void attachCourseEvent(RaceRecord& race, CourseEvent event) override {
        log.push_back("event");
        gameAssets.attachCourseEvent(race, event);
    }
    void loadHud(RaceRecord& race, int courseId) override {
        log.push_back("hud");
        gameAssets.loadHud(race, courseId);
    }
    // Music is only logged, never played.
    void playMusic(const char*) override { log.push_back("music"); }
    std::vector<std::string> log;
    // Bound at construction to the fallback RaceAssets, so forwarding reaches the game's
    // implementation rather than these overrides.
    RaceAssets& gameAssets = platform::Service<RaceAssets>::fallback();
};

TEST_F(CarAssets, RaceLoadsInTheFixedOrderAndReleasesEverything) {
    const size_t before = sceneChildren();
    OrderServices services;
    clearRaceRecords();
    RaceRecord& race = raceStorage().race;
    {
        // Both installs end at the closing brace, so only setupRace sees the logging services.
        platform::Install<RaceAssets> loads(services);
        platform::Install<RaceAudio> music(services);
        // setupRace returns 1 on success.
        ASSERT_EQ(setupRace(race, 0, 0, 2), 1);  // story race 0: A02, two rivals' worth of cars
    }

    // Expected order: road faces first, then each group's models in group order, the sky if the
    // course has one, the five car rows, and finally event, HUD and music.
    std::vector<std::string> expected = {"road"};
    const CourseRecord& course = *race.course;
    for (const auto& group : course.groups)
        for (int i = 0; i < group.count; ++i) expected.push_back(group.names[i]);
    if (course.hasSky) expected.push_back(course.skyModelName);
    // The truck row appears twice, so the same row is loaded once per car slot.
    for (int row : {int(kRowGta), int(kRowGtr), int(kRowTruck), int(kRowTruck), int(kRowVan)})
        expected.push_back("car " + std::to_string(row));
    expected.insert(expected.end(), {"event", "hud", "music"});
    EXPECT_EQ(services.log, expected);

    // The count matches the five car entries logged above.
    EXPECT_EQ(race.carsSetUp, 5);
    for (int i = 0; i < race.carsSetUp; ++i) {
        EXPECT_NE(raceStorage().cars[i].bodyModel, nullptr) << i;
        EXPECT_NE(raceStorage().cars[i].wheels, nullptr) << i;
    }
    EXPECT_GT(sceneChildren(), before);

    releaseRace(race);
    // All kCarRecords slots are checked, not just the five set up, so unused slots must be empty
    // too.
    for (int i = 0; i < kCarRecords; ++i) {
        const CarRecord& c = raceStorage().cars[i];
        EXPECT_EQ(c.bodyModel, nullptr) << i;
        EXPECT_EQ(c.wheels, nullptr) << i;
        EXPECT_EQ(c.auxModel, nullptr) << i;
        EXPECT_EQ(c.backfireModel, nullptr) << i;
        EXPECT_EQ(c.backfireBaseModel, nullptr) << i;
    }
    // Every frame a race hung into the scene is gone with it.
    EXPECT_EQ(sceneChildren(), before);
}

}  // namespace
