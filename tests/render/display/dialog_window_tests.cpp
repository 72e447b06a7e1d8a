// The settings dialog in a real window (under xvfb-run), worked with real mouse and keyboard
// events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dialog/dialog.h"
#include "platform/testhost/test_host.h"
#include "platform/window/single_instance.h"
#include "render/options_dialog.h"

namespace {

struct Recorder final : platform::DialogController {
    std::vector<int> clicks;
    bool smooth = false;
    std::vector<std::string> items(int id) override {
        return id == 1008 ? std::vector<std::string>{"主显示驱动程序"} : std::vector<std::string>{};
    }
    int selection(int) override { return 0; }
    bool checked(int id) override { return id == kSmoothCheck && smooth; }
    bool enabled(int) override { return true; }
    void select(int, int) override {}
    int click(int id) override {
        clicks.push_back(id);
        if (id == kSmoothCheck) smooth = !smooth;
        return id == kStartButton ? 1 : id == kEndButton ? 0 : -1;
    }
};

void pushKey(uint32_t window, SDL_Keycode key, SDL_Scancode code, bool down) {
    {
        uint32_t type = down ? SDL_KEYDOWN : SDL_KEYUP;
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
}

// The pointer really moves there (the back end reads its position), and the button event
// is queued.
void pushClick(uint32_t window, int x, int y, bool down) {
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(window), x, y);
    SDL_Event button{};
    button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.windowID = window;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = x;
    button.button.y = y;
    SDL_PushEvent(&button);
}

// These tests need a real window system: under X they use it even when the other tests run
// with SDL's offscreen driver.
class SettingsDialogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver) saved_ = driver;
        if (std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
    }
    std::string saved_;
};

platform::Rect rectOf(const platform::DialogSpec& spec, int id) {
    for (const auto& c : spec.controls)
        if (c.id == id) return c.rect;
    return {};
}

// The last picture a dialog drew.
struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    void watch(platform::DialogSpec& spec) {
        spec.onPicture = [this](const std::vector<uint32_t>& p, int w, int h) {
            pixels = p;
            width = w;
            height = h;
        };
    }
};

// Text pixels inside a control: the dark ones of the picture.
int darkPixels(const Shot& shot, const platform::Rect& r) {
    int dark = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if ((shot.pixels[static_cast<size_t>(y) * shot.width + x] & 0xFF) < 0x60) ++dark;
    return dark;
}

