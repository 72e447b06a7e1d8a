#include "core/input.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/window/process.h"
#include "platform/window/window.h"

using platform::Key;

int initJoystick() {
    auto& device = platform::input();
    game.joystickPresent = false;
    game.joystickCaps = {};
    if (device.joystickCount() > 0 && device.joystickCaps(game.joystickCaps)) {
        game.joystickPresent = true;
    }
    InputState scratch{};
    pollInput(scratch);
    return 1;
}

int readKeyboard(InputState& state) {
    auto& device = platform::input();
    state.horizontal = 0;
    state.vertical = 0;
    state.escape = 0;
    std::memset(state.buttons, 0, sizeof(state.buttons));
    // Tested in this order: a later key overwrites an earlier one in the same word, so Right
    // wins over Left and Up over Down.
    if (device.keyHeld(Key::Left)) state.horizontal = -1;
    if (device.keyHeld(Key::Right)) state.horizontal = 1;
    if (device.keyHeld(Key::Down)) state.vertical = 1;
    if (device.keyHeld(Key::Up)) state.vertical = -1;
    if (device.keyHeld(Key::Z)) state.buttons[0] = 1;
    if (device.keyHeld(Key::C)) state.buttons[0] = 1;
    if (device.keyHeld(Key::Enter)) state.buttons[0] = 1;
    if (device.keyHeld(Key::X)) state.buttons[1] = 1;
    if (device.keyHeld(Key::Escape)) state.escape = 1;
    return 1;
}

namespace {
// -1 near the low end of the travel, +1 near the high end, 0 between. Unsigned like the
// device's own values.
int32_t axisDirection(uint32_t value, uint32_t low, uint32_t high, uint32_t margin) {
    if (value > high - margin) return 1;
    if (value < low + margin) return -1;
    return 0;
}
}  // namespace

int pollInput(InputState& state) {
    platform::input().beginPoll();
    int exitCode = 0;
    if (platform::windowSystem().pumpOne(exitCode) == platform::PumpResult::Quit) {
        platform::endProcess(exitCode);
    }
    state.pollMarker = 1;

    auto& device = platform::input();
    platform::JoystickPosition position;
    if (!device.readJoystick(position)) {
        state.horizontal = 0;
        state.vertical = 0;
        readKeyboard(state);
        state.pollMarker = 0;
        return 1;
    }
    // A stick plugged in after start has no capabilities yet; with all-zero ranges it would
    // read as pushed right and down for ever, so read them now.
    if (!game.joystickPresent && device.joystickCaps(game.joystickCaps)) {
        game.joystickPresent = true;
    }
    const auto& caps = game.joystickCaps;
    state.horizontal = axisDirection(position.x, caps.xMin, caps.xMax, caps.margin);
    state.vertical = axisDirection(position.y, caps.yMin, caps.yMax, caps.margin);

    uint32_t count = caps.buttonCount < 32 ? caps.buttonCount : 32;
    for (uint32_t i = 0; i < 32; ++i) {
        // Words of buttons the device does not have are cleared, so a key released while
        // the stick was idle cannot stay held through the joystick's polls.
        state.buttons[i] = i < count ? static_cast<int32_t>((position.buttons >> i) & 1) : 0;
    }
    if (state.buttons[2]) state.buttons[0] = 1;
    state.escape = 0;

    if (state.horizontal == 0 && state.vertical == 0 && state.buttons[0] == 0 &&
        state.buttons[1] == 0) {
        readKeyboard(state);
    }
    return 1;
}
