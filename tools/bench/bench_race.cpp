// Race costs: one stepCars with five cars on a generated course, and building the section
// table of a 4000-face road. Prints the median of many runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "race/vehicle.h"
#include "tools/race_runner/race_testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts the samples in place and returns the element at size / 2, the upper middle when the count
// is even (8000 samples give index 4000); the result is in whatever unit the samples hold.
double medianMicros(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main() {
    buildEngineCurves();
    buildTrigTables();

    // stepCars: course 9 has the player, a rival, two trucks and a van.
    std::string folder = racekit::makeTempFolder();
    // Stops before any path points at the folder when it cannot be made or the lines for course 9
    // cannot be written into it.
    if (folder.empty() || !racekit::writeCourseLines(folder, 9)) {
        std::fprintf(stderr, "cannot write the course lines\n");
        return 1;
    }
    platform::TestHost host;
    host.input().hold({platform::Key::Z}, 1 << 30);
    racekit::FixtureServices services;
    InstallRaceServices installed(services);
    // All three folders point at the temporary folder, so set-up finds the course lines written
    // there.
    layerPaths.moduleFolder = folder;
    layerPaths.userFolder = folder;
    layerPaths.resourceFolder = folder;
    RaceRecord& race = raceStorage().race;
    clearRaceRecords();
    if (!setupRace(race, 9, 0, 2)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    racekit::removeFolder(folder);
    raceWide.inputEnabled = 1;
    // Snapshots of the five cars and of the race record, restored at the start of every round so
    // each round steps from the same state.
    auto start = std::make_unique<CarRecord[]>(5);
    for (int i = 0; i < 5; ++i) start[i] = raceStorage().cars[i];
    RaceRecord startRace = race;

    std::vector<double> steps;
    const int rounds = 20, frames = 400;
    // 20 rounds of 400 frames give 8000 samples, reserved so that growing the vector never falls
    // inside a timing.
    steps.reserve(rounds * frames);
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 5; ++i) raceStorage().cars[i] = start[i];
        race = startRace;
        // Rewinds the input so every round reads it from the start.
        raceWide.inputCursor = 0;
        for (int f = 0; f < frames; ++f) {
            auto t0 = Clock::now();
            stepCars(race);
            auto t1 = Clock::now();
            steps.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    std::printf("stepCars, 5 cars: median %.2f us over %zu frames (goal <= 50 us)\n",
                medianMicros(steps), steps.size());

    // buildSections: a 4000-face road.
    racekit::GeneratedRoad road = racekit::generateRoad(racekit::courseRoad(4000), 4.0f);
    // A copy is taken before every run because buildSections receives a non-const pointer to the
    // vertices; each run then starts from the generated road.
    std::vector<BuildVertex> work(road.vertices.size());
    std::vector<double> builds;
    for (int run = 0; run < 15; ++run) {
        work = road.vertices;
        auto t0 = Clock::now();
        int count = buildSections(work.data(), static_cast<int>(work.size()));
        auto t1 = Clock::now();
        // A 4000-face road must give 4001 sections; any other count ends the benchmark with 1
        // before its times are reported.
        if (count != 4001) {
            std::fprintf(stderr, "unexpected section count %d\n", count);
            return 1;
        }
        // Milliseconds here, so the median helper reports milliseconds for this table.
        builds.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("buildSections, 4000 faces: median %.2f ms over %zu runs (goal <= 20 ms)\n",
                medianMicros(builds), builds.size());
    return 0;
}
