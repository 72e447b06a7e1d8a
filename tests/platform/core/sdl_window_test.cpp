// The real window system on SDL (the offscreen video driver when headless): a window is made,
// shown, placed, given frames in every format, and its quit message carries its code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/sdl_input.h"
#include "platform/window/sdl_window.h"

namespace {

// Pumps until the quit message (SDL may report an empty queue once at the end of each
// pump cycle, so a few empty turns are normal). Returns false when it never came.
bool pumpUntilQuit(platform::SdlWindowSystem& window, int& code) {
    for (int i = 0; i < 1000; ++i) {
        if (window.pumpOne(code) == platform::PumpResult::Quit) return true;
    }
    return false;
}

TEST(SdlWindowTest, WindowLifeCycleAndQuitCode) {
    auto& window = platform::sdlWindowSystem();
    platform::Borders borders;
    EXPECT_FALSE(window.decorationSizes(borders)) << "no window, no frame";
    ASSERT_TRUE(window.create("D3D", 0, 0, 1, 1)) << SDL_GetError();
    window.show();
    window.place(100, 50, 640, 480, true);
    // Without a window manager the frame may be unknown or empty, never negative.
    if (window.decorationSizes(borders)) {
        EXPECT_GE(borders.top, 0);
        EXPECT_GE(borders.left, 0);
        EXPECT_GE(borders.bottom, 0);
        EXPECT_GE(borders.right, 0);
    }
    std::vector<uint32_t> frame(640 * 480, 0x204060);
    window.present({frame.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888});
    std::vector<uint16_t> frame16(640 * 480, 0xF800);
    window.present({frame16.data(), 640, 480, 640 * 2, platform::PixelFormat::Rgb565});
    std::vector<uint8_t> frame24(640 * 480 * 3, 0x80);
    window.present({frame24.data(), 640, 480, 640 * 3, platform::PixelFormat::Rgb888});
    window.toggleFullscreen();
    window.toggleFullscreen();

    int code = -1;
    window.postQuit(5);
    window.decorationSizes(borders);  // takes events in, loses none
    ASSERT_TRUE(pumpUntilQuit(window, code));
    EXPECT_EQ(code, 5);

    window.destroy();
    EXPECT_FALSE(window.exists());
    ASSERT_TRUE(pumpUntilQuit(window, code)) << "destroying the window posts the quit message";
    EXPECT_EQ(code, 0);
}

void pushKey(SDL_Keycode sym, SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Handles what is waiting (until the queue is found empty twice running); false when the
// quit message came.
bool pumpAll(platform::SdlWindowSystem& window) {
    int code = -1, empty = 0;
    for (int i = 0; i < 1000 && empty < 2; ++i) {
        const platform::PumpResult result = window.pumpOne(code);
        if (result == platform::PumpResult::Quit) return false;
        empty = result == platform::PumpResult::Empty ? empty + 1 : 0;
    }
    return true;
}

// The key events as the game reads them, and the window manager's requests: a tap whose press
// and release are taken in by one pump reads as held once; Alt+Enter switches full screen
// (covering the display when nobody else gives it) and never reads as Enter; a close request
// of the game's window ends the game even while another window of the program is open.
TEST(SdlWindowTest, KeyTapsAltEnterAndTheCloseRequest) {
    auto& window = platform::sdlWindowSystem();
    auto& input = platform::sdlInput();
    ASSERT_TRUE(window.create("D3D", 0, 0, 1, 1)) << SDL_GetError();
    window.place(100, 50, 640, 480, true);
    SDL_Window* game = window.sdlWindow();
    ASSERT_NE(game, nullptr);
    // The 3D device's window of its own.
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    ASSERT_TRUE(pumpAll(window));

    pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN, false);
    ASSERT_TRUE(pumpAll(window));
    EXPECT_TRUE(input.keyHeld(platform::Key::Down)) << "the tap";
    EXPECT_FALSE(input.keyHeld(platform::Key::Down)) << "once";

    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(game), &display), 0) << SDL_GetError();
    int width = 0, height = 0;
    for (bool full : {true, false}) {
        pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true, KMOD_LALT);
        ASSERT_TRUE(pumpAll(window));
        EXPECT_FALSE(input.keyHeld(platform::Key::Enter)) << "Alt+Enter held";
        pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_LALT);
        ASSERT_TRUE(pumpAll(window));
        EXPECT_FALSE(input.keyHeld(platform::Key::Enter)) << "Alt+Enter let go";
        SDL_GetWindowSize(game, &width, &height);
        if (full) {
            EXPECT_TRUE((width == display.w && height == display.h) ||
                        (SDL_GetWindowFlags(game) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                << width << "x" << height;
        } else {
            EXPECT_EQ(width, 640);
            EXPECT_EQ(height, 480);
        }
    }
    pushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true);
    ASSERT_TRUE(pumpAll(window));
    EXPECT_TRUE(input.keyHeld(platform::Key::Enter)) << "the keypad's Enter without Alt";
    pushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, false);
    ASSERT_TRUE(pumpAll(window));
    input.keyHeld(platform::Key::Enter);
    EXPECT_FALSE(input.keyHeld(platform::Key::Enter));

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(other);
    SDL_PushEvent(&close);
    EXPECT_TRUE(pumpAll(window)) << "another window's close request is not the game's";
    close.window.windowID = SDL_GetWindowID(game);
    SDL_PushEvent(&close);
    int code = -1;
    ASSERT_TRUE(pumpUntilQuit(window, code));
    EXPECT_EQ(code, 0);
    SDL_DestroyWindow(other);
    window.destroy();
    pumpUntilQuit(window, code);
}

