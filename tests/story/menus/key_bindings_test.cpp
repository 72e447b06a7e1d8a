// Keys bound in the player's settings file drive the title menu through SDL's keyboard input,
// as the game reads it: key events in, the game's keys out. A binding that names no key is
// said once and the control keeps its default keys.
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "platform/input/sdl_input.h"
#include "platform/settings/settings.h"
#include "story/title_menu.h"
#include "support/scoped_env.h"

namespace {

// A player at the keyboard: one list of physical keys held per read of the controls, brought in
// as SDL's key events; the game reads them through SdlInput.
class Keyboard final : public platform::InputDevice {
public:
    Keyboard(platform::SdlInput& input, std::vector<std::vector<SDL_Scancode>> steps)
        : input_(input), steps_(std::move(steps)) {}
    void beginPoll() override {
        const std::vector<SDL_Scancode> next = step_ < steps_.size() ? steps_[step_++] : std::vector<SDL_Scancode>{};
        for (SDL_Scancode code : held_)
            if (std::find(next.begin(), next.end(), code) == next.end()) send(SDL_KEYUP, code);
        for (SDL_Scancode code : next)
            if (std::find(held_.begin(), held_.end(), code) == held_.end()) send(SDL_KEYDOWN, code);
        held_ = next;
    }
    bool keyHeld(platform::Key key) override { return input_.keyHeld(key); }
    int joystickCount() override { return 0; }
    bool joystickCaps(platform::JoystickCaps&) override { return false; }
    bool readJoystick(platform::JoystickPosition&) override { return false; }

private:
    static void send(uint32_t type, SDL_Scancode code) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&event);
    }
    platform::SdlInput& input_;
    std::vector<std::vector<SDL_Scancode>> steps_;
    std::vector<SDL_Scancode> held_;
    size_t step_ = 0;
};

class KeyBindingTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        MenuTest::TearDown();
    }
    // The title menu played with `keys` (each pressed for one read and let go for one) on
    // `settings` as the player's file; the menu's code, and what was said on stderr.
    std::optional<TitleCode> playTitle(const std::string& settings, const std::vector<SDL_Scancode>& keys,
                                       std::string& said) {
        restartProgram();
        std::filesystem::create_directories(config_.path() + "velmor");
        writeFileBytes(config_.path() + "velmor/settings.ini", settings);
        testing::internal::CaptureStderr();
        platform::Settings stored = platform::Settings::forUser();
        platform::Install<platform::Settings> useStored(stored);
        platform::SdlInput input;
        input.watchKeys();
        std::vector<std::vector<SDL_Scancode>> steps;
        for (SDL_Scancode code : keys) {
            steps.push_back({code});
            steps.push_back({});
        }
        Keyboard keyboard(input, steps);
        platform::Install<platform::InputDevice> useKeyboard(keyboard);
        host_->input().release(static_cast<int>(steps.size()) + 8);
        for (int c = 0; c < 6; ++c) game.extras.chapterProgress[c] = 1;
        std::optional<TitleCode> code;
        run([&] { code = titleMenu(); });
        said = testing::internal::GetCapturedStderr();
        return code;
    }
    TempFolder config_;
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path()};
};

}  // namespace

TEST_F(KeyBindingTest, BoundKeysDriveTheMenuAndABadBindingKeepsTheDefault) {
    // Up from the first item lands on the quit page; button 1 opens it and quits.
    const struct Case {
        const char* what;
        std::string settings;
        std::vector<SDL_Scancode> keys;
        TitleCode code;
        size_t linesSaid;
    } cases[] = {
        {"the default keys", "", {SDL_SCANCODE_UP, SDL_SCANCODE_Z, SDL_SCANCODE_RETURN}, TitleCode::Quit, 0},
        {"keys of the player's own", "[keys]\nup = W\nbutton1 = Space, Left Shift\n",
         {SDL_SCANCODE_W, SDL_SCANCODE_SPACE, SDL_SCANCODE_LSHIFT}, TitleCode::Quit, 0},
        // Once rebound, the default keys no longer act: Up and Z go nowhere, W then Space quit.
        {"the default keys taken away", "[keys]\nup = W\nbutton1 = Space\n",
         {SDL_SCANCODE_UP, SDL_SCANCODE_Z, SDL_SCANCODE_W, SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE}, TitleCode::Quit, 0},
        {"button 3 counts as button 1", "[keys]\nbutton3 = B\n", {SDL_SCANCODE_UP, SDL_SCANCODE_B, SDL_SCANCODE_B},
         TitleCode::Quit, 0},
        {"a key SDL does not know", "[keys]\nup = Upp\nbutton1 = Space\n",
         {SDL_SCANCODE_UP, SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE}, TitleCode::Quit, 1},
        {"one bad name spoils the list", "[keys]\nbutton1 = Space, Hyperdrive\n",
         {SDL_SCANCODE_UP, SDL_SCANCODE_Z, SDL_SCANCODE_C}, TitleCode::Quit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        EXPECT_EQ(playTitle(c.settings, c.keys, said), c.code);
        EXPECT_EQ(static_cast<size_t>(std::count(said.begin(), said.end(), '\n')), c.linesSaid) << said;
        if (c.linesSaid) {
            EXPECT_NE(said.find("[keys] "), std::string::npos) << said;
        }
    }
}

// The opening movie is skipped with Return or Keypad Enter whatever button 1 (or any other
// control) is bound to; other keys of button 1 do not skip it, nor does Alt+Enter.
TEST_F(KeyBindingTest, TheMovieSkipKeepsReturnAndKeypadEnterWhateverTheBindings) {
    const struct Case {
        const char* what;
        const char* settings;
        bool returnIsButton1;
    } cases[] = {
        {"the default keys", "", true},
        {"button 1 on Space alone", "[keys]\nbutton1 = Space\n", false},
        {"Return bound to pause", "[keys]\nbutton1 = Space\npause = Return, Keypad Enter\n", false},
    };
    auto tap = [](SDL_Scancode code, uint16_t modifiers = KMOD_NONE) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = code;
            event.key.keysym.mod = modifiers;
            SDL_PushEvent(&event);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(config_.file("settings.ini"), c.settings));
        platform::Settings stored = platform::Settings::load(config_.file("settings.ini"));
        platform::Install<platform::Settings> useStored(stored);
        platform::SdlInput input;
        input.watchKeys();
        for (SDL_Scancode skip : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
            tap(skip);
            EXPECT_TRUE(input.skipHeld()) << SDL_GetScancodeName(skip);
            EXPECT_FALSE(input.skipHeld()) << "one press, one skip";
            EXPECT_EQ(input.keyHeld(platform::Key::Enter), c.returnIsButton1) << SDL_GetScancodeName(skip);
        }
        tap(SDL_SCANCODE_SPACE);
        tap(SDL_SCANCODE_Z);
        EXPECT_FALSE(input.skipHeld()) << "button 1's other keys do not skip the movie";
        tap(SDL_SCANCODE_RETURN, KMOD_LALT);
        EXPECT_FALSE(input.skipHeld()) << "Alt+Enter is the window's";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}
