// The input rules: keyboard map and precedence, joystick margins, button 3 doubling
// button 1, the keyboard fallback while the stick is idle, and the quit message.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/input.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"

using platform::Controls;
using platform::JoystickCaps;
using platform::JoystickPosition;
using platform::Key;

namespace {

// A stick with the range 0..1000 and a margin of 100: pushes register above 900 and below 100.
JoystickCaps stickCaps(uint32_t buttons = 4) {
    JoystickCaps caps;
    caps.xMin = 0;
    caps.xMax = 1000;
    caps.yMin = 0;
    caps.yMax = 1000;
    caps.buttonCount = buttons;
    caps.margin = 100;
    return caps;
}

// Builds the controls one poll sees: the keys held plus a stick position. Buttons is a bit mask in
// which bit 0 is button 1, so 0b10 is button 2 and 0b100 is button 3.
Controls withStick(std::initializer_list<Key> keys, uint32_t x, uint32_t y, uint32_t buttons) {
    Controls controls = Controls::of(keys);
    controls.joystick = JoystickPosition{x, y, buttons};
    return controls;
}

class InputTest : public ::testing::Test {
protected:
    // Resets the process-wide state so that game.joystickPresent and game.joystickCaps left by one
    // test cannot leak into the next.
    void SetUp() override { platform::resetProcessState(); }

    // Holds the controls for a single poll, then runs pollInput on a zeroed state, so each case
    // sees only its own keys and stick.
    InputState pollWith(const Controls& controls) {
        host.input().hold(controls, 1);
        InputState state{};
        pollInput(state);
        return state;
    }

    // The capabilities must be set before initJoystick, which copies them into game.joystickCaps
    // (see InitialisationReadsCapabilitiesOnce).
    void plugStick(uint32_t buttons = 4) {
        host.input().setJoystickCaps(stickCaps(buttons));
        host.input().release(1);
        initJoystick();
    }

    platform::TestHost host;
};

TEST_F(InputTest, KeyboardMapWithoutJoystick) {
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        int horizontal, vertical, button1, button2, escape;
    };
    // When opposite keys are held together, Right beats Left and Up beats Down. Z, C and Enter all
    // give button 1, and X gives button 2.
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0, 0, 0},
        {"left", {Key::Left}, -1, 0, 0, 0, 0},
        {"right", {Key::Right}, 1, 0, 0, 0, 0},
        {"left and right: right wins", {Key::Left, Key::Right}, 1, 0, 0, 0, 0},
        {"down", {Key::Down}, 0, 1, 0, 0, 0},
        {"up and down: up wins", {Key::Up, Key::Down}, 0, -1, 0, 0, 0},
        {"z", {Key::Z}, 0, 0, 1, 0, 0},
        {"c", {Key::C}, 0, 0, 1, 0, 0},
        {"enter", {Key::Enter}, 0, 0, 1, 0, 0},
        {"x", {Key::X}, 0, 0, 0, 1, 0},
        {"escape", {Key::Escape}, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        InputState state = pollWith(Controls::of(c.keys));
        SCOPED_TRACE(c.name);
        // pollMarker is 0 when no stick is plugged and 1 in the stick tests, so it shows whether
        // the joystick was read.
        EXPECT_EQ(state.pollMarker, 0) << "no joystick could be read";
        EXPECT_EQ(state.horizontal, c.horizontal);
        EXPECT_EQ(state.vertical, c.vertical);
        EXPECT_EQ(state.buttons[0], c.button1);
        EXPECT_EQ(state.buttons[1], c.button2);
        EXPECT_EQ(state.escape, c.escape);
    }
}

// The state is prefilled with every button, escape and a left push. After reading only X, just
// button 2 remains set, so readKeyboard overwrites each field rather than adding to it.
TEST_F(InputTest, ReadKeyboardClearsEverythingItDoesNotSet) {
    InputState state{};
    for (auto& b : state.buttons) b = 1;
    state.escape = 1;
    state.horizontal = -1;
    host.input().hold({Key::X}, 1);
    int unused = 0;
    bool idle = false;
    // pollInput is bypassed here, so the host's poll hook is called by hand before readKeyboard
    // reads the held X.
    host.input().onPoll(0, unused, idle);
    readKeyboard(state);
    EXPECT_EQ(state.horizontal, 0);
    EXPECT_EQ(state.escape, 0);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 1);
    for (int i = 2; i < 32; ++i) EXPECT_EQ(state.buttons[i], 0) << "button " << i + 1;
}