// Where a message goes: the system's message box; where that cannot be shown, the program's
// own window; where neither can (or nobody could answer one: no display), stderr.
struct Shown {
    static inline int systemCalls = 0, ownCalls = 0;
    static inline bool systemShows = false, ownShows = false;
    static inline std::string ownText;
    struct System final : platform::SystemMessageBox {
        bool show(const std::string&, const std::string&) override {
            ++systemCalls;
            return systemShows;
        }
    };
    struct Own final : platform::OwnMessageWindow {
        bool show(const std::string&, const std::string& text) override {
            ++ownCalls;
            ownText = text;
            return ownShows;
        }
    };
};

TEST(SdlWindowTest, MessageFallsBackToTheOwnWindowThenToStderr) {
    struct Case {
        const char* driver;
        bool systemShows, ownShows;
        int systemCalls, ownCalls;
        bool onStderr;
    };
    const Case cases[] = {
        {"x11", true, true, 1, 0, false},
        {"x11", false, true, 1, 1, false},
        {"x11", false, false, 1, 1, true},
        {"offscreen", true, true, 0, 0, true},
        {"dummy", true, true, 0, 0, true},
    };
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    platform::SdlWindowSystem windows;
    Shown::System system;
    Shown::Own own;
    platform::Install<platform::SystemMessageBox> systemBox(system);
    platform::Install<platform::OwnMessageWindow> ownWindow(own);
    for (const Case& c : cases) {
        // Only the name is read: neither stand-in touches the video driver.
        ::setenv("SDL_VIDEODRIVER", c.driver, 1);
        Shown::systemCalls = Shown::ownCalls = 0;
        Shown::systemShows = c.systemShows;
        Shown::ownShows = c.ownShows;
        Shown::ownText.clear();
        testing::internal::CaptureStderr();
        windows.messageBox("Caption", "The text");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Shown::systemCalls, c.systemCalls) << c.driver << c.systemShows << c.ownShows;
        EXPECT_EQ(Shown::ownCalls, c.ownCalls) << c.driver << c.systemShows << c.ownShows;
        EXPECT_EQ(Shown::ownText, c.ownCalls ? "The text" : "");
        EXPECT_EQ(err, c.onStderr ? "Caption: The text\n" : "") << c.driver << c.systemShows << c.ownShows;
    }
    if (before) {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
}

}  // namespace
