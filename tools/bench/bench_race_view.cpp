// The race as seen, on a generated media tree (argument, default build/media beside the
// benchmark): setting up and releasing a full-field story race with every model and sound,
// one placement of each camera, and one chase-camera race frame (course, five cars, no HUD)
// on the software device and, when a context can be made, on OpenGL; then the whole race
// frame (course, event, five cars, HUD) textured beside the same frame without textures on
// each device, the texture files' share of the set-up, the warm-up orbit that meets every
// texture of the course first, and the texture memory of every course. Prints medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "race_media.h"
#include "l10n/virtual_drive.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/quiet_race_services.h"

namespace {

using bench::Clock;
using bench::median;
using bench::millis;

bool makeScene(std::unique_ptr<rm::Rasterizer> rasterizer, std::vector<uint32_t>& pixels) {
    if (!rasterizer) return false;
    pixels.assign(640 * 480, 0);
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(std::move(rasterizer), target));
    return createScene() == 1;
}

// Story race 3 (A04: player, rival, two trucks, a van) set up on a scene drawn by the
// given device, given back at the end; `race` is none (and the reason printed) when either
// cannot be had.
struct BenchRace {
    std::vector<uint32_t> pixels;
    // No music: the race's sounds stay quiet, everything else is the game's.
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic{quiet};
    RaceRecord* race = nullptr;
    BenchRace(const char* label, std::unique_ptr<rm::Rasterizer> rasterizer) {
        if (!makeScene(std::move(rasterizer), pixels)) {
            std::printf("%-34s not available on this machine\n", label);
            return;
        }
        clearRaceRecords();
        if (setupRace(raceStorage().race, 3, 0, 2))
            race = &raceStorage().race;
        else
            std::printf("%-34s the course does not load\n", label);
    }
    ~BenchRace() {
        if (race) releaseRace(*race);
        releaseScene3D();
    }
};

void frameTime(const char* label, std::unique_ptr<rm::Rasterizer> rasterizer) {
    BenchRace bench(label, std::move(rasterizer));
    if (!bench.race) return;
    RaceRecord& race = *bench.race;
    CarRecord& player = *race.cars[kPlayerSlot];
    std::vector<double> samples;
    for (int frame = 0; frame < 80; ++frame) {
        player.autopilot = 1;
        player.inputs[kAccelerator][0] = 1;
        stepCars(race);
        updatePieceVisibility(*race.course, player.section);
        auto start = Clock::now();
        updateRaceCamera(race, CameraPhase::Racing, 0);
        RaceDrawing& drawing = raceDrawing();
        drawing.beginFrame();
        drawCourse(*race.course, player);
        for (int i = 0; i < race.carCount; ++i) drawing.renderCar(*race.cars[i]);
        drawing.endFrame();
        if (frame >= 10) samples.push_back(millis(start, Clock::now()));  // after the uploads
    }
    double each = median(samples);
    std::printf("%-34s %.2f ms per frame (%.0f frames/s; the race allows 45 ms)\n", label, each, 1000 / each);
}

// Every texture the models under a frame show (held here), with the faces showing it.
using TextureFaces = std::map<std::shared_ptr<rm::Texture>, std::vector<rm::Face*>>;
void collectTextures(const rm::Frame& frame, TextureFaces& out) {
    for (const auto& mesh : frame.GetVisuals())
        for (int i = 0; i < mesh->GetFaceCount(); ++i) {
            rm::Face& face = mesh->GetFace(i);
            if (face.texture) out[face.texture].push_back(&face);
        }
    for (const auto& child : frame.children()) collectTextures(*child, out);
}

// Bytes the textures of the loaded race take: the pixels, and the filtered copy of each
// cut-out (the OpenGL device holds one RGBA copy of each besides).
size_t textureBytes(const TextureFaces& textures) {
    size_t bytes = 0;
    for (const auto& [texture, faces] : textures)
        bytes += texture->pixels().size() * 4 * (texture->GetDecalTransparency() ? 2 : 1);
    return bytes;
}

