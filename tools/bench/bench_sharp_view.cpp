// What a sharper, wider or smoother race costs on the OpenGL device (llvmpipe under
// xvfb-run here): story race 3 drawn whole (course, five cars, HUD) at 640 x 480 and at
// larger pictures and shown in a real 1920 x 1080 window, the way the game did before frames
// stayed on the graphics card (the picture read into system memory, averaged down into the
// back buffer and composed there) and the way it does now (drawn into the window from the
// card), and one picture between two steps each way; the median of each, with ratios to the
// 640 x 480 frame read back; then what one pass of a menu after the race costs the processor
// (its picture copied whole onto the screen, as the game's menus draw). Writes the same race
// frame at each size as sharp-<name>.png beside the media folder, and one with the pause menu
// over the 3D picture.
#include <algorithm>
#include <chrono>
#include <ctime>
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
#include "platform/window/sdl_window.h"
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
    int nativeHeight;
};

struct Costs {
    double readBack = 0, card = 0, betweenReadBack = 0, betweenCard = 0;
    int shownFromCard = 0;  // frames the window took from the card
    double menuPass = 0;    // processor time of one pass of a menu after the race
};

// Processor time of this thread: the window waits out its own pace between pictures, which
// wall-clock time would count.
double threadMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A menu after the race, as every pass of the game's menus draws it: its picture, the cursor
// moved, copied whole onto the screen, which shows it at once.
double menuAfterRace() {
    Surface* primary = primarySurface();
    Surface* canvas = platform::makeSurface(640, 480, primary->format);
    std::vector<double> samples;
    for (int pass = 0; pass < 40; ++pass) {
        platform::fillRect(canvas, 0, 0, 640, 480, 0x203040);
        platform::fillRect(canvas, 200, 100 + 32 * (pass % 8), 240, 24, 0xFFFFFF);
        const double start = threadMillis();
        platform::copyRect(primary, 0, 0, canvas, 0, 0, 640, 480, false);
        samples.push_back(threadMillis() - start);
    }
    platform::destroySurface(canvas);
    return median(samples);
}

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
    updateRaceCamera(race, CameraPhase::Racing, 0);
}

// Story race 3 on the OpenGL device with a picture of this layout; false when OpenGL or the
// race cannot be had.
bool startRace(const Shown& shown) {
    auto gl = platform::makeGlRasterizer();
    if (!gl || startDirectDraw(32, 1) != 1) return false;
    Surface* back = backBufferSurface();
    rm::RenderTarget target{back->memory.data(), back->width, back->height, back->pitch, back->format};
    auto device = engine3d().CreateDevice(std::move(gl), target);
    device->SetPicture(pictureLayoutFor(shown.options, shown.nativeHeight));
    device->SetKeepOnCard(true);
    attachDevice3D(device);
    if (!device->ready() || createScene() != 1) return false;
    scene3d().viewport->SetKeepSteps(true);
    clearRaceRecords();
    seedRaceRandom(1);
    return setupRace(raceStorage().race, 3, 0, 2);
}

void endRace() {
    releaseRace(raceStorage().race);
    releaseScene3D();
    releaseDisplay();
}

