// Every press counts on every menu: presses timed against the polls as a player's machine
// delivers them (a tap pressed and let go between two polls, a press that comes while a poll
// waits, presses held from 50 ms to 600 ms), each followed on screen by one move of the cursor.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/input.h"
#include "menu_fixture.h"
#include "race/race_loop.h"
#include "render/surfaces.h"
#include "story/info_screens.h"
#include "story/save_slots.h"
#include "story/text_window.h"
#include "story/title_menu.h"

namespace {

// How long each press is held: 0 is a tap whose press and release are taken in by one pump;
// 1 and 3 come and go while an idle poll waits; the rest are held as people hold keys.
constexpr uint32_t kHeldMs[] = {0, 1, 3, 50, 120, 300, 600, 80, 0, 450};
constexpr uint32_t kFirstPressMs = 1500;  // after the menu has faded in
constexpr uint32_t kPressEveryMs = 700;   // a press, its release and the redraw in between

class PressTiming : public StoryScreenTest {
protected:
    // Schedules `key` pressed once for every entry of kHeldMs, starting `first` ms from now
    // (and every kPressEveryMs after), each at an odd moment so that some fall inside a poll's
    // wait. Returns the time of the first press.
    uint32_t schedulePresses(Key key, uint32_t first = kFirstPressMs) {
        const uint32_t start = host_->clock().tickCount() + first;
        uint32_t at = start;
        for (uint32_t held : kHeldMs) {
            host_->input().press(key, at, held);
            at += kPressEveryMs + 7;
        }
        return start;
    }

    // Runs a screen and counts how often the picture on screen changed from `from` on.
    int changesWhile(uint32_t from, const std::function<void()>& body) {
        std::vector<uint32_t> last;
        int changes = 0;
        host_->window().keepFrames = 0;
        host_->window().onFrame = [&](const platform::CapturedFrame& frame) {
            if (frame.tick >= from && !last.empty() && frame.pixels != last) ++changes;
            last = frame.pixels;
        };
        run(body);
        host_->window().onFrame = nullptr;
        return changes;
    }
};

constexpr int kPresses = static_cast<int>(sizeof(kHeldMs) / sizeof(kHeldMs[0]));

TEST_F(PressTiming, EveryPressMovesTheCursorOnEveryMenu) {
    struct Case {
        const char* menu;
        std::function<void(platform::ScriptedInput&, uint32_t now)> before;  // presses that open the menu
        std::function<void()> body;
        int changesPerMove = 1;  // the choice takes the old mark away, then draws the new
    };
    const Case cases[] = {
        {"title menu", nullptr, [] { titleMenu(); }},
        {"system menu", nullptr, [] { systemMenu(); }},
        {"pre-race menu", nullptr,
         [] {
             int course = 0, car = 0;
             preRaceMenu(0, 5, course, car);
         }},
        {"free-play course page",
         [](platform::ScriptedInput& input, uint32_t now) {
             input.press(Key::Down, now + 800, 60);
             input.press(Key::Z, now + 1100, 60);
         },
         [] {
             int course = 0, car = 0;
             preRaceMenu(1, 0, course, car);
         }},
        {"tuning screen", nullptr, [] { tuningScreen(); }},
        {"pause menu",
         [](platform::ScriptedInput& input, uint32_t now) { input.press(Key::Escape, now, 90); },
         [] {
             fillSurface(primarySurface(), 0);
             pauseMenu();
         }},
        {"story choice", nullptr, [] { chooseOption(6); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        restartStory();
        if (c.before) c.before(host_->input(), host_->clock().tickCount());
        uint32_t first = schedulePresses(Key::Down);
        int moves = changesWhile(first, c.body) / c.changesPerMove;
        EXPECT_EQ(moves, kPresses) << "presses sent " << kPresses << ", cursor moves " << moves;
    }
}

// The system menu opened from a story choice does not take the press that chose it: it opens
// and stays open, and the presses after it work the menu (down to "quit", into the page,
// quit to the title).
TEST_F(PressTiming, SystemMenuFromAChoiceStaysOpen) {
    for (uint32_t held : {50u, 200u, 600u}) {
        SCOPED_TRACE(held);
        restartStory();
        uint32_t at = host_->clock().tickCount() + 1000;
        host_->input().press(Key::Enter, at, held);  // option 0, the system menu
        for (Key k : {Key::Down, Key::Down, Key::Down, Key::Enter, Key::Enter}) {
            at += 900;
            host_->input().press(k, at, 80);
        }
        std::optional<Choice> result;
        run([&] { result = chooseOption(4); });
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->stopped());
        EXPECT_EQ(result->stop, ChoiceStop::Quit);
    }
}

// Button 2 goes back everywhere: it leaves every picture page as button 1 does.
TEST_F(PressTiming, ButtonTwoLeavesEveryPicturePage) {
    struct Case {
        const char* page;
        std::function<void()> body;
    };
    const Case cases[] = {
        {"course picture", [] { courseInfo(1); }},
        {"free-play car picture", [] { carInfo(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        restartProgram();
        host_->input().press(Key::X, host_->clock().tickCount() + 1000, 80);
        EXPECT_FALSE(run(c.body).has_value()) << "the page was left";
    }
    // The title's picture page and the story car picture are pages of their menus: X leaves
    // them and the next presses work the menu again (down to "quit", quit).
    restartProgram();
    uint32_t at = host_->clock().tickCount() + 1000;
    for (Key k : {Key::Z, Key::X, Key::Up, Key::Z, Key::Z}) {
        host_->input().press(k, at, 80);
        at += 900;
    }
    std::optional<TitleCode> code;
    run([&] { code = titleMenu(); });
    EXPECT_EQ(code, TitleCode::Quit);

    restartProgram();
    at = host_->clock().tickCount() + 1000;
    for (Key k : {Key::Down, Key::Down, Key::Z, Key::X, Key::Up, Key::Up, Key::Z}) {
        host_->input().press(k, at, 80);
        at += 900;
    }
    std::optional<PreRaceChoice> result;
    int course = 0, car = 0;
    run([&] { result = preRaceMenu(0, 5, course, car); });
    EXPECT_EQ(result, PreRaceChoice::Start);
}

}  // namespace
