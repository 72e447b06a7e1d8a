#include "platform/window/process.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/settings/settings.h"

namespace platform {

namespace {

class ImmediateEnd final : public ProcessEnd {
public:
    [[noreturn]] void end(int exitCode) override {
        // No file of the game is touched; the player's settings (where the window was) are kept.
        settings().save();
        std::fflush(nullptr);
        // Hand the display and the sound device back cleanly.
        SDL_Quit();
        std::_Exit(exitCode);
    }
};

}  // namespace

template <>
ProcessEnd& Service<ProcessEnd>::fallback() {
    static ImmediateEnd end;
    return end;
}

void endProcess(int exitCode) {
    Service<ProcessEnd>::get().end(exitCode);
    std::abort();  // not reached: no end comes back
}

}  // namespace platform

namespace platform {

std::string programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = base;
    SDL_free(base);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void startPlatform() {
    // The game handles the quit message itself; SDL should not turn signals into it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "Velmor");
    // The window's class (X11) and application ID (Wayland) are the desktop entry's name, so
    // the desktop shows the game's windows under its entry and icon; a class the player set
    // stays.
    ::setenv("SDL_VIDEO_X11_WMCLASS", VELMOR_APP_ID, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", VELMOR_APP_ID, 0);
}

void stopPlatform() { SDL_Quit(); }

}  // namespace platform
