// The race as seen, on a generated media tree (argument, default build/media beside the
// benchmark): setting up and releasing a full-field story race with every model and sound,
// one placement of each camera, and one chase-camera race frame (course, five cars, no HUD)
// on the software device and, when a context can be made, on OpenGL. Prints medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/quiet_race_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

bool makeScene(std::unique_ptr<rm::Rasterizer> rasterizer, std::vector<uint32_t>& pixels) {
    if (!rasterizer) return false;
    pixels.assign(640 * 480, 0);
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(std::move(rasterizer), target));
    return createScene() == 1;
}

void frameTime(const char* label, std::unique_ptr<rm::Rasterizer> rasterizer) {
    std::vector<uint32_t> pixels;
    if (!makeScene(std::move(rasterizer), pixels)) {
        std::printf("%-34s not available on this machine\n", label);
        return;
    }
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic(quiet);
    clearRaceRecords();
    RaceRecord& race = raceStorage().race;
    if (!setupRace(race, 3, 0, 2)) {  // A04: player, rival, two trucks, a van
        std::printf("%-34s the course does not load\n", label);
        releaseScene3D();
        return;
    }
    CarRecord& player = *race.cars[kPlayerSlot];
    std::vector<double> samples;
    for (int frame = 0; frame < 80; ++frame) {
        player.autopilot = 1;
        player.inputs[kAccelerator][0] = 1;
        stepCars(race);
        updatePieceVisibility(*race.course, player.section);
        auto start = Clock::now();
        updateRaceCamera(race, 0, 0);
        RaceDrawing& drawing = raceDrawing();
        drawing.beginFrame();
        drawCourse(*race.course, player);
        for (int i = 0; i < race.carCount; ++i) drawing.renderCar(*race.cars[i]);
        drawing.endFrame();
        if (frame >= 10) samples.push_back(millis(start, Clock::now()));  // after the uploads
    }
    double each = median(samples);
    std::printf("%-34s %.2f ms per frame (%.0f frames/s; the race allows 45 ms)\n", label, each, 1000 / each);
    releaseRace(race);
    releaseScene3D();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path media = argc > 1 ? std::filesystem::path(argv[1])
                                           : std::filesystem::path(argv[0]).parent_path().parent_path() / "media";
    if (!std::filesystem::exists(media / "XXX" / "A04")) {
        std::fprintf(stderr, "no generated media in %s (give the folder as the argument)\n", media.string().c_str());
        return 1;
    }
    std::string folder = std::filesystem::absolute(media).string() + "/";
    platform::TestHost host;
    host.input().hold({platform::Key::Z}, 1 << 30);  // the script must not run out mid-race
    platform::resetProcessState();
    layerPaths.moduleFolder = folder;
    layerPaths.resourceFolder = folder;
    buildEngineCurves();
    buildTrigTables();

    // Set-up and release of a full story race: course pieces, five cars, event, HUD.
    {
        std::vector<uint32_t> pixels;
        makeScene(rm::makeSoftwareRasterizer(), pixels);
        // No music: the race's sounds stay quiet, everything else is the game's.
        QuietRaceServices quiet;
        platform::Install<RaceAudio> noMusic(quiet);
        std::vector<double> setup, release;
        for (int run = 0; run < 7; ++run) {
            clearRaceRecords();
            RaceRecord& race = raceStorage().race;
            auto start = Clock::now();
            setupRace(race, 3, 0, 2);
            auto loaded = Clock::now();
            releaseRace(race);
            setup.push_back(millis(start, loaded));
            release.push_back(millis(loaded, Clock::now()));
        }
        std::printf("%-34s %.1f ms (release %.2f ms)\n", "set-up of story race 3 (A04)", median(setup),
                    median(release));

        // The camera alone: every placement of one frame.
        clearRaceRecords();
        RaceRecord& race = raceStorage().race;
        setupRace(race, 3, 0, 2);
        const int placements = 200000;
        for (int phase : {0, 2}) {
            auto start = Clock::now();
            for (int i = 0; i < placements; ++i) updateRaceCamera(race, phase, i % 121 * 3);
            std::printf("%-34s %.3f us per placement\n", phase == 0 ? "chase camera" : "countdown camera",
                        millis(start, Clock::now()) * 1000 / placements);
        }
        raceWide.replayMode = 1;
        auto start = Clock::now();
        for (int i = 0; i < placements; ++i) updateRaceCamera(race, 0, 0);
        std::printf("%-34s %.3f us per placement\n", "replay camera", millis(start, Clock::now()) * 1000 / placements);
        raceWide.replayMode = 0;
        releaseRace(race);
        releaseScene3D();
    }

    frameTime("chase frame, software device", rm::makeSoftwareRasterizer());
    frameTime("chase frame, OpenGL device", platform::makeGlRasterizer());
    return 0;
}
