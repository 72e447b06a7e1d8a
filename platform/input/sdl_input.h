// Keyboard and game controllers through SDL2.
#pragma once

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/input/key_levels.h"

namespace platform {

// The first game controller attached is joystick 1. Its left stick and its D-pad are the
// axes (the D-pad as a stick pushed to the end of its travel); buttons are numbered
// A=1, B=2, X=3, Y=4, back, guide, start, left stick, right stick, left shoulder,
// right shoulder. Controllers plugged in later are opened when SDL reports them.
class SdlInput final : public InputDevice {
public:
    SdlInput() = default;
    ~SdlInput() override;

    bool keyHeld(Key key) override;
    int joystickCount() override;
    bool joystickCaps(JoystickCaps& caps) override;
    bool readJoystick(JoystickPosition& position) override;

    // Device events from the event pump (hot-plug).
    void handleEvent(const SDL_Event& event);
    // Follows the key events from now on, as SDL takes them in (the video subsystem is up).
    void watchKeys();
    // The game key a physical key stands for; false for keys the game does not read.
    static bool gameKey(SDL_Scancode code, Key& key);
    // Alt+Enter toggles full screen; it is the window's, never the game's.
    static bool isWindowShortcut(const SDL_KeyboardEvent& key);

    static constexpr uint32_t kAxisMax = 65535;
    // A quarter of the travel at each end counts as a push.
    static constexpr uint32_t kMargin = 16384;

private:
    bool ensureSubsystem();
    void openFirst();
    static int keyWatch(void* self, SDL_Event* event);

    KeyLevels keys_;
    bool watching_ = false;
    bool initialised_ = false;
    SDL_GameController* controller_ = nullptr;
};

SdlInput& sdlInput();

}  // namespace platform
