// A race frame allocates nothing: every record is allocated once for the program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "race/course.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of the test program (all plain forms go through malloc).
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(RaceAllocation, FramesAllocateNothing) {
    TempFolder folder;
    useProgramFolder(folder.path());
    ASSERT_TRUE(racekit::writeCourseLines(folder.path(), 9));
    platform::TestHost host;
    host.input().hold({platform::Key::Z, platform::Key::Right}, 1 << 20);
    racekit::FixtureServices services;
    setRaceServices(&services);
    clearRaceRecords();
    RaceRecord& race = raceStorage().race;
    ASSERT_EQ(setupRace(race, 9, 0, 2), 1);
    raceWide.inputEnabled = 1;
    raceWide.inputCursor = 0;
    struct Quiet : racekit::FixtureServices {
        void updateSounds(RaceRecord&) override {}
    } quiet;
    setRaceServices(&quiet);
    long before = g_allocations.load();
    for (int frame = 0; frame < 300; ++frame) {
        stepCars(race);
        updatePieceVisibility(*race.course, race.cars[kPlayerSlot]->section);
        drawRaceFrame(race, nullptr);
        pauseMenu();
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    setRaceServices(&services);
    releaseRace(race);
    setRaceServices(nullptr);
}

}  // namespace
