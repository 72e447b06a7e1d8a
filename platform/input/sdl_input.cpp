#include "platform/input/sdl_input.h"

#include <cstdio>
#include <string>

#include "platform/files/files.h"
#include "platform/settings/settings.h"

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
    if (watching_) SDL_DelEventWatch(&SdlInput::keyWatch, this);
}

bool SdlInput::ensureSubsystem() {
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        initialised_ = true;
        loadControllerMappings();
        openFirst();
    }
    return true;
}

void SdlInput::loadControllerMappings() {
    // SDL has its own database and has read SDL_GAMECONTROLLERCONFIG; the player's file comes
    // on top of SDL's own. SDL keeps the variable's mappings above any added later, so a pad
    // the variable maps keeps that mapping.
    std::string folder;
    const std::u16string wide = files::userConfigFolder("velmor");
    if (!wide.empty() && files::toUtf8(wide, folder)) {
        const std::string path = folder + "gamecontrollerdb.txt";
        std::u16string widePath;
        if (files::toUtf16(path, widePath) && files::entryKind(widePath) != files::EntryKind::Missing &&
            SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0)
            std::fprintf(stderr, "velmor: %s: %s\n", path.c_str(), SDL_GetError());
    }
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
// The physical keys behind each game key by default; a game key may have several.
struct DefaultKey {
    SDL_Scancode code;
    Key key;
};
constexpr DefaultKey kKeyTable[] = {
    {SDL_SCANCODE_LEFT, Key::Left},   {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_UP, Key::Up},       {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_Z, Key::Z},         {SDL_SCANCODE_C, Key::C},
    {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_KP_ENTER, Key::Enter},  // the same key to a player
    {SDL_SCANCODE_X, Key::X},         {SDL_SCANCODE_ESCAPE, Key::Escape},
};

// The [keys] of the settings: the keys bound to each control, as SDL names them. The default
// written in the file names the keys of kKeyTable.
const SettingsSection kKeysSection{"keys", 4};  // last in a new file
const Setting<std::string> kLeftKeys{
    kKeysSection, "left", "Left", anyText(),
    "Keys as SDL names them (Left, Z, Return, Space, Left Shift, Keypad 8), several separated "
    "by commas (the comma key itself is ','); empty: none. Button 3 counts as button 1, as a "
    "controller's does."};
const Setting<std::string> kRightKeys{kKeysSection, "right", "Right", anyText()};
const Setting<std::string> kUpKeys{kKeysSection, "up", "Up", anyText()};
const Setting<std::string> kDownKeys{kKeysSection, "down", "Down", anyText()};
const Setting<std::string> kButton1Keys{kKeysSection, "button1", "Z, C, Return, Keypad Enter",
                                        anyText()};
const Setting<std::string> kButton2Keys{kKeysSection, "button2", "X", anyText()};
const Setting<std::string> kButton3Keys{kKeysSection, "button3", "", anyText()};
const Setting<std::string> kPauseKeys{kKeysSection, "pause", "Escape", anyText()};

// The controls a player binds keys to, and the game key a bound key becomes. A key that is one
// of the control's own keys stays that key (Return stays the Enter that also skips the movie).
struct Control {
    const Setting<std::string>& keys;
    Key key;
    bool (*owns)(Key);
};
const Control kControls[] = {
    {kLeftKeys, Key::Left, [](Key k) { return k == Key::Left; }},
    {kRightKeys, Key::Right, [](Key k) { return k == Key::Right; }},
    {kUpKeys, Key::Up, [](Key k) { return k == Key::Up; }},
    {kDownKeys, Key::Down, [](Key k) { return k == Key::Down; }},
    {kButton1Keys, Key::Z, [](Key k) { return k == Key::Z || k == Key::C || k == Key::Enter; }},
    {kButton2Keys, Key::X, [](Key k) { return k == Key::X; }},
    {kButton3Keys, Key::Button3, [](Key k) { return k == Key::Button3; }},
    {kPauseKeys, Key::Escape, [](Key k) { return k == Key::Escape; }},
};

// "Z, C, Return" into its names; a comma at the start of a name is the comma key.
std::vector<std::string> keyNames(const std::string& list) {
    std::vector<std::string> names;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t')) ++i;
        if (i >= list.size()) break;
        const size_t start = i;
        if (list[i] == ',') ++i;
        while (i < list.size() && list[i] != ',') ++i;
        std::string name = list.substr(start, i - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        names.push_back(name);
        ++i;  // the comma
    }
    return names;
}

// The physical key SDL calls `name` on this keyboard's layout (the key that says "Z" is Z
// wherever it sits).
SDL_Scancode scancodeNamed(const std::string& name) {
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return SDL_SCANCODE_UNKNOWN;
    const SDL_Scancode code = SDL_GetScancodeFromKey(key);
    return code != SDL_SCANCODE_UNKNOWN ? code : SDL_GetScancodeFromName(name.c_str());
}
}  // namespace

