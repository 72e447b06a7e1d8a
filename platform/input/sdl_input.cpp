#include "platform/input/sdl_input.h"

namespace platform {

SdlInput& sdlInput() {
    static SdlInput instance;
    return instance;
}

template <>
InputDevice& Service<InputDevice>::fallback() {
    return sdlInput();
}

SdlInput::~SdlInput() {
    // SDL is shut down by then in a normal exit; closing after SDL_Quit is not allowed.
    controller_ = nullptr;
}

bool SdlInput::ensureSubsystem() {
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        initialised_ = true;
        openFirst();
    }
    return true;
}

void SdlInput::openFirst() {
    if (controller_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            if (controller_) return;
        }
    }
}

void SdlInput::handleEvent(const SDL_Event& event) {
    if (!initialised_) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        openFirst();
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller_) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller_);
        if (SDL_JoystickInstanceID(joystick) == event.cdevice.which) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
            openFirst();
        }
    }
}

bool SdlInput::keyHeld(Key key) {
    static constexpr SDL_Scancode kScancodes[] = {
        SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN,
        SDL_SCANCODE_Z,    SDL_SCANCODE_C,     SDL_SCANCODE_RETURN, SDL_SCANCODE_X,
        SDL_SCANCODE_ESCAPE,
    };
    static_assert(sizeof(kScancodes) / sizeof(kScancodes[0]) == static_cast<size_t>(Key::Count));
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    auto code = kScancodes[static_cast<int>(key)];
    if (!state || code >= count) return false;
    if (state[code]) return true;
    // The keypad's Enter is the same key to a player.
    return key == Key::Enter && SDL_SCANCODE_KP_ENTER < count && state[SDL_SCANCODE_KP_ENTER];
}

int SdlInput::joystickCount() {
    if (!ensureSubsystem()) return 0;
    return controller_ ? 1 : 0;
}

bool SdlInput::joystickCaps(JoystickCaps& caps) {
    if (!ensureSubsystem() || !controller_) return false;
    caps.xMin = 0;
    caps.xMax = kAxisMax;
    caps.yMin = 0;
    caps.yMax = kAxisMax;
    caps.buttonCount = 11;
    caps.margin = kMargin;
    return true;
}

bool SdlInput::readJoystick(JoystickPosition& position) {
    if (!ensureSubsystem() || !controller_ || !SDL_GameControllerGetAttached(controller_)) {
        return false;
    }
    auto axis = [this](SDL_GameControllerAxis a) {
        return static_cast<uint32_t>(SDL_GameControllerGetAxis(controller_, a) + 32768);
    };
    position.x = axis(SDL_CONTROLLER_AXIS_LEFTX);
    position.y = axis(SDL_CONTROLLER_AXIS_LEFTY);
    auto held = [this](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(controller_, b) != 0;
    };
    if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) position.x = 0;
    if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) position.x = kAxisMax;
    if (held(SDL_CONTROLLER_BUTTON_DPAD_UP)) position.y = 0;
    if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) position.y = kAxisMax;

    static constexpr SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_GUIDE,
        SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    };
    position.buttons = 0;
    for (unsigned i = 0; i < sizeof(kButtons) / sizeof(kButtons[0]); ++i) {
        if (held(kButtons[i])) position.buttons |= 1u << i;
    }
    return true;
}

}  // namespace platform
