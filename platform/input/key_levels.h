// The keys the game reads, kept from the key events in the order the window system takes
// them in, as SDL keeps its keyboard state: a key is held from its press to its release.
// Two things are added for the game, which only ever asks for levels: a press counts as held
// for the next read even when the key was let go again before it (a tap between two polls,
// both events taken in by one pump), and a press that is part of a window shortcut
// (Alt+Enter) is never seen at all.
#pragma once

#include <cstdint>

#include "platform/input/input.h"

namespace platform {

class KeyLevels {
public:
    // A key went down. Several physical keys may stand for one game key (both Enter keys):
    // the game key is held while any of them is.
    void press(Key key, bool shortcut = false);
    void release(Key key);

    // Held now, or pressed since it was last read. Reading takes the press.
    bool read(Key key);
    // Held now, without taking a press.
    bool held(Key key) const;

private:
    static constexpr int kKeys = static_cast<int>(Key::Count);
    uint8_t down_[kKeys] = {};      // physical keys down that count
    uint8_t shortcut_[kKeys] = {};  // physical keys down as part of a shortcut
    bool pressed_[kKeys] = {};      // pressed since the last read
};

}  // namespace platform