// Ends a dialog that has not seen the input it was sent by `last` frames.
void quitAfter(int frame, int last) {
    if (frame <= last) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

TEST_F(SettingsDialogWindow, MouseTicksACheckBoxAndPressesStart) {
    Recorder r;
    auto spec = OptionsDialog::layout();
    platform::Rect check = rectOf(spec, kSmoothCheck), start = rectOf(spec, kStartButton);
    // Other windows may share the test display: keep ours on top and click again until the
    // click lands (the pointer is real and shared).
    spec.onFrame = [&](int frame, uint32_t window) {
        platform::Rect target = r.clicks.empty() ? check : start;
        if (frame % 10 == 1) SDL_RaiseWindow(SDL_GetWindowFromID(window));
        if (frame % 10 == 2 || frame % 10 == 5) pushClick(window, target.x + 10, target.y + 10, frame % 10 == 2);
        if (frame > 400) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    int code = platform::runModalDialog(spec, r);
    if (code == -1) GTEST_SKIP() << "no display";
    EXPECT_EQ(code, 1);
    EXPECT_EQ(r.clicks, (std::vector<int>{kSmoothCheck, kStartButton}));
    EXPECT_TRUE(r.smooth);
}

TEST_F(SettingsDialogWindow, EscapeEndsAndEnterStarts) {
    Recorder r;
    auto spec = OptionsDialog::layout();
    spec.onFrame = [&](int frame, uint32_t window) {
        if (frame == 3 || frame == 5) pushKey(window, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, frame == 3);
        if (frame > 100) {
            SDL_Event other{};  // no Escape seen: end with a code the test rejects
            other.type = SDL_QUIT;
            SDL_PushEvent(&other);
        }
        if (frame > 300) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    spec.cancelCode = 7;  // Escape and the quit fallback are told apart by the frame count
    int frames = 0;
    auto escape = spec.onFrame;
    spec.onFrame = [&](int frame, uint32_t window) {
        frames = frame;
        escape(frame, window);
    };
    int code = platform::runModalDialog(spec, r);
    if (code == -1) GTEST_SKIP() << "no display";
    EXPECT_EQ(code, 7);
    EXPECT_LT(frames, 50);
    spec.cancelCode = 0;

    spec.onFrame = [&](int frame, uint32_t window) {
        if (frame == 3 || frame == 5) pushKey(window, SDLK_RETURN, SDL_SCANCODE_RETURN, frame == 3);
        if (frame > 300) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    EXPECT_EQ(platform::runModalDialog(spec, r), 1);
}

// The labels are drawn: the start button's face holds dark text pixels. The picture is
// written next to the tests for a look.
TEST_F(SettingsDialogWindow, DrawsItsLabels) {
    Recorder r;
    auto spec = OptionsDialog::layout();
    Shot shot;
    shot.watch(spec);
    spec.onFrame = [&](int frame, uint32_t window) {
        if (frame == 4 || frame == 6) pushKey(window, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, frame == 4);
        quitAfter(frame, 300);  // Escape never arrived: end anyway, the picture is what counts
    };
    if (platform::runModalDialog(spec, r) == -1) GTEST_SKIP() << "no display";
    ASSERT_EQ(shot.width, spec.width);
    platform::writePng("settings_dialog.png", shot.pixels.data(), shot.width, shot.height);
    EXPECT_GT(darkPixels(shot, rectOf(spec, kStartButton)), 40);
}

void pushShortcut(uint32_t window, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
}

void pushClose(uint32_t window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

// The window manager's close request ends the dialog as its end button does; Alt+Enter (the
// game window's full-screen switch) never starts the game.
TEST_F(SettingsDialogWindow, CloseRequestEndsAltEnterDoesNotStart) {
    Recorder r;
    auto spec = OptionsDialog::layout();
    spec.cancelCode = 7;
    spec.onFrame = [&](int frame, uint32_t window) {
        if (frame == 3 || frame == 5) pushShortcut(window, frame == 3);
        if (frame == 12) pushClose(window);
        if (frame > 300) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    int code = platform::runModalDialog(spec, r);
    if (code == -1) GTEST_SKIP() << "no display";
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(r.clicks.empty());
}

// Where the machine's OpenGL is too old for the dialog it is drawn with SDL's renderer: it
// opens, shows its labels and works as ever.
TEST_F(SettingsDialogWindow, WithoutOpenGlItIsDrawnInSoftware) {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    Recorder r;
    auto spec = OptionsDialog::layout();
    Shot shot;
    shot.watch(spec);
    spec.onFrame = [&](int frame, uint32_t window) {
        if (frame == 4 || frame == 6) pushKey(window, SDLK_RETURN, SDL_SCANCODE_RETURN, frame == 4);
        quitAfter(frame, 300);
    };
    platform::ImGuiDialogs dialogs;
    int code = dialogs.run(spec, r);
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    if (code == -1 && !std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ASSERT_NE(code, -1) << "a display, and no dialog";
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(dialogs.lastRenderer().empty()) << "drawn with OpenGL after all";
    ASSERT_EQ(shot.width, spec.width);
    platform::writePng("settings_dialog_software.png", shot.pixels.data(), shot.width, shot.height);
    EXPECT_GT(darkPixels(shot, rectOf(spec, kStartButton)), 40);
}

// A second start while the dialog is up raises the dialog.
TEST_F(SettingsDialogWindow, SecondStartRaisesTheDialog) {
    const std::string name = "test-dialog-raise-" + std::to_string(::getpid());
    platform::SingleInstance first;
    ASSERT_EQ(first.acquire(name), platform::SingleInstance::Result::Primary);
    platform::windowSystem().watchInstance(&first);
    Recorder r;
    auto spec = OptionsDialog::layout();
    platform::ImGuiDialogs dialogs;
    spec.onFrame = [&](int frame, uint32_t window) {
        if (frame == 2) {
            platform::SingleInstance second;
            EXPECT_EQ(second.acquire(name), platform::SingleInstance::Result::Secondary);
        }
        if (dialogs.raised() > 0 || frame > 300) pushClose(window);
    };
    int code = dialogs.run(spec, r);
    platform::windowSystem().watchInstance(nullptr);
    if (code == -1) GTEST_SKIP() << "no display";
    EXPECT_EQ(dialogs.raised(), 1);
}

TEST_F(SettingsDialogWindow, FontCoversTheDialogTexts) {
    auto spec = OptionsDialog::layout();
    std::vector<std::string> texts{spec.caption};
    for (const auto& c : spec.controls) texts.push_back(c.text);
    std::string font = platform::dialogFontDescription(texts);
    EXPECT_FALSE(font.empty());
}
