/*
 * Counts, per game key, the physical keys down and, apart from them, those pressed within a window
 * shortcut; a press flag lasts until read clears it, so a tap between two reads still shows once.
 */
#include "platform/input/key_levels.h"

namespace platform {

void KeyLevels::press(Key key, bool shortcut) {
    const int k = static_cast<int>(key);
    if (k < 0 || k >= kKeys) return;
    if (shortcut) {
        // Counts stop at 255 rather than wrap, and a shortcut press never sets pressed_, so read
        // never sees it.
        if (shortcut_[k] < 255) ++shortcut_[k];
        return;
    }
    if (down_[k] < 255) ++down_[k];
    pressed_[k] = true;
}

void KeyLevels::release(Key key) {
    const int k = static_cast<int>(key);
    if (k < 0 || k >= kKeys) return;
    // A shortcut's key goes up as it came down: unseen.
    if (shortcut_[k] > 0) {
        --shortcut_[k];
    } else if (down_[k] > 0) {
        --down_[k];
    }
}

bool KeyLevels::read(Key key) {
    const int k = static_cast<int>(key);
    if (k < 0 || k >= kKeys) return false;
    const bool result = down_[k] > 0 || pressed_[k];
    pressed_[k] = false;
    return result;
}

bool KeyLevels::held(Key key) const {
    const int k = static_cast<int>(key);
    return k >= 0 && k < kKeys && down_[k] > 0;
}

}  // namespace platform
