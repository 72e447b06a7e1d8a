#include "l10n/window_adapt.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/settings/settings.h"
#include "platform/window/window.h"
#include "platform/window/window_settings.h"

void disableInputMethod() { platform::windowSystem().disableTextInput(); }

namespace {

namespace stored_window = platform::window_settings;

// Where the player left the window, when that is still on one of the displays (enough of it to
// take hold of); none otherwise.
std::optional<platform::Rect> storedPlace(platform::Settings& stored, int width, int height,
                                          const std::vector<platform::Rect>& displays) {
    const std::optional<int> storedX = stored_window::kX.read(stored);
    const std::optional<int> storedY = stored_window::kY.read(stored);
    if (!storedX || !storedY) return std::nullopt;
    const int x = *storedX, y = *storedY;
    const int needX = std::min(width, 64), needY = std::min(height, 64);
    for (const platform::Rect& d : displays) {
        const int across = std::min(x + width, d.x + d.width) - std::max(x, d.x);
        const int down = std::min(y + height, d.y + d.height) - std::max(y, d.y);
        if (across >= needX && down >= needY) return platform::Rect{x, y, width, height};
    }
    return std::nullopt;
}

}  // namespace

void placeMainWindow(int x, int y, int width, int height) {
    auto& window = platform::windowSystem();
    // The size the player gave the window last time.
    platform::Settings& stored = platform::settings();
    width = stored_window::kWidth.stored(stored).value_or(width);
    height = stored_window::kHeight.stored(stored).value_or(height);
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
    if (auto place = storedPlace(stored, width, height, window.displayAreas())) {
        window.place(place->x, place->y, width, height, true);
    } else {
        window.place(x + frame.left, y + frame.top, width, height, true);
    }
    window.setTitle(kMainWindowTitle);
    window.setCursorVisible(true);
    if (stored_window::kFullscreen.read(stored)) window.setFullscreen(true);
}

int showGameCursor(int) { return 0; }