// Each frame drawn and shown both ways, and a picture half way from the step before both
// ways, in the window the installed window system has.
bool measure(const Shown& shown, Costs& costs) {
    if (!startRace(shown)) return false;
    RaceRecord& race = raceStorage().race;
    rm::Device& device = *scene3d().device;
    std::vector<double> readBack, card, betweenReadBack, betweenCard;
    std::vector<uint32_t> picture;
    costs.shownFromCard = 0;
    for (int frame = 0; frame < 70; ++frame) {
        step(race);
        auto start = Clock::now();
        device.SetKeepOnCard(false);
        drawFrame(race);
        updateDevice();
        presentFrame();
        auto readDone = Clock::now();
        scene3d().viewport->RenderBetween(0.5f);
        device.UpdatePicture(picture);
        platform::showBetweenPicture(picture);
        auto betweenReadDone = Clock::now();
        device.SetKeepOnCard(true);
        drawFrame(race);
        updateDevice();
        presentFrame();
        costs.shownFromCard += platform::cardPictureShown() ? 1 : 0;
        auto cardDone = Clock::now();
        scene3d().viewport->RenderBetween(0.5f);
        const auto between = device.UpdateBetween();
        const bool betweenShown = between && device.ShowKept(*between, true, false);
        auto betweenCardDone = Clock::now();
        if (frame < 10) continue;  // textures are uploaded in the first frames
        readBack.push_back(millis(start, readDone));
        betweenReadBack.push_back(millis(readDone, betweenReadDone));
        card.push_back(millis(betweenReadDone, cardDone));
        if (betweenShown) betweenCard.push_back(millis(cardDone, betweenCardDone));
    }
    costs = {median(readBack), median(card), median(betweenReadBack), median(betweenCard), costs.shownFromCard,
             menuAfterRace()};
    endRace();
    return true;
}

// The same race frame to look at, as the test host's window receives it: the last one drawn,
// and the pause menu over it.
void writePictures(const Shown& shown, platform::TestHost& host, const std::string& out) {
    if (!startRace(shown)) return;
    RaceRecord& race = raceStorage().race;
    for (int frame = 0; frame < 40; ++frame) step(race);
    drawFrame(race);
    updateDevice();
    presentFrame();
    platform::writePng(out + "sharp-" + shown.name + ".png", host.window().frames().back());
    if (openPauseMenu()) {
        drawPauseMenu(PauseChoice::GoOn);
        platform::writePng(out + "sharp-" + shown.name + "-pause.png", host.window().frames().back());
        closePauseMenu();
    }
    endRace();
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
    for (const Shown& shown : sizes) writePictures(shown, host, out);

    // The real window, on the display xvfb-run gives.
    platform::SdlWindowSystem& windows = platform::sdlWindowSystem();
    platform::Install<platform::WindowSystem> realWindow(windows);
    if (!windows.create("bench_sharp_view", 0, 0, 1920, 1080)) {
        std::printf("no window on this machine: nothing measured\n");
        return 0;
    }
    windows.place(0, 0, 1920, 1080, false);
    std::printf("story race 3 (A04, five cars, HUD) on the OpenGL device in a 1920 x 1080 window, median ms;\n"
                "ratios to the 640 x 480 frame read back\n");
    std::printf("%-18s %7s %15s %15s %15s %15s %9s %6s %10s\n", "picture", "pixels", "frame read back",
                "frame on card", "between read", "between on card", "between/", "card", "menu pass");
    std::printf("%-18s %7s %15s %15s %15s %15s %9s %6s %10s\n", "", "", "", "", "back", "", "frame", "shown",
                "cpu ms");
    double base = 0;
    for (const Shown& shown : sizes) {
        Costs c;
        if (!measure(shown, c)) {
            std::printf("%-18s not available on this machine\n", shown.name);
            continue;
        }
        rm::PictureLayout l = pictureLayoutFor(shown.options, shown.nativeHeight);
        double pixels = static_cast<double>(l.width) * l.height / (640.0 * 480.0);
        if (base == 0) base = c.readBack;
        std::printf("%-18s %6.2fx %7.2f (%4.2fx) %7.2f (%4.2fx) %7.2f (%4.2fx) %7.2f (%4.2fx) %8.2fx %3d/70 %10.2f\n",
                    shown.name, pixels, c.readBack, c.readBack / base, c.card, c.card / base, c.betweenReadBack,
                    c.betweenReadBack / base, c.betweenCard, c.betweenCard / base, c.betweenCard / c.card,
                    c.shownFromCard, c.menuPass);
    }
    windows.destroy();
    std::printf("pictures written to %ssharp-*.png\n", out.c_str());
    return 0;
}
