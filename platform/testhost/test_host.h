// The test host: the whole game runs against it with no window, no real time and no real
// devices. For as long as it lives it installs a virtual clock, scripted input, a headless
// window system that captures every presented frame, message box and question, a process
// end that unwinds back to the test instead of ending it, no pop-up windows, no dialog
// windows, no OpenGL, and settings kept in memory only. A library of its own, linked by tests
// and tools only.
//
//   platform::TestHost host;
//   host.input().hold({platform::Key::Down}, 3).release(2).hold({platform::Key::Enter}, 1);
//   auto code = host.run([] { mainFlow(); });   // exit code if the game ended the process
//
// The interfaces it installs into are header-only, so a test links only the pieces of the
// platform it uses.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/dialog/dialog.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/input/input.h"
#include "platform/input/key_levels.h"
#include "platform/popup/popup.h"
#include "platform/service.h"
#include "platform/settings/settings.h"
#include "platform/window/process.h"
#include "platform/window/window.h"

namespace platform {

// What the player holds during one stretch of polls.
struct Controls {
    bool keys[static_cast<int>(Key::Count)] = {};
    std::optional<JoystickPosition> joystick;  // absent: no joystick can be read

    static Controls of(std::initializer_list<Key> held);
};

// What the player does, in two forms that may be mixed:
// - steps, each holding some controls for a number of polls or until a time. One poll is one
//   pumped event (the game's input poll pumps one event each time);
// - events at moments of virtual time, as a player's machine delivers them: keys going down
//   and up, Alt+Enter, the window manager's close request. The window system takes in every
//   event that is due when it is pumped, all together, as SDL does, and an idle screen's poll
//   waits for the next one (PollPacing), so time moves while the game waits on the player.
// When both run out the player closes the window, so a test never hangs.
class ScriptedInput final : public InputDevice {
public:
    ScriptedInput& hold(const Controls& controls, int polls);
    ScriptedInput& hold(std::initializer_list<Key> keys, int polls);
    ScriptedInput& release(int polls);
    ScriptedInput& holdUntil(const Controls& controls, uint32_t tick);  // virtual time
    ScriptedInput& quit(int exitCode = 0);
    // Polls with nothing held before the script counts as ended. 0: end at once.
    void setIdleTail(int polls) { idleTail_ = polls; }

    // A key pressed at `tick` and let go `heldMs` later. With `alt`, Alt is held too: Enter
    // is then the window's full-screen shortcut.
    ScriptedInput& press(Key key, uint32_t tick, uint32_t heldMs, bool alt = false);
    ScriptedInput& keyDown(Key key, uint32_t tick, bool alt = false);
    ScriptedInput& keyUp(Key key, uint32_t tick);
    // The window manager asks the window to close (title bar, Alt+F4).
    ScriptedInput& closeWindow(uint32_t tick);

    void setJoystickCaps(std::optional<JoystickCaps> caps) { caps_ = caps; }

    bool keyHeld(Key key) override;
    int joystickCount() override { return caps_ ? 1 : 0; }
    bool joystickCaps(JoystickCaps& caps) override;
    bool readJoystick(JoystickPosition& position) override;

    // Called by the headless pump when no event is waiting: one poll of the steps. Returns
    // true when the script asks to quit; `idle` when no step is running (the pump may wait).
    bool onPoll(uint32_t now, int& exitCode, bool& idle);
    uint64_t polls() const { return polls_; }
    bool finished() const { return steps_.empty() && events_.empty() && tailLeft_ <= 0; }

    struct Event {
        enum Kind { KeyDown, KeyUp, Close } kind = KeyDown;
        uint32_t tick = 0;
        Key key = Key::Enter;
        bool alt = false;
    };
    // Takes out the first event due at `now`, if any, changing the keys as SDL does when it
    // takes an event in.
    std::optional<Event> takeDue(uint32_t now);
    // When the next event falls due; none when there is none.
    std::optional<uint32_t> nextEventTick() const;

private:
    struct Step {
        Controls controls;
        int polls = 0;              // polls left, when counting polls
        std::optional<uint32_t> until;
        bool quit = false;
        int exitCode = 0;
    };
    void holdStep(const Controls& controls);
    ScriptedInput& add(const Event& event);

