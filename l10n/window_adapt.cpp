#include "l10n/window_adapt.h"

#include <algorithm>

#include "platform/window/window.h"

void disableInputMethod() { platform::windowSystem().disableTextInput(); }

void placeMainWindow(int x, int y, int width, int height) {
    auto& window = platform::windowSystem();
    // The window is captioned first: only then does the desktop tell the frame it adds.
    window.place(x, y, width, height, true);
    platform::Borders frame;
    if (!window.decorationSizes(frame)) frame = {};
    // The outer window, frame included, is what is centred; (x, y) is where it starts when
    // the work area is unknown.
    const int outerWidth = width + frame.left + frame.right;
    const int outerHeight = height + frame.top + frame.bottom;
    platform::Rect work;
    if (window.workArea(work)) {
        x = work.x + std::max(0, work.width - outerWidth) / 2;
        y = work.y + std::max(0, work.height - outerHeight) / 2;
    }
    window.place(x + frame.left, y + frame.top, width, height, true);
    window.setTitle(kMainWindowTitle);
    window.setCursorVisible(true);
}

int showGameCursor(int) { return 0; }
