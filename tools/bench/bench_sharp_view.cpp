// What a sharper, wider or smoother race costs on the OpenGL device (llvmpipe under
// xvfb-run here): story race 3 drawn whole (course, five cars, HUD) at 640 x 480 and at
// larger pictures, with the read-back the game does today (the picture into system memory
// and averaged down into the back buffer), without it (the drawing alone, waited for), and
// one picture between two steps; the median of each as a ratio to the 640 x 480 frame.
// Writes the same race frame at each size as sharp-<name>.png beside the media folder, and
// one with the pause menu over the 3D picture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "race_media.h"
#include "l10n/virtual_drive.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_screens.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/display2d.h"
#include "render/display_options.h"
#include "render/scene.h"
#include "support/quiet_race_services.h"

namespace {

using bench::Clock;
using bench::median;
using bench::millis;

struct Shown {
    const char* name;
    DisplayOptions options;
    int desktopHeight;
};

struct Costs {
    double withReadBack = 0, drawingOnly = 0, between = 0, compose = 0;
};

void drawFrame(RaceRecord& race) {
    RaceDrawing& drawing = raceDrawing();
    drawing.beginFrame();
    drawCourse(*race.course, *race.cars[kPlayerSlot]);
    for (int i = 0; i < race.carCount; ++i) drawing.renderCar(*race.cars[i]);
    drawing.drawHud(race);
}

void step(RaceRecord& race) {
    CarRecord& player = *race.cars[kPlayerSlot];
    player.autopilot = 1;
    player.inputs[kAccelerator][0] = 1;
    stepCars(race);
    updatePieceVisibility(*race.course, player.section);
    updateRaceCamera(race, 0, 0);
}

// One size: false when OpenGL or the race cannot be had.
bool measure(const Shown& shown, platform::TestHost& host, const std::string& out, Costs& costs) {
    auto gl = platform::makeGlRasterizer();
    if (!gl || startDirectDraw(32, 1) != 1) return false;
    Surface* back = backBufferSurface();
    rm::RenderTarget target{back->memory.data(), back->width, back->height, back->pitch, back->format};
    auto device = engine3d().CreateDevice(std::move(gl), target);
    rm::PictureLayout layout = pictureLayoutFor(shown.options, shown.desktopHeight);
    device->SetPicture(layout);
    attachDevice3D(device);
    if (!device->ready() || createScene() != 1) return false;
    scene3d().viewport->SetKeepSteps(true);
    clearRaceRecords();
    seedRaceRandom(1);
    RaceRecord& race = raceStorage().race;
    if (!setupRace(race, 3, 0, 2)) return false;
    std::vector<double> full, drawing, between, compose;
    std::vector<uint32_t> picture;
    for (int frame = 0; frame < 70; ++frame) {
        step(race);
        auto start = Clock::now();
        drawFrame(race);
        updateDevice();
        auto drawn = Clock::now();
        presentFrame();
        auto presented = Clock::now();
        // A picture half way from the step before.
        scene3d().viewport->RenderBetween(0.5f);
        scene3d().device->UpdatePicture(picture);
        auto betweenDone = Clock::now();
        // The same frame without reading the picture: one pixel read waits for the drawing.
        drawFrame(race);
        scene3d().device->rasterizer().readBack({0, 0, 1, 1}, scene3d().device->target());
        auto drawnOnly = Clock::now();
        if (frame < 10) continue;  // textures are uploaded in the first frames
        full.push_back(millis(start, drawn));
        compose.push_back(millis(drawn, presented));
        between.push_back(millis(presented, betweenDone));
        drawing.push_back(millis(betweenDone, drawnOnly));
    }
    costs = {median(full), median(drawing), median(between), median(compose)};
    // The same race frame to look at: the last one drawn and presented, and the pause menu
    // over it.
    drawFrame(race);
    updateDevice();
    presentFrame();
    platform::writePng(out + "sharp-" + shown.name + ".png", host.window().frames().back());
    if (openPauseMenu()) {
        drawPauseMenu(0);
        platform::writePng(out + "sharp-" + shown.name + "-pause.png", host.window().frames().back());
        closePauseMenu();
    }
    releaseRace(race);
    releaseScene3D();
    releaseDisplay();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::TestHost host;
    host.input().hold({platform::Key::Z}, 1 << 30);  // the script must not run out mid-race
    const std::string folder = bench::useRaceMedia(argc, argv);
    if (folder.empty()) return 1;
    const std::string out = std::filesystem::path(folder).parent_path().parent_path().string() + "/";
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic(quiet);

    const Shown sizes[] = {
        {"640x480", {1, WideView::Off, 0}, 0},
        {"1280x960", {2, WideView::Off, 0}, 0},
        {"1440x1080-native", {0, WideView::Off, 0}, 1080},
        {"1920x1080-16x9", {0, WideView::Wide16x9, 0}, 1080},
        {"2520x1080-21x9", {0, WideView::Wide21x9, 0}, 1080},
    };
    std::printf("story race 3 (A04, five cars, HUD) on the OpenGL device, median ms; ratios to 640 x 480\n");
    std::printf("%-18s %9s %14s %14s %14s %16s %9s\n", "picture", "pixels", "with read-back", "drawing only",
                "between", "between/frame", "compose");
    double base = 0, baseDrawing = 0;
    for (const Shown& shown : sizes) {
        Costs c;
        if (!measure(shown, host, out, c)) {
            std::printf("%-18s not available on this machine\n", shown.name);
            continue;
        }
        rm::PictureLayout l = pictureLayoutFor(shown.options, shown.desktopHeight);
        double pixels = static_cast<double>(l.width) * l.height / (640.0 * 480.0);
        if (base == 0) {
            base = c.withReadBack;
            baseDrawing = c.drawingOnly;
        }
        std::printf("%-18s %8.2fx %7.2f (%4.2fx) %7.2f (%4.2fx) %7.2f (%4.2fx) %15.2fx %8.2f\n", shown.name, pixels,
                    c.withReadBack, c.withReadBack / base, c.drawingOnly, c.drawingOnly / baseDrawing, c.between,
                    c.between / base, c.between / c.withReadBack, c.compose);
    }
    std::printf("pictures written to %ssharp-*.png\n", out.c_str());
    return 0;
}
