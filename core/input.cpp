#include "core/input.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/process_state.h"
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
    // A key bound to button 3 is a controller's button 3, which counts as button 1 too.
    if (device.keyHeld(Key::Button3)) state.buttons[2] = state.buttons[0] = 1;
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

namespace {
// The poll itself: one window event, then the joystick or the keyboard.
void readControls(InputState& state);

// Every control of a poll as one bit: left, right, up, down, Escape, buttons 1-32.
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kEscape = 4, kButton1 = 5;

uint64_t controlBits(const InputState& s) {
    uint64_t bits = 0;
    if (s.horizontal < 0) bits |= 1ull << kLeft;
    if (s.horizontal > 0) bits |= 1ull << kRight;
    if (s.vertical < 0) bits |= 1ull << kUp;
    if (s.vertical > 0) bits |= 1ull << kDown;
    if (s.escape) bits |= 1ull << kEscape;
    for (int b = 0; b < 32; ++b)
        if (s.buttons[b]) bits |= 1ull << (kButton1 + b);
    return bits;
}

// Takes the controls of `bits` out of the state (`keep` false) or puts them in (true, where
// the word is not already set).
void applyBits(InputState& s, uint64_t bits, bool keep) {
    auto has = [&](int bit) { return (bits >> bit) & 1; };
    if (keep) {
        if (s.horizontal == 0) s.horizontal = has(kRight) ? 1 : has(kLeft) ? -1 : 0;
        if (s.vertical == 0) s.vertical = has(kUp) ? -1 : has(kDown) ? 1 : 0;
        if (has(kEscape)) s.escape = 1;
        for (int b = 0; b < 32; ++b)
            if (has(kButton1 + b)) s.buttons[b] = 1;
        return;
    }
    if ((s.horizontal < 0 && has(kLeft)) || (s.horizontal > 0 && has(kRight))) s.horizontal = 0;
    if ((s.vertical < 0 && has(kUp)) || (s.vertical > 0 && has(kDown))) s.vertical = 0;
    if (has(kEscape)) s.escape = 0;
    for (int b = 0; b < 32; ++b)
        if (has(kButton1 + b)) s.buttons[b] = 0;
}

// What the screens have seen: the controls held at the last ordinary poll that no wait has
// seen let go since, and the presses a wait kept back for the next ordinary poll.
struct PollMemory {
    uint64_t seenHeld = 0;
    uint64_t keptPresses = 0;
};
PollMemory g_memory;
const platform::ProcessRecord g_memoryRecord([] { g_memory = PollMemory{}; });
}  // namespace

int pollInput(InputState& state) {
    readControls(state);
    applyBits(state, g_memory.keptPresses, true);
    g_memory.keptPresses = 0;
    g_memory.seenHeld = controlBits(state);
    return 1;
}

int pollReleasing(InputState& state) {
    readControls(state);
    const uint64_t held = controlBits(state);
    const uint64_t fresh = held & ~g_memory.seenHeld;
    g_memory.keptPresses |= fresh;
    g_memory.seenHeld &= held;
    applyBits(state, fresh, false);
    return 1;
}

void waitReleased(bool (*held)(const InputState&)) {
    for (;;) {
        InputState state{};
        pollReleasing(state);
        if (!held(state)) return;
    }
}

void waitAllReleased() {
    waitReleased([](const InputState& s) { return controlBits(s) != 0; });
}

void waitMoveReleased() {
    waitReleased([](const InputState& s) {
        return s.horizontal != 0 || s.vertical != 0 || s.buttons[0] != 0 || s.buttons[1] != 0;
    });
}

void waitButtonReleased(int button) {
    for (;;) {
        InputState state{};
        pollReleasing(state);
        if (button < 1 || button > 32 || !state.buttons[button - 1]) return;
    }
}

namespace {
void readControls(InputState& state) {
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
        return;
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
}
}  // namespace

