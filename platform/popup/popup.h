// A small window of its own beside the main window, showing one picture: borderless, on
// top of other windows, centred on the desktop. Used for short waits before the game's
// screen exists (the first-time set-up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/service.h"

namespace platform {

class PopupWindow {
public:
    virtual ~PopupWindow() = default;
    // Shows 0x00RRGGBB pixels, row after row, scaled to the window if their size differs.
    virtual void paint(const uint32_t* pixels, int width, int height) = 0;
};

class PopupSystem {
public:
    virtual ~PopupSystem() = default;
    // None when no window can be made (no display); callers go on without it.
    virtual std::unique_ptr<PopupWindow> open(const std::string& title, int width, int height) = 0;
};

// SDL's windows, unless another system is installed (the test host's makes none; a test
// that looks at the window installs its own).
template <>
PopupSystem& Service<PopupSystem>::fallback();
inline PopupSystem& popupSystem() { return Service<PopupSystem>::get(); }

}  // namespace platform