SdlInput::SdlInput() {
    for (const DefaultKey& k : kKeyTable) bindings_.push_back({k.code, k.key});
}

void SdlInput::bindKeys(Settings& settings) {
    std::vector<KeyBinding> bindings;
    for (const Control& control : kControls) {
        // Written empty, a control has no keys.
        const auto given = control.keys.written(settings);
        std::vector<KeyBinding> bound;
        // The default as written in the file is the default table itself, whatever the layout.
        bool useDefault = !given.has_value() || *given == control.keys.fallback();
        for (const std::string& name : useDefault ? std::vector<std::string>() : keyNames(*given)) {
            const SDL_Scancode code = name.empty() ? SDL_SCANCODE_UNKNOWN : scancodeNamed(name);
            if (code == SDL_SCANCODE_UNKNOWN) {
                control.keys.reportBad(settings, "names a key SDL does not know (\"" + name +
                                                     "\"); the default keys are kept");
                useDefault = true;
                break;
            }
            Key key = control.key;
            for (const DefaultKey& k : kKeyTable)
                if (k.code == code && control.owns(k.key)) key = k.key;
            bound.push_back({code, key});
        }
        if (useDefault) {
            bound.clear();
            for (const DefaultKey& k : kKeyTable)
                if (control.owns(k.key)) bound.push_back({k.code, k.key});
        }
        bindings.insert(bindings.end(), bound.begin(), bound.end());
    }
    bindings_ = std::move(bindings);
}

bool SdlInput::isSkipKey(SDL_Scancode code) { return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER; }

bool SdlInput::isWindowShortcut(const SDL_KeyboardEvent& key) {
    return isSkipKey(key.keysym.scancode) && (key.keysym.mod & KMOD_ALT) != 0;
}

void SdlInput::watchKeys() {
    if (watching_) return;
    bindKeys(settings());
    SDL_AddEventWatch(&SdlInput::keyWatch, this);
    watching_ = true;
}

// Called as SDL takes each event in (during a pump), in order, before any is handled: the
// levels change when SDL's own keyboard state does.
int SdlInput::keyWatch(void* self, SDL_Event* event) {
    auto& input = *static_cast<SdlInput*>(self);
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) return 1;
    if (event->key.repeat) return 1;
    if (isSkipKey(event->key.keysym.scancode)) {
        if (event->type == SDL_KEYDOWN)
            input.skipKeys_.press(Key::Enter, isWindowShortcut(event->key));
        else
            input.skipKeys_.release(Key::Enter);
    }
    for (const KeyBinding& binding : input.bindings_) {
        if (binding.code != event->key.keysym.scancode) continue;
        if (event->type == SDL_KEYDOWN)
            input.keys_.press(binding.key, isWindowShortcut(event->key));
        else
            input.keys_.release(binding.key);
    }
    return 1;
}

bool SdlInput::skipHeld() {
    if (watching_) return skipKeys_.read(Key::Enter);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state && ((SDL_SCANCODE_RETURN < count && state[SDL_SCANCODE_RETURN]) ||
                     (SDL_SCANCODE_KP_ENTER < count && state[SDL_SCANCODE_KP_ENTER]));
}

bool SdlInput::keyHeld(Key key) {
    if (watching_) return keys_.read(key);
    // Before the window system is up nothing has been pumped: SDL's state, if any.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) return false;
    for (const KeyBinding& binding : bindings_)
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
