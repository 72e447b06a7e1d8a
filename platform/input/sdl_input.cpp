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

namespace {
// The physical keys behind each game key; a key may appear more than once.
struct KeyBinding {
    SDL_Scancode code;
    Key key;
};
constexpr KeyBinding kKeyTable[] = {
    {SDL_SCANCODE_LEFT, Key::Left},   {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_UP, Key::Up},       {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_Z, Key::Z},         {SDL_SCANCODE_C, Key::C},
    {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_KP_ENTER, Key::Enter},  // the same key to a player
    {SDL_SCANCODE_X, Key::X},         {SDL_SCANCODE_ESCAPE, Key::Escape},
};
}  // namespace

bool SdlInput::gameKey(SDL_Scancode code, Key& key) {
    for (const KeyBinding& binding : kKeyTable) {
        if (binding.code == code) {
            key = binding.key;
            return true;
        }
    }
    return false;
}

bool SdlInput::isWindowShortcut(const SDL_KeyboardEvent& key) {
    return (key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

void SdlInput::watchKeys() {
    if (watching_) return;
    SDL_AddEventWatch(&SdlInput::keyWatch, this);
    watching_ = true;
}

// Called as SDL takes each event in (during a pump), in order, before any is handled: the
// levels change when SDL's own keyboard state does.
int SdlInput::keyWatch(void* self, SDL_Event* event) {
    auto& input = *static_cast<SdlInput*>(self);
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) return 1;
    if (event->key.repeat) return 1;
    Key key;
    if (!gameKey(event->key.keysym.scancode, key)) return 1;
    if (event->type == SDL_KEYDOWN)
        input.keys_.press(key, isWindowShortcut(event->key));
    else
        input.keys_.release(key);
    return 1;
}

bool SdlInput::keyHeld(Key key) {
    if (watching_) return keys_.read(key);
    // Before the window system is up nothing has been pumped: SDL's state, if any.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) return false;
    for (const KeyBinding& binding : kKeyTable)
        if (binding.key == key && binding.code < count && state[binding.code]) return true;
    return false;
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
