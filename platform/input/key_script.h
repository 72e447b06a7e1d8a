// Keys played from a list instead of the keyboard, for runs nobody sits at (an installed
// game checked end to end, a demonstration). Each step holds some keys for a number of
// reads of the controls; the game reads them once per turn of every screen's loop, so a
// list plays the same way however fast the machine is. No joystick is read: a controller
// plugged in cannot disturb the list. When the list has been played, `onEnd` runs once
// (the program closes its window).
//
// The text of a list, one step a line:
//   Enter         Enter held for one read
//   Down 400      Down held for 400 reads
//   Down+Z 2      both held
//   - 3           nothing held for three reads
//   # ...         a comment, to the end of the line
// Key names (any case): Left Right Up Down Z C Enter X Escape Button3.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace platform {

class KeyScript final : public InputDevice {
public:
    struct Step {
        bool keys[static_cast<int>(Key::Count)] = {};
        long reads = 1;
    };

    // The steps of a list's text; false with `error` saying which line is wrong and why.
    static bool parse(std::string_view text, std::vector<Step>& steps, std::string& error);

    KeyScript(std::vector<Step> steps, std::function<void()> onEnd);

    void beginPoll() override;
    bool keyHeld(Key key) override;
    int joystickCount() override { return 0; }
    bool joystickCaps(JoystickCaps&) override { return false; }
    bool readJoystick(JoystickPosition&) override { return false; }

    bool ended() const { return ended_; }

private:
    std::vector<Step> steps_;
    std::function<void()> onEnd_;
    size_t step_ = 0;
    long readsLeft_ = 0;  // of the step being held
    const bool* held_ = nullptr;
    bool ended_ = false;
};

}  // namespace platform