TEST_F(InputTest, StickDirectionsOnlyNearTheEndsOfTheTravel) {
    plugStick();
    struct Case {
        uint32_t x, y;
        int horizontal, vertical;
    };
    // Worked limits for range 0..1000 and margin 100: 900 still reads as centred and 901 as right;
    // 100 reads as centred and 99 as left. A low y reads as up (-1), so {1000, 0} is right and up
    // at once.
    const Case cases[] = {
        {500, 500, 0, 0},   {900, 500, 0, 0},    {901, 500, 1, 0}, {1000, 500, 1, 0},
        {100, 500, 0, 0},   {99, 500, -1, 0},    {0, 500, -1, 0},  {500, 901, 0, 1},
        {500, 99, 0, -1},   {1000, 0, 1, -1},
    };
    for (const auto& c : cases) {
        // A button held keeps the keyboard out of it, so the stick alone decides.
        InputState state = pollWith(withStick({}, c.x, c.y, 0b10));
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        EXPECT_EQ(state.pollMarker, 1);
        EXPECT_EQ(state.horizontal, c.horizontal);
        EXPECT_EQ(state.vertical, c.vertical);
    }
}

// A centred stick with no button counts as idle. The poll still marks the stick as read, but
// direction, escape and button 1 all come from the keyboard.
TEST_F(InputTest, IdleStickFallsBackToTheKeyboard) {
    plugStick();
    InputState state = pollWith(withStick({Key::Left, Key::Escape, Key::Z}, 500, 500, 0));
    EXPECT_EQ(state.pollMarker, 1);
    EXPECT_EQ(state.horizontal, -1);
    EXPECT_EQ(state.escape, 1);
    EXPECT_EQ(state.buttons[0], 1);
}

TEST_F(InputTest, PushedStickOrHeldButtonHidesTheKeyboard) {
    plugStick();
    struct Case {
        const char* name;
        uint32_t x, buttons;
    };
    // Each case holds Escape and Up on the keyboard. A single push or any one button, including
    // button 3, is enough to hide both of them.
    const Case cases[] = {
        {"stick pushed right", 1000, 0},
        {"button 1", 500, 0b1},
        {"button 2", 500, 0b10},
        {"button 3 counts as button 1", 500, 0b100},
    };
    for (const auto& c : cases) {
        InputState state = pollWith(withStick({Key::Escape, Key::Up}, c.x, 500, c.buttons));
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state.escape, 0) << "escape is only seen through the keyboard";
        EXPECT_EQ(state.vertical, 0) << "the keyboard's Up was not read";
    }
}

// Button 3 sets its own slot and also button 1's slot, while button 2 stays clear.
TEST_F(InputTest, ButtonThreeDoublesButtonOne) {
    plugStick();
    InputState state = pollWith(withStick({}, 500, 500, 0b100));
    EXPECT_EQ(state.buttons[0], 1);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[2], 1);
}

// The device reports 2 buttons, and the stick is pushed so the keyboard is not read. Slots 3 to 32
// were prefilled with 1 and must come back cleared.
TEST_F(InputTest, ButtonsBeyondTheDeviceCountAreClear) {
    plugStick(2);
    InputState state{};
    for (auto& b : state.buttons) b = 1;
    host.input().hold(withStick({}, 1000, 500, 0b11), 1);
    pollInput(state);
    EXPECT_EQ(state.buttons[0], 1);
    EXPECT_EQ(state.buttons[1], 1);
    for (int i = 2; i < 32; ++i) EXPECT_EQ(state.buttons[i], 0) << "button " << i + 1;
}

// The stick is absent at initJoystick but appears before the poll. The poll must pick up the new
// 0..1000 range, under which 500 lies inside both margins.
TEST_F(InputTest, StickPluggedInAfterStartIsReadWithItsOwnRanges) {
    // No stick at start: capabilities all zero.
    initJoystick();
    EXPECT_FALSE(game.joystickPresent);
    host.input().setJoystickCaps(stickCaps());
    InputState state = pollWith(withStick({}, 500, 500, 0));
    EXPECT_EQ(state.horizontal, 0) << "a centred stick must not read as pushed";
    EXPECT_EQ(state.vertical, 0);
    EXPECT_TRUE(game.joystickPresent);
}

TEST_F(InputTest, QuitMessageEndsTheProcessWithItsCode) {
    // The host gives three idle polls and then a quit message with code 7. The endless loop can
    // only leave through that message, and the poll count of 4 shows it ended on the fourth poll.
    host.input().release(3).quit(7);
    auto code = host.run([] {
        InputState state{};
        for (;;) pollInput(state);
    });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 7);
    EXPECT_EQ(host.input().polls(), 4u);
}

// With a 6-button stick present, initJoystick returns 1 and stores the button count and margin as
// the device reported them.
TEST_F(InputTest, InitialisationReadsCapabilitiesOnce) {
    host.input().setJoystickCaps(stickCaps(6));
    EXPECT_EQ(initJoystick(), 1);
    EXPECT_TRUE(game.joystickPresent);
    EXPECT_EQ(game.joystickCaps.buttonCount, 6u);
    EXPECT_EQ(game.joystickCaps.margin, 100u);
}

}  // namespace
