// A list of keys played instead of the keyboard: its text, one step per read of the
// controls, nothing between two reads, and the end of the list closing the program.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/input.h"
#include "platform/input/key_script.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"

using platform::Key;
using platform::KeyScript;

namespace {

// Renders a step as key names joined by '+' in Key order, or "-" when no key is held, followed by
// its read count; for example "Down+Z 400". kNames must list the keys in the order of Key up to
// Key::Count.
std::string keysOf(const KeyScript::Step& step) {
    static const char* const kNames[] = {"Left", "Right", "Up", "Down", "Z", "C", "Enter", "X", "Escape"};
    std::string out;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (step.keys[k]) out += (out.empty() ? "" : "+") + std::string(kNames[k]);
    return (out.empty() ? "-" : out) + " " + std::to_string(step.reads);
}

// '#' starts a comment, blank lines are skipped, "-" means no key, and names match in any case. A
// trailing CR is accepted and a missing count means 1. Keys come out in Key order, not text order,
// and empty text gives no steps.
TEST(KeyScriptText, StepsCommentsAndNamesInAnyCase) {
    std::vector<KeyScript::Step> steps;
    std::string error;
    ASSERT_TRUE(KeyScript::parse("# the dialog\nEnter\n\n  -   2  # let go\ndown+Z 400\r\nESCAPE+left+Right+up+c+x 1\n",
                                 steps, error))
        << error;
    std::vector<std::string> got;
    for (const auto& step : steps) got.push_back(keysOf(step));
    EXPECT_EQ(got, (std::vector<std::string>{"Enter 1", "- 2", "Down+Z 400", "Left+Right+Up+C+X+Escape 1"}));
    ASSERT_TRUE(KeyScript::parse("", steps, error));
    EXPECT_TRUE(steps.empty());
}

TEST(KeyScriptText, AWrongLineIsNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"Enter\nSpace 2\n", "line 2: \"Space\" is not a key"},
        {"Down+\n", "line 1: \"\" is not a key"},
        {"- 0\n", "line 1: \"0\" is not a number of reads (1 to 100000000)"},
        {"Z -3\n", "line 1: \"-3\" is not a number of reads (1 to 100000000)"},
        {"Z 2 3\n", "line 1: \"2 3\" is not a number of reads (1 to 100000000)"},
        {"\n\nZ 100000001\n", "line 3: \"100000001\" is not a number of reads (1 to 100000000)"},
    };
    for (const Case& c : cases) {
        std::vector<KeyScript::Step> steps;
        std::string error;
        EXPECT_FALSE(KeyScript::parse(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(KeyScriptPlay, OneStepPerReadThenTheProgramCloses) {
    platform::resetProcessState();
    platform::TestHost host;
    host.input().release(1000);  // the host's own list must not end first
    std::vector<KeyScript::Step> steps;
    std::string error;
    ASSERT_TRUE(KeyScript::parse("Enter\n- 2\nDown+Z 3\n", steps, error));
    // When the list runs out, the script calls this, which posts a quit with code 0; host.run then
    // returns that code.
    KeyScript script(steps, [] { platform::windowSystem().postQuit(0); });
    // While it is in scope, the script replaces the host's device as the source of keys and stick.
    platform::Install<platform::InputDevice> played(script);

    std::vector<std::string> reads;
    bool enterBetweenReads = true;
    const auto code = host.run([&] {
        for (;;) {
            InputState state{};
            pollInput(state);
            reads.push_back(std::to_string(state.buttons[0]) + std::to_string(state.vertical));
            // What a screen that reads the keys itself (the movie) sees between two reads.
            enterBetweenReads = script.keyHeld(Key::Enter);
        }
    });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    // Trace of the reads: "Enter" for 1 read gives "10"; "- 2" gives "00" twice; "Down+Z 3" gives
    // "11" three times, button 1 from Z and vertical 1 from Down. That makes six reads before the
    // end closes the program.
    EXPECT_EQ(reads, (std::vector<std::string>{"10", "00", "00", "11", "11", "11"}));
    EXPECT_FALSE(enterBetweenReads);
    EXPECT_TRUE(script.ended());
    EXPECT_EQ(script.joystickCount(), 0);
}

}  // namespace
