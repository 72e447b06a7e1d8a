// The one main window: creation and placement, the event pump the game services one event
// per input poll, presenting a finished 640 x 480 frame, message and question boxes, and the
// machine's displays. The real system runs on SDL2; the test host installs a headless one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/service.h"

namespace platform {

class SingleInstance;

enum class PixelFormat { Rgb565, Rgb888, Xrgb8888 };

int bytesPerPixel(PixelFormat format);

// A finished frame in one of the screen formats (Rgb888 is 3 bytes B, G, R in memory order,
// Xrgb8888 is a little-endian 0x00RRGGBB word, Rgb565 a little-endian 16-bit word).
struct FrameView {
    const void* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next
    PixelFormat format = PixelFormat::Xrgb8888;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// What a window's title bar and borders add around its client area, in pixels.
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// What became of a picture drawn with OpenGL straight into the window (showGlPicture).
enum class GlShowResult {
    Shown,
    NoWindow,  // no window that takes OpenGL pictures: shown some other way
    Refused,   // the window's pixel format does not suit the context: it never will
};
// Draws the picture with the context current on the window: `area` is where it goes (y from
// the top), in a drawable of drawableWidth x drawableHeight.
using GlPainter = std::function<void(const Rect& area, int drawableWidth, int drawableHeight)>;

enum class PumpResult {
    Empty,       // nothing was waiting
    Dispatched,  // one event was handled
    Quit,        // the quit message; exitCode says with which code
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Creates the main window, hidden. Returns false when it cannot be made.
    virtual bool create(const std::string& title, int x, int y, int width, int height) = 0;
    virtual bool exists() = 0;
    virtual void show() = 0;
    // Moves and sizes the window: the client area is width x height with its top-left corner
    // at (x, y). `captioned` gives it a title bar and borders.
    virtual void place(int x, int y, int width, int height, bool captioned) = 0;
    // The title bar and borders the window has now; false when they are not known (no
    // window yet, or a desktop that does not say).
    virtual bool decorationSizes(Borders& borders) {
        borders = {};
        return false;
    }
    // Usable area of the desktop the window is on (without panels); false when unknown.
    virtual bool workArea(Rect& area) = 0;
    // The desktop's size in pixels and refresh rate (0 when not told) on the display the
    // window is on (what full screen shows); false when unknown.
    virtual bool desktopMode(int& width, int& height, int& refreshRate) {
        width = height = refreshRate = 0;
        return false;
    }
    // The size in pixels of what the window shows its frames on now (its client area, or the
    // display in full screen); false when unknown.
    virtual bool drawableSize(int& width, int& height) {
        width = height = 0;
        return false;
    }
    virtual void raise() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual void disableTextInput() = 0;
    // Destroys the window and posts the quit message with code 0.
    virtual void destroy() = 0;

    // Removes and handles at most one waiting event: a close request of the window ends the
    // game like the quit message (Quit with 0). Waits as PollPacing says.
    virtual PumpResult pumpOne(int& exitCode) = 0;
    // Blocks until an event is waiting (the message loop's idle wait).
    virtual void waitEvent() = 0;
    virtual void postQuit(int exitCode) = 0;

    // Shows a finished frame, scaled to the window with its aspect kept.
    virtual void present(const FrameView& frame) = 0;
    // How frames are enlarged (or reduced) to the window: filtered, or the nearest pixel.
    virtual void setSmoothScaling(bool linear) { (void)linear; }
    // Called when the window needs painting again (exposed, resized) and a handler is set.
    virtual void setPaintHandler(std::function<void()> handler) = 0;
    // Shows a width x height picture drawn with OpenGL straight into the window (the 3D
    // device's, from the graphics card): the OpenGL context `glContext` (an SDL_GLContext) is
    // made current on the window, `paint` draws where present would place a frame of that
    // size, and the window's buffers swap, waiting for the vertical blank when `vsync`. The
    // caller makes its own window current again afterwards. Until the next present, an
    // exposed window is painted again by the paint handler alone.
    virtual GlShowResult showGlPicture(void* glContext, int width, int height, bool vsync, const GlPainter& paint) {
        (void)glContext;
        (void)width;
        (void)height;
        (void)vsync;
        (void)paint;
        return GlShowResult::NoWindow;
    }

    // A modal message box (UTF-8 texts). On a machine without a display it goes to stderr.
    virtual void messageBox(const std::string& title, const std::string& text) = 0;
    // A Yes/No question; No is the default. True for Yes; false without a display.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;

    // The names of the machine's displays, the primary first; empty when none can be read.
    virtual std::vector<std::string> displayNames() = 0;
    // Where the machine's displays are on the desktop; empty when unknown.
    virtual std::vector<Rect> displayAreas() { return {}; }
    // Desktop full screen on or off (Alt+Enter switches it too).
    virtual void setFullscreen(bool on) { (void)on; }

    // While `instance` is watched, a second start's request raises the window from the event
    // pump. nullptr stops watching.
    virtual void watchInstance(SingleInstance* instance) = 0;
    // Takes a second start's request to be raised, for a window with a pump of its own (the
    // settings dialog), which then raises itself.
    virtual bool takeRaiseRequest() = 0;
    // What a raised window says for a while (the watched instance's note); empty for nothing.
    virtual std::string raiseNote() { return {}; }
};

// How a poll waits when it has nothing to do. A screen that waits on the player polls in a
// loop; once polls follow each other that closely, a poll with no event waits for the next
// one for up to kIdleWaitMs instead of returning at once, so an idle screen leaves the
// processor alone and still sees a press the moment it comes. A screen that polls once a
// frame (the race, the movie) never waits there.
struct PollPacing {
    static constexpr uint32_t kQuickPollMs = 2;  // a poll this soon after the last is "in a loop"
    static constexpr int kQuickPollsToWait = 2;  // this many in a row before polls wait
    static constexpr uint32_t kIdleWaitMs = 10;

    // Called at the start of every poll with the time; true when this poll may wait.
    bool mayWait(uint64_t now) {
        quick_ = started_ && now - last_ < kQuickPollMs ? quick_ + 1 : 0;
        return quick_ >= kQuickPollsToWait;
    }
    // Called when the poll is done.
    void done(uint64_t now) {
        last_ = now;
        started_ = true;
    }

private:
    uint64_t last_ = 0;
    int quick_ = 0;
    bool started_ = false;
};

// A message shown in a window of its own that waits until it is answered: the system's message
// box (SDL's), and the program's own window, which the real window system turns to where the
// system's box cannot be shown (a desktop without the helper program it needs).
class MessageShower {
public:
    virtual ~MessageShower() = default;
    // UTF-8 texts. False when it cannot be shown.
    virtual bool show(const std::string& title, const std::string& text) = 0;
};
struct SystemMessageBox : MessageShower {};
// The program installs its own window at start (it draws with the embedded font, which this
// library does not link); the fallback shows nothing.
struct OwnMessageWindow : MessageShower {};
template <>
SystemMessageBox& Service<SystemMessageBox>::fallback();
template <>
OwnMessageWindow& Service<OwnMessageWindow>::fallback();

// SDL's window system, unless another is installed (the test host's headless one).
template <>
WindowSystem& Service<WindowSystem>::fallback();
inline WindowSystem& windowSystem() { return Service<WindowSystem>::get(); }

}  // namespace platform
