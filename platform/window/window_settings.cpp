/*
 * Defines the [window] section's keys, with defaults and accepted whole-number ranges: x and y
 * default to none, and width and height default to the screen's size. Only kX carries the
 * section's description text for the settings file.
 */
#include "platform/window/window_settings.h"

#include "platform/screen.h"

namespace platform::window_settings {

// After the settings dialog's section in a new file.
const SettingsSection kSection{"window", 2};

const Setting<std::optional<int>> kX{
    kSection, "x", std::nullopt, wholeNumberOrNone(-1000000, 1000000),
    "The game's window: where it was (empty: centred), its size, and full screen."};
const Setting<std::optional<int>> kY{kSection, "y", std::nullopt,
                                     wholeNumberOrNone(-1000000, 1000000)};
const Setting<int> kWidth{kSection, "width", kScreenWidth, wholeNumber(160, 16384)};
const Setting<int> kHeight{kSection, "height", kScreenHeight, wholeNumber(120, 16384)};
const Setting<bool> kFullscreen{kSection, "fullscreen", false, yesOrNo()};

}  // namespace platform::window_settings
