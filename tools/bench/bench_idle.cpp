// What an idle screen costs the processor, on the real window system: the title menu and the
// settings dialog left alone for a few seconds each. Prints the processor time used as a
// percent of one core (and the dialog's redraws a second). Needs a display (xvfb-run).
//   bench_idle <media folder> [seconds]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/dialog/dialog.h"
#include "platform/window/process.h"
#include "platform/window/window.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/options_dialog.h"
#include "story/text_window.h"
#include "story/title_menu.h"
#include "tools/bench/cpu_time.h"

namespace {

// The game's quit message ends the menu here instead of the program.
struct MenuEnded {};
class EndMenu final : public platform::ProcessEnd {
public:
    [[noreturn]] void end(int) override { throw MenuEnded{}; }
};

// Closes whatever is up after `seconds`, from another thread, as the window manager would.
std::thread closeAfter(double seconds) {
    return std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
}

// Processor time of `body` from `settle` seconds after it starts until it returns.
double percentOfCore(double seconds, double settle, const std::function<void()>& body) {
    double cpuAt = 0;
    auto wallAt = std::chrono::steady_clock::now();
    std::thread mark([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        cpuAt = cpuSeconds();
        wallAt = std::chrono::steady_clock::now();
    });
    std::thread closer = closeAfter(settle + seconds);
    body();
    closer.join();
    mark.join();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAt).count();
    return 100.0 * (cpuSeconds() - cpuAt) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_idle <media folder> [seconds]\n");
        return 2;
    }
    const std::string media = std::string(argv[1]) + "/";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5;
    const std::filesystem::path saves = std::filesystem::temp_directory_path() / "velmor-bench-idle";
    std::filesystem::create_directories(saves / "VELMOR-ZH");
    layerPaths.moduleFolder = saves.string() + "/";
    layerPaths.resourceFolder = media;
    game.mediaDriveIndex = 25;

    platform::ImGuiDialogs dialogs;
    OptionsDialog controls;
    const double dialog = percentOfCore(seconds, 1, [&] { dialogs.run(OptionsDialog::layout(), controls); });
    if (dialogs.framesDrawn() == 0) {
        std::printf("no display: run under xvfb-run\n");
        return 1;
    }
    std::printf("settings dialog, idle: %5.1f %% of a core, %ld pictures drawn in all\n", dialog, dialogs.framesDrawn());

    auto& window = platform::windowSystem();
    if (!window.create("bench", 0, 0, 640, 480)) return 1;
    window.place(100, 100, 640, 480, true);
    EndMenu end;
    platform::Install<platform::ProcessEnd> ending(end);
    if (startDisplay2D() != 1 || createWorkSurfaces() != 1) return 1;
    prepareBlends(1);
    const double title = percentOfCore(seconds, 2, [] {
        try {
            titleMenu();
        } catch (const MenuEnded&) {
        }
    });
    std::printf("title menu, idle:      %5.1f %% of a core\n", title);
    return 0;
}
