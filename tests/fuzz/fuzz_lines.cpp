// libFuzzer entry for driving lines: any bytes as the line file of a free course (the
// player's and the rival's line) set up a race on the generated road, and the cars drive
// for some frames on it, placed and following their lines, without leaving the line or the
// section table.
#include <filesystem>
#include <fstream>

#include "core/game_state.h"
#include "fuzz/fuzz_support.h"
#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "support/quiet_race_services.h"
#include "tools/race_runner/race_testkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::TestHost* host = [] {
        auto* h = new platform::TestHost();
        h->input().hold({platform::Key::Z}, 1 << 30);  // the accelerator, for every race
        return h;
    }();
    static racekit::FixtureServices* services = [] {
        auto* s = new racekit::FixtureServices();
        const std::string folder = fuzzsupport::workFolder() + "/";
        std::filesystem::create_directories(folder + "SYS");
        layerPaths.moduleFolder = folder;
        layerPaths.resourceFolder = folder;
        game.mediaDriveIndex = 25;
        game.displayQualityOption = 1;
        buildEngineCurves();
        buildTrigTables();
        return s;
    }();
    // Installed for the whole run, as the race kit installs them for one race.
    static InstallRaceServices* installed = new InstallRaceServices(*services);
    static auto* menus = new platform::Install<RaceMenus>(*services);
    (void)installed;
    (void)menus;
    (void)host;
    (void)services;
    constexpr int kCourse = 20;  // free play: the player and one rival on the same line file
    fuzzsupport::inputFile("SYS/r10_00.dat", data, size);

    clearRaceRecords();
    raceWide = RaceWide{};
    raceWide.inputEnabled = 1;
    RaceRecord& race = raceStorage().race;
    if (setupRace(race, kCourse, data && size ? data[0] % 8 : 0, 1)) {
        for (int frame = 0; frame < 200; ++frame) {
            // Half the time the player's car follows its line as on autopilot.
            race.cars[kPlayerSlot]->autopilot = frame < 100;
            stepCars(race);
            if (frame % 50 == 0) {
                for (int i = 0; i < race.carCount; ++i) placeCarAtSection(*race.cars[i], race.cars[i]->section + frame);
            }
        }
    }
    releaseRace(race);
    return 0;
}
