#include "l10n/window_adapt.h"

#include <algorithm>

#include "platform/window/window.h"

void disableInputMethod() { platform::windowSystem().disableTextInput(); }

void placeMainWindow(int x, int y, int width, int height) {
    auto& window = platform::windowSystem();
    platform::Rect work;
    if (window.workArea(work)) {
        x = work.x + std::max(0, work.width - width) / 2;
        y = work.y + std::max(0, work.height - height) / 2;
    }
    window.place(x, y, width, height, true);
    window.setTitle(kMainWindowTitle);
    window.setCursorVisible(true);
}

int showGameCursor(int) { return 0; }