    std::deque<Step> steps_;
    std::deque<Event> events_;  // in time order
    Controls current_;
    KeyLevels keys_;
    std::optional<JoystickCaps> caps_;
    uint64_t polls_ = 0;
    int idleTail_ = 16;
    int tailLeft_ = -1;
};

struct CapturedFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
    uint32_t tick = 0;             // virtual time when it was presented
    uint64_t index = 0;            // how many frames were presented before it

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class HeadlessWindowSystem final : public WindowSystem {
public:
    HeadlessWindowSystem(VirtualClock& clock, ScriptedInput& input) : clock_(clock), input_(input) {}

    bool create(const std::string& title, int x, int y, int width, int height) override;
    bool exists() override { return exists_; }
    void show() override { shown_ = true; }
    void place(int x, int y, int width, int height, bool captioned) override;
    bool workArea(Rect& area) override;
    bool decorationSizes(Borders& borders) override;
    bool drawableSize(int& width, int& height) override {
        width = fakeDrawable ? fakeDrawable->width : 0;
        height = fakeDrawable ? fakeDrawable->height : 0;
        return fakeDrawable.has_value();
    }
    void raise() override { ++raised_; }
    void setTitle(const std::string& title) override { title_ = title; }
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void disableTextInput() override { textInputDisabled_ = true; }
    void destroy() override;

    PumpResult pumpOne(int& exitCode) override;
    void waitEvent() override {}
    void postQuit(int exitCode) override { pendingQuit_ = exitCode; }

    void present(const FrameView& frame) override;
    void setPaintHandler(std::function<void()> handler) override { paint_ = std::move(handler); }
    void messageBox(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    std::vector<std::string> displayNames() override { return fakeDisplayNames; }
    std::vector<Rect> displayAreas() override { return fakeDisplayAreas; }
    void setFullscreen(bool on) override {
        if (fullscreen_ != on) ++fullscreenSwitches_;
        fullscreen_ = on;
    }
    void watchInstance(SingleInstance* instance) override { instance_ = instance; }
    bool takeRaiseRequest() override;
    std::string raiseNote() override;

    // Captured state for assertions.
    bool failCreate = false;
    std::optional<Rect> fakeWorkArea = Rect{0, 0, 1920, 1080};
    std::vector<std::string> fakeDisplayNames;  // none: the game names its one display itself
    std::vector<Rect> fakeDisplayAreas{Rect{0, 0, 1920, 1080}};
    // What the window shows its frames on; unknown when unset.
    std::optional<Rect> fakeDrawable;
    bool yesNoAnswer = false;                   // what every question is answered
    // The title bar and borders a captioned window has; none when unset.
    std::optional<Borders> fakeBorders;
    size_t keepFrames = 4;  // the most recent frames kept in memory
    std::function<void(const CapturedFrame&)> onFrame;

    const std::deque<CapturedFrame>& frames() const { return frames_; }
    uint64_t presentedCount() const { return presented_; }
    const std::vector<std::pair<std::string, std::string>>& messages() const { return messages_; }
    const std::vector<std::pair<std::string, std::string>>& questions() const { return questions_; }
    Rect placement() const { return placement_; }
    bool captioned() const { return captioned_; }
    bool shown() const { return shown_; }
    bool destroyed() const { return destroyed_; }
    int raised() const { return raised_; }
    // The notes the window showed when it was raised, in order.
    const std::vector<std::string>& raiseNotes() const { return raiseNotes_; }
    const std::string& title() const { return title_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool textInputDisabled() const { return textInputDisabled_; }
    void repaint() { if (paint_) paint_(); }
    // Alt+Enter switches between a window and full screen.
    bool fullscreen() const { return fullscreen_; }
    int fullscreenSwitches() const { return fullscreenSwitches_; }
    // Events handled by the pump (keys, close requests).
    uint64_t eventsHandled() const { return eventsHandled_; }

private:
    VirtualClock& clock_;
    ScriptedInput& input_;
    bool exists_ = false, shown_ = false, destroyed_ = false, captioned_ = false;
    bool cursorVisible_ = true, textInputDisabled_ = false;
    int raised_ = 0;
    std::vector<std::string> raiseNotes_;
    bool fullscreen_ = false;
    int fullscreenSwitches_ = 0;
    uint64_t eventsHandled_ = 0;
    std::deque<ScriptedInput::Event> queue_;  // taken in, not yet handled
    PollPacing pacing_;
    void takeIn();
    bool handleNext(int& exitCode);
    std::string title_;
    Rect placement_;
    std::optional<int> pendingQuit_;
    std::deque<CapturedFrame> frames_;
    uint64_t presented_ = 0;
    std::vector<std::pair<std::string, std::string>> messages_;
    std::vector<std::pair<std::string, std::string>> questions_;
    std::function<void()> paint_;
    SingleInstance* instance_ = nullptr;
};

// Thrown by the test host's process end; only the test host catches it.
struct ProcessEnded {
    int exitCode;
};

class UnwindToTest final : public ProcessEnd {
public:
    [[noreturn]] void end(int exitCode) override { throw ProcessEnded{exitCode}; }
};

// Nothing reaches a screen: a test that looks at a pop-up installs a system of its own.
class NoPopups final : public PopupSystem {
public:
    std::unique_ptr<PopupWindow> open(const std::string&, int, int) override { return nullptr; }
};

// No dialog window can be shown; the game works its dialogs with its own controls.
class NoDialogWindows final : public ModalDialogs {
public:
    int run(const DialogSpec&, DialogController&) override { return -1; }
};

// The 3D device is the software rasterizer, whose pictures are the same on every machine.
class NoOpenGl final : public OpenGlSupport {
public:
    bool available() override { return false; }
    std::string rendererName() override { return {}; }
};

class TestHost {
public:
    explicit TestHost(uint32_t startTick = 100000);
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    VirtualClock& clock() { return clock_; }
    ScriptedInput& input() { return input_; }
    HeadlessWindowSystem& window() { return window_; }

    // Runs game code. Returns the exit code when the game ended the process (the quit
    // message, or the script running out), nothing when the code returned normally.
    std::optional<int> run(const std::function<void()>& body);

private:
    VirtualClock clock_;
    ScriptedInput input_;
    HeadlessWindowSystem window_;
    UnwindToTest end_;
    NoPopups popups_;
    NoDialogWindows dialogs_;
    NoOpenGl openGl_;
    Settings settings_;  // in memory: no test reads or writes a player's settings file
    // Installed after the parts above are made, taken out before they go.
    Install<Clock> installClock_{clock_};
    Install<InputDevice> installInput_{input_};
    Install<WindowSystem> installWindow_{window_};
    Install<ProcessEnd> installEnd_{end_};
    Install<PopupSystem> installPopups_{popups_};
    Install<ModalDialogs> installDialogs_{dialogs_};
    Install<OpenGlSupport> installOpenGl_{openGl_};
    Install<Settings> installSettings_{settings_};
};

// Converts a frame in any screen format to 0x00RRGGBB words.
CapturedFrame captureFrame(const FrameView& frame);

// Writes 0x00RRGGBB pixels as an RGB PNG, or with PngAlpha::Kept 0xAARRGGBB pixels as an RGBA
// one. Returns false on any failure.
enum class PngAlpha { Dropped, Kept };
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              PngAlpha alpha = PngAlpha::Dropped);
inline bool writePng(const std::string& path, const CapturedFrame& frame) {
    return writePng(path, frame.pixels.data(), frame.width, frame.height);
}

}  // namespace platform
