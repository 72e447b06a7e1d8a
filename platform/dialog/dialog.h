// Modal dialogs of the platform: a form of labelled controls drawn with Dear ImGui in a
// window of its own (mouse and keyboard: Tab and arrows move, Space or a click acts, Enter
// presses the default button, Escape cancels).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/window/window.h"

namespace platform {

enum class ControlKind { Label, Group, ListBox, Radio, CheckBox, Button, StatusList };

struct DialogControl {
    int id = 0;  // 0 for labels without an identifier
    ControlKind kind = ControlKind::Label;
    std::string text;  // UTF-8
    Rect rect;         // pixels inside the dialog
};

// What the form asks of the game's dialog procedure.
class DialogController {
public:
    virtual ~DialogController() = default;
    virtual std::vector<std::string> items(int id) = 0;  // list lines
    virtual int selection(int id) = 0;                    // -1 for none
    virtual bool checked(int id) = 0;
    virtual bool enabled(int id) = 0;
    virtual void select(int id, int index) = 0;
    // A button, radio or check box was used: the code that closes the dialog, or -1.
    virtual int click(int id) = 0;
};

// A picture shown in the dialog (0x00RRGGBB pixels, top row first) at `rect`.
struct DialogPicture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    Rect rect;
};

struct DialogSpec {
    std::string caption;
    int width = 0, height = 0;
    std::vector<DialogControl> controls;
    int defaultButton = 1;  // pressed by Enter
    int cancelCode = 0;     // returned for Escape and for closing the window
    DialogPicture picture;  // none when it has no pixels
    // Called once per drawn frame with the frame's number and the window's SDL identifier;
    // lets tests feed real input events.
    std::function<void(int frame, uint32_t windowId)> onFrame;
    // When set, receives every drawn picture (0x00RRGGBB, top row first) before it is shown.
    std::function<void(const std::vector<uint32_t>& pixels, int width, int height)> onPicture;
};

class ModalDialogs {
public:
    virtual ~ModalDialogs() = default;
    // Shows the dialog until a control closes it. Returns the close code, or -1 when no
    // window can be shown (no display); the caller then works the form some other way.
    virtual int run(const DialogSpec& spec, DialogController& controller) = 0;
};

// The dialogs in windows of their own, drawn with Dear ImGui: with OpenGL 3.3 where there is
// one, else with SDL's renderer in software (a note on stderr says so). An idle dialog
// redraws only after input and every 250 ms. A second start's request to raise the program
// raises the dialog while it is up.
class ImGuiDialogs final : public ModalDialogs {
public:
    int run(const DialogSpec& spec, DialogController& controller) override;

    // What the last run drew with: empty for OpenGL, else the SDL renderer's name.
    const std::string& lastRenderer() const { return lastRenderer_; }
    // Pictures drawn and raises made, over all runs.
    long framesDrawn() const { return framesDrawn_; }
    int raised() const { return raised_; }

private:
    std::string lastRenderer_;
    long framesDrawn_ = 0;
    int raised_ = 0;
};

// ImGui's, unless other dialogs are installed (the test host's show no window).
template <>
ModalDialogs& Service<ModalDialogs>::fallback();
inline int runModalDialog(const DialogSpec& spec, DialogController& controller) {
    return Service<ModalDialogs>::get().run(spec, controller);
}

// Every character the dialog's texts use must be in its font: the embedded face when it
// has them all, else the system's CJK face. Exposed for tests.
std::string dialogFontDescription(const std::vector<std::string>& texts);

}  // namespace platform
