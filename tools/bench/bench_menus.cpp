// The menus' per-turn work: the system menu and the title menu's load page redraw the slot
// list (twelve slot files read, up to 48 texts drawn) on every input poll, so it must stay
// well inside a poll. Run on the demo sheets of a media tree, with twelve used slots, at each
// screen depth, on the test host (no window).
//   bench_menus <media folder> [turns]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "story/save_slots.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_menus <media folder> [turns]\n");
        return 2;
    }
    const std::string media = std::string(argv[1]) + "/";
    const int turns = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::filesystem::path saves = std::filesystem::temp_directory_path() / "velmor-bench-menus";
    std::filesystem::create_directories(saves / "VELMOR-ZH");
    layerPaths.moduleFolder = saves.string() + "/";
    layerPaths.userFolder = saves.string() + "/";
    layerPaths.resourceFolder = media;

    for (int s = 0; s < 12; ++s) {
        game.story.chapter = 1 + s % 6;
        game.story.resumePoint = 1 + s % 3;
        saveSlot(s, 1);
    }
    std::printf("slot list, 12 used slots, %d turns:\n", turns);
    for (int bits : {16, 24, 32}) {
        platform::TestHost host;
        host.window().keepFrames = 0;
        if (!startDirectDraw(bits, 0)) {
            std::printf("  %d bits: no display\n", bits);
            continue;
        }
        Surface* labels = loadBmpSurface(buildMediaPath(kSystemFolder, "sys04.bmp"));
        Surface* list = loadBmpSurface(buildMediaPath(kSystemFolder, "sys05.bmp"));
        Surface* clean = loadBmpSurface(buildMediaPath(kSystemFolder, "sys05.bmp"));
        if (!labels || !list || !clean) {
            std::printf("  %d bits: the system menu sheets are missing in %s\n", bits, media.c_str());
        } else {
            auto start = Clock::now();
            for (int i = 0; i < turns; ++i) drawSlotList(labels, list, clean);
            std::printf("  %d bits: %.3f ms per slot list\n", bits, msSince(start) / turns);
        }
        releaseSurface(labels);
        releaseSurface(list);
        releaseSurface(clean);
        releaseDisplay();
    }
    std::filesystem::remove_all(saves);
    return 0;
}
