#include "shell/entry.h"

#include <cstdio>

#include "core/game_state.h"
#include "core/pacing.h"
#include "l10n/virtual_drive.h"
#include "platform/window/single_instance.h"
#include "platform/window/window.h"
#include "shell/main_flow.h"
#include "story/race_menus.h"

namespace {

// The window raises itself for a second start for as long as this start runs the game.
class InstanceWatch {
public:
    InstanceWatch(platform::WindowSystem& window, platform::SingleInstance& instance) : window_(window) {
        window_.watchInstance(&instance);
    }
    ~InstanceWatch() { window_.watchInstance(nullptr); }
    InstanceWatch(const InstanceWatch&) = delete;
    InstanceWatch& operator=(const InstanceWatch&) = delete;

private:
    platform::WindowSystem& window_;
};

}  // namespace

int programEntry(const std::string& instanceName) {
    // A second start on the same display with the same folder for saves brings the running
    // game to the front, says so, and leaves.
    platform::SingleInstance instance;
    if (instance.acquire(instanceName, layerPaths.userFolder) == platform::SingleInstance::Result::Secondary) {
        std::fprintf(stderr, "velmor: %s\n", kAlreadyRunningLine);
        return 0;
    }
    instance.setRaiseNote(kAlreadyRunningNote);

    // The story's menus around the races.
    platform::Install<RaceMenus> raceMenus(storyRaceMenus());

    auto& window = platform::windowSystem();
    InstanceWatch watch(window, instance);
    // A bare 1 x 1 window at the corner until the settings have been chosen. It is never shown
    // as it is (an empty entry in the taskbar, a speck on the desktop): placing it at its game
    // size shows it.
    if (!window.create("D3D", 0, 0, 1, 1)) return 0;
    armDeadline(1000);
    game.firstRun = 1;

    for (;;) {
        int exitCode = 0;
        auto result = window.pumpOne(exitCode);
        if (result == platform::PumpResult::Quit) return exitCode;
        if (result == platform::PumpResult::Empty) {
            if (game.firstRun) {
                mainFlow();
                game.firstRun = 0;
            } else {
                window.waitEvent();
            }
        }
    }
}
