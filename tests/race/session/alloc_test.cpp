// A race frame allocates nothing: every record is allocated once for the program.
#include <gtest/gtest.h>

#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "support/alloc_counter.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// Runs 300 frames of a race built on course 9 and requires that not one allocation happens during
// them.
TEST(RaceAllocation, FramesAllocateNothing) {
    TempFolder folder;
    useProgramFolder(folder.path());
    ASSERT_TRUE(racekit::writeCourseLines(folder.path(), 9));
    platform::TestHost host;
    // The hold length, 1 << 20 = 1048576, is far larger than the 300 frames counted below, so both
    // keys stay down throughout.
    host.input().hold({platform::Key::Z, platform::Key::Right}, 1 << 20);
    racekit::FixtureServices services;
    InstallRaceServices installed(services);
    clearRaceRecords();
    RaceRecord& race = raceStorage().race;
    ASSERT_EQ(setupRace(race, 9, 0, 2), 1);
    raceWide.inputEnabled = 1;
    raceWide.inputCursor = 0;
    {
        // Sound updates become a no-op for the counted frames, so they take no part in the count.
        struct Quiet : racekit::FixtureServices {
            void updateSounds(RaceRecord&) override {}
        } quiet;
        InstallRaceServices quietly(quiet);
        // The count is read after setup and after the quiet services are installed, so only the
        // frame loop is measured.
        long before = allocationCount();
        for (int frame = 0; frame < 300; ++frame) {
            stepCars(race);
            updatePieceVisibility(*race.course, race.cars[kPlayerSlot]->section);
            drawRaceFrame(race, nullptr);
            pauseMenu();
        }
        EXPECT_EQ(allocationCount() - before, 0);
    }
    releaseRace(race);
}

}  // namespace
