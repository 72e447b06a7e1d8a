// A message in a window of the program's own: the text drawn with the embedded font above an
// OK button. The window system turns to it when the system's message box cannot be shown
// (a desktop without the helper program it needs), so a start that fails is never silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

struct MessagePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
    Rect button;                   // the OK button
};

// The window's content: the text wrapped to the window's width (lines break at '\n', at a
// space in running text, or between any two characters where there is none). Empty when the
// embedded font cannot be read.
MessagePicture drawMessagePicture(const std::string& text);

// Shows the message and waits until the player closes it (Enter, Space, Escape, a click on
// OK or the window's close button). False, at once, when no window can be made.
bool showMessageWindow(const std::string& title, const std::string& text);

// The same, as the window system's own message window (install it with
// platform::Install<OwnMessageWindow>).
OwnMessageWindow& embeddedFontMessageWindow();

}  // namespace platform