// The whole race frame of story race 3 (A04: course, its two planes, five cars, HUD), drawn
// textured and, right after, with every face's texture taken away, frame by frame; nearest
// and linear filtering in turn.
void texturedFrames(const char* device, std::unique_ptr<rm::Rasterizer> rasterizer) {
    BenchRace bench(device, std::move(rasterizer));
    if (!bench.race) return;
    RaceRecord& race = *bench.race;
    // The warm-up orbit meets every piece's textures (uploads on OpenGL); once more, it
    // finds them all in place.
    game.cacheOption = 1;
    auto start = Clock::now();
    warmUpOrbit(race);
    double first = millis(start, Clock::now());
    start = Clock::now();
    warmUpOrbit(race);
    double again = millis(start, Clock::now());
    std::printf("warm-up orbit, %-19s %.1f ms (again %.1f ms: %.1f ms meeting the textures)\n", device, first, again,
                first - again);

    TextureFaces textures;
    collectTextures(*scene3d().scene, textures);
    CarRecord& player = *race.cars[kPlayerSlot];
    std::vector<double> flat, nearest, linear;
    for (int frame = 0; frame < 120; ++frame) {
        player.autopilot = 1;
        player.inputs[kAccelerator][0] = 1;
        stepCars(race);
        updatePieceVisibility(*race.course, player.section);
        updateRaceCamera(race, CameraPhase::Racing, 0);
        bool smooth = frame % 2;
        scene3d().device->SetTextureQuality(smooth ? rm::TextureQuality::Linear : rm::TextureQuality::Nearest);
        start = Clock::now();
        drawRaceFrame(race, nullptr);
        double textured = millis(start, Clock::now());
        for (auto& [texture, faces] : textures)
            for (rm::Face* face : faces) face->texture = nullptr;
        start = Clock::now();
        drawRaceFrame(race, nullptr);
        double plain = millis(start, Clock::now());
        for (auto& [texture, faces] : textures)
            for (rm::Face* face : faces) face->texture = texture;
        if (frame < 10) continue;  // after the cars' and the HUD's first uploads
        (smooth ? linear : nearest).push_back(textured);
        flat.push_back(plain);
    }
    double f = median(flat), n = median(nearest), l = median(linear);
    std::printf("race frame with HUD, %-14s flat %.2f ms, textured %.2f ms nearest (x%.2f), %.2f ms linear (x%.2f)\n",
                device, f, n, n / f, l, l / f);
}

// Texture files: how much of a course's set-up they take, and how much memory every
// course's race holds in textures in both model sets.
void textureLoading() {
    std::vector<uint32_t> pixels;
    makeScene(rm::makeSoftwareRasterizer(), pixels);
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic(quiet);
    for (int quality : {1, 2}) {
        game.displayQualityOption = quality;
        std::vector<double> with, without;
        for (int run = 0; run < 5; ++run)
            for (bool textured : {true, false}) {
                // Without: every texture name comes back empty, nothing is read.
                if (!textured) engine3d().SetLoadTextureCallback([](const std::string&) { return nullptr; });
                clearRaceRecords();
                RaceRecord& race = raceStorage().race;
                auto start = Clock::now();
                setupRace(race, 3, 0, 2);
                (textured ? with : without).push_back(millis(start, Clock::now()));
                releaseRace(race);
                engine3d().SetLoadTextureCallback({});
            }
        std::printf("set-up of story race 3, %s: %.1f ms, %.1f ms of it reading texture files\n",
                    quality == 2 ? "XXZ" : "XXX", median(with), median(with) - median(without));
        size_t largest = 0;
        std::string largestName;
        for (int id = 20; id < 28; ++id) {
            clearRaceRecords();
            RaceRecord& race = raceStorage().race;
            if (!setupRace(race, id, 0, 1)) continue;
            TextureFaces textures;
            collectTextures(*scene3d().scene, textures);
            size_t bytes = textureBytes(textures);
            std::string name = race.course->folder;
            name = name.substr(0, name.find('\\'));
            std::printf("  free play %d (%s): %zu textures, %.2f MB\n", id, name.c_str(), textures.size(),
                        static_cast<double>(bytes) / (1 << 20));
            if (bytes > largest) {
                largest = bytes;
                largestName = name;
            }
            releaseRace(race);
        }
        std::printf("largest course's textures, %s: %s, %.2f MB\n", quality == 2 ? "XXZ" : "XXX", largestName.c_str(),
                    static_cast<double>(largest) / (1 << 20));
    }
    game.displayQualityOption = 1;
    releaseScene3D();
}

}  // namespace

int main(int argc, char** argv) {
    platform::TestHost host;
    host.input().hold({platform::Key::Z}, 1 << 30);  // the script must not run out mid-race
    const std::string folder = bench::useRaceMedia(argc, argv);
    if (folder.empty()) return 1;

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
        for (CameraPhase phase : {CameraPhase::Racing, CameraPhase::Countdown}) {
            auto start = Clock::now();
            for (int i = 0; i < placements; ++i) updateRaceCamera(race, phase, i % 121 * 3);
            std::printf("%-34s %.3f us per placement\n",
                        phase == CameraPhase::Racing ? "chase camera" : "countdown camera",
                        millis(start, Clock::now()) * 1000 / placements);
        }
        raceWide.replayMode = 1;
        auto start = Clock::now();
        for (int i = 0; i < placements; ++i) updateRaceCamera(race, CameraPhase::Racing, 0);
        std::printf("%-34s %.3f us per placement\n", "replay camera", millis(start, Clock::now()) * 1000 / placements);
        raceWide.replayMode = 0;
        releaseRace(race);
        releaseScene3D();
    }

    frameTime("chase frame, software device", rm::makeSoftwareRasterizer());
    frameTime("chase frame, OpenGL device", platform::makeGlRasterizer());
    texturedFrames("software device", rm::makeSoftwareRasterizer());
    texturedFrames("OpenGL device", platform::makeGlRasterizer());
    textureLoading();
    return 0;
}
