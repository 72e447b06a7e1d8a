#include "l10n/window_adapt.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/settings/settings.h"
#include "platform/window/window.h"

void disableInputMethod() { platform::windowSystem().disableTextInput(); }

namespace {

constexpr int kUnset = INT32_MIN;

// Where the player left the window, when that is still on one of the displays (enough of it to
// take hold of); none otherwise.
std::optional<platform::Rect> storedPlace(platform::Settings& stored, int width, int height,
                                          const std::vector<platform::Rect>& displays) {
    const int x = stored.integer("window", "x", kUnset, -1000000, 1000000);
    const int y = stored.integer("window", "y", kUnset, -1000000, 1000000);
    if (x == kUnset || y == kUnset) return std::nullopt;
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
    width = stored.integer("window", "width", width, 160, 16384);
    height = stored.integer("window", "height", height, 120, 16384);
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
    if (stored.flag("window", "fullscreen", false)) window.setFullscreen(true);
}

int showGameCursor(int) { return 0; }
