// Keyboard and game controllers through SDL2.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/input.h"
#include "platform/input/key_levels.h"

namespace platform {

class Settings;

// The first game controller attached is joystick 1. Its left stick and its D-pad are the
// axes (the D-pad as a stick pushed to the end of its travel); buttons are numbered
// A=1, B=2, X=3, Y=4, back, guide, start, left stick, right stick, left shoulder,
// right shoulder. Controllers plugged in later are opened when SDL reports them. Which pads
// are game controllers is SDL's controller database: its own mappings, the player's
// gamecontrollerdb.txt in the settings folder, then SDL_GAMECONTROLLERCONFIG, which wins.
//
// The keys come from the [keys] section of the settings (left, right, up, down, button1,
// button2, button3, pause), each a list of SDL key names; a list that names a key SDL does not
// know is not used (one line on stderr) and that control keeps its default keys.
class SdlInput final : public InputDevice {
public:
    SdlInput();
    ~SdlInput() override;

    bool keyHeld(Key key) override;
    bool skipHeld() override;
    int joystickCount() override;
    bool joystickCaps(JoystickCaps& caps) override;
    bool readJoystick(JoystickPosition& position) override;

    // Device events from the event pump (hot-plug).
    void handleEvent(const SDL_Event& event);
    // Follows the key events from now on, as SDL takes them in (the video subsystem is up),
    // with the keys the settings bind.
    void watchKeys();
    // Takes the keys the settings bind.
    void bindKeys(Settings& settings);
    // Alt+Enter toggles full screen; it is the window's, never the game's.
    static bool isWindowShortcut(const SDL_KeyboardEvent& key);
    // Return or Keypad Enter: the keys that skip the opening movie, whatever they are bound to.
    static bool isSkipKey(SDL_Scancode code);

    static constexpr uint32_t kAxisMax = 65535;
    // A quarter of the travel at each end counts as a push.
    static constexpr uint32_t kMargin = 16384;

private:
    bool ensureSubsystem();
    void loadControllerMappings();
    void openFirst();
    static int keyWatch(void* self, SDL_Event* event);

    struct KeyBinding {
        SDL_Scancode code;
        Key key;
    };
    std::vector<KeyBinding> bindings_;  // a physical key may stand for several game keys
    KeyLevels keys_;
    KeyLevels skipKeys_;  // Return and Keypad Enter, as Enter, whatever they are bound to
    bool watching_ = false;
    bool initialised_ = false;
    SDL_GameController* controller_ = nullptr;
};

SdlInput& sdlInput();

}  // namespace platform
