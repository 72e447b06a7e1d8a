// Keyboard and joystick as the game reads them: the level of a few keys, and one joystick
// with unsigned axes, a button mask and the capabilities read when it was opened.
#pragma once

#include <cstdint>

#include "platform/service.h"

namespace platform {

// The keys the game reads. Button3 has no key of its own unless the player binds one: it is
// a controller's button 3, which counts as button 1 too.
enum class Key { Left, Right, Up, Down, Z, C, Enter, X, Escape, Button3, Count };

// What a joystick reports about itself. Axes run from min to max as unsigned values; a
// direction counts only within `margin` units of either end of the travel.
struct JoystickCaps {
    uint32_t xMin = 0, xMax = 0;
    uint32_t yMin = 0, yMax = 0;
    uint32_t buttonCount = 0;
    uint32_t margin = 0;
};

struct JoystickPosition {
    uint32_t x = 0, y = 0;  // larger y is down
    uint32_t buttons = 0;   // bit i-1 is button i
};

class InputDevice {
public:
    virtual ~InputDevice() = default;

    // The game starts one read of its controls (once per turn of a screen's loop); a device
    // that plays a list of keys moves on.
    virtual void beginPoll() {}
    // Held now, or pressed since this key was last asked about: a key pressed and let go
    // between two polls counts as held for one. A window shortcut's keys (Alt+Enter) are never
    // held.
    virtual bool keyHeld(Key key) = 0;
    // The opening movie's skip, held as keyHeld says: Return or Keypad Enter, whatever
    // controls they are bound to; a device without such keys skips with Enter.
    virtual bool skipHeld() { return keyHeld(Key::Enter); }

    // Number of joysticks attached now.
    virtual int joystickCount() = 0;
    // Capabilities of joystick 1; false when there is none.
    virtual bool joystickCaps(JoystickCaps& caps) = 0;
    // Position of joystick 1; false when it cannot be read (none, unplugged).
    virtual bool readJoystick(JoystickPosition& position) = 0;
};

// SDL's keyboard and game controller, unless another input is installed (the test host's
// scripted input, a test's player).
template <>
InputDevice& Service<InputDevice>::fallback();
inline InputDevice& input() { return Service<InputDevice>::get(); }

}  // namespace platform
