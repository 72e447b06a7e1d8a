// The countdown and finish signs frame by frame, and the signs' models.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hud_fixture.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"
#include "race/race_hud.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "tools/race_runner/race_testkit.h"

namespace {

struct SignFrame {
    std::string name;  // empty: no sign this frame
    float scale;
};

// Fixture races, noting the sign of every presented frame and the signs' release.
class SignServices : public racekit::FixtureServices {
public:
    void drawSign(const RaceSign& sign) override { pending = {sign.name, sign.scale}; }
    void flip() override {
        frames.push_back(pending);
        pending = {};
    }
    void releaseSigns() override { ++releases; }
    std::vector<SignFrame> frames;
    SignFrame pending;
    int releases = 0;
};

class SignSequences : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        host.input().release(1 << 20);
        ASSERT_TRUE(racekit::writeCourseLines(folder.path(), 9));
        clearRaceRecords();
        ASSERT_EQ(setupRace(race, 9, 0, 2), 1);
    }
    void TearDown() override {
        releaseRace(race);
        platform::resetProcessState();
    }
    TempFolder folder;
    platform::TestHost host;
    SignServices services;
    InstallRaceServices installed{services};
    RaceRecord& race = raceStorage().race;
};

TEST_F(SignSequences, CountdownBurstsInEachSignAndShrinksIt) {
    host.run([&] { countdownSequence(race); });
    ASSERT_EQ(services.frames.size(), 121u);
    EXPECT_EQ(services.releases, 1);
    const char* names[4] = {"x3.x", "x2.x", "x1.x", "xg.x"};
    for (int sign = 0; sign < 4; ++sign) {
        SCOPED_TRACE(names[sign]);
        int first = 30 * sign + (sign > 0 ? 1 : 0);
        // The new sign starts the frame after the reset at full burst, minus one step.
        float expected = sign > 0 ? 32 - 2 * 1.6f : 32 - 1.6f;
        for (int f = first; f < 30 * sign + 19; ++f) {
            EXPECT_EQ(services.frames[f].name, names[sign]) << f;
            EXPECT_NEAR(services.frames[f].scale, expected, 1e-3) << f;
            expected -= 1.6f;
        }
        // Then nothing until the next reset.
        for (int f = 30 * sign + 21; f < 30 * sign + 30 && f < 121; ++f) EXPECT_EQ(services.frames[f].name, "") << f;
    }
    // On the reset frames the previous sign shows once more, nearly full size.
    for (int sign = 1; sign < 4; ++sign) {
        EXPECT_EQ(services.frames[30 * sign].name, names[sign - 1]);
        EXPECT_NEAR(services.frames[30 * sign].scale, 30.4f, 1e-3);
    }
    // The cars roll through the countdown, and the race can be driven afterwards.
    EXPECT_EQ(raceWide.inputEnabled, 1);
    EXPECT_EQ(race.cars[kPlayerSlot]->autopilot, 0);
    EXPECT_GT(race.cars[kPlayerSlot]->speed, 0);
}

TEST_F(SignSequences, FinishSignGrowsHoldsAndFliesAtTheCamera) {
    host.run([&] { finishSequence(race); });
    ASSERT_EQ(services.frames.size(), 120u);
    EXPECT_EQ(services.releases, 1);
    for (int f = 0; f < 120; ++f) {
        int s = 3 * f;
        float expected = s <= 89 ? 0.2f * (f + 1) : (s < 200 ? 6.0f : 6.0f + 10 * (f - 66));
        EXPECT_EQ(services.frames[f].name, "xf.x") << f;
        EXPECT_NEAR(services.frames[f].scale, expected, 1e-3) << f;
    }
    EXPECT_EQ(raceWide.inputEnabled, 0);  // input stays off after the finish
}

TEST(SignModels, LoadedFromTheHudFolderAndReleased) {
    hudfix::SceneFolder scene;
    EXPECT_FALSE(loadSigns());  // no HUD folder: no countdown
    for (const char* name : {"x1.x", "x2.x", "x3.x", "xg.x", "xf.x"})
        scene.write(std::string("XXX/xxx/") + name, hudfix::framedModel({"s"}));
    ASSERT_TRUE(loadSigns());
    for (const char* name : {"x1.x", "x2.x", "x3.x", "xg.x", "xf.x"}) EXPECT_NE(signModel(name), nullptr) << name;
    EXPECT_EQ(signModel("x0.x"), nullptr);

    hudfix::RecordingServices services;
    {
        platform::Install<RaceDrawing> recording(services);
        drawSign(RaceSign{"xg.x", 28});
        drawSign(RaceSign{"x2.x", -0.5f});  // shrunk away: not drawn
    }
    ASSERT_EQ(services.drawn.size(), 1u);
    EXPECT_EQ(services.drawn[0].model, signModel("xg.x"));
    EXPECT_NEAR(services.drawn[0].position.z, 1.5f, 1e-3);
    EXPECT_NEAR(services.drawn[0].scale.x, 2.0f, 1e-3);
    EXPECT_NEAR(services.drawn[0].scale.z, 1.0f, 1e-3);

    releaseSigns();
    EXPECT_EQ(signModel("xg.x"), nullptr);
    // A missing sign leaves just that sign out.
    std::filesystem::remove(scene.folder.path() + "XXX/xxx/xg.x");
    ASSERT_TRUE(loadSigns());
    EXPECT_EQ(signModel("xg.x"), nullptr);
    EXPECT_NE(signModel("xf.x"), nullptr);
    releaseSigns();
}

}  // namespace
