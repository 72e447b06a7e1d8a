// The game's window as the player left it: the [window] keys of the settings file, written by
// the window system as the window changes and read when the game places its window.
#pragma once

#include <optional>

#include "platform/settings/settings.h"

namespace platform::window_settings {

extern const SettingsSection kSection;
// Where the window was; none (empty in the file): centred.
extern const Setting<std::optional<int>> kX;
extern const Setting<std::optional<int>> kY;
// The size of its inside, and full screen.
extern const Setting<int> kWidth;
extern const Setting<int> kHeight;
extern const Setting<bool> kFullscreen;

}  // namespace platform::window_settings
