#include "shell/entry.h"

#include "core/game_state.h"
#include "core/pacing.h"
#include "platform/window/sdl_window.h"
#include "platform/window/single_instance.h"
#include "platform/window/window.h"
#include "shell/main_flow.h"
#include "story/race_menus.h"

int programEntry(const std::string& instanceName, const FlowScreens* screens) {
    // A second start brings the running game to the front and leaves.
    platform::SingleInstance instance;
    if (instance.acquire(instanceName) == platform::SingleInstance::Result::Secondary) return 0;

    // The story's menus around the races.
    platform::Install<RaceMenus> raceMenus(storyRaceMenus());

    auto& window = platform::windowSystem();
    if (&window == &platform::sdlWindowSystem()) platform::sdlWindowSystem().watchInstance(&instance);
    // A bare 1 x 1 window at the corner until the settings have been chosen.
    if (!window.create("D3D", 0, 0, 1, 1)) return 0;
    window.show();
    armDeadline(1000);
    game.firstRun = 1;

    for (;;) {
        int exitCode = 0;
        auto result = window.pumpOne(exitCode);
        if (result == platform::PumpResult::Quit) {
            if (&window == &platform::sdlWindowSystem()) platform::sdlWindowSystem().watchInstance(nullptr);
            return exitCode;
        }
        if (result == platform::PumpResult::Empty) {
            if (game.firstRun) {
                mainFlow(screens ? *screens : realFlowScreens());
                game.firstRun = 0;
            } else {
                window.waitEvent();
            }
        }
    }
}
