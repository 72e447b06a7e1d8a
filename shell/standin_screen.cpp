/*
 * Draws a 640 x 480 menu into a local pixel buffer on each pass, presents it to the window and
 * reads input to move a cursor or return a code. The loop ignores input until every key held when
 * the screen opened is let go. It moves the cursor one step per press. Before returning, it waits
 * until all keys are released, so the press does not reach the next screen.
 */
#include "shell/standin_screen.h"

#include <vector>

#include "platform/text/freetype_text.h"
#include "platform/window/window.h"
#include "shell/input.h"
#include "shell/pacing.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void present(const std::vector<uint32_t>& pixels) {
    platform::FrameView frame;
    frame.pixels = pixels.data();
    frame.width = kWidth;
    frame.height = kHeight;
    // Four bytes per Xrgb8888 pixel, so one row is 640 * 4 = 2560 bytes.
    frame.pitch = kWidth * 4;
    frame.format = platform::PixelFormat::Xrgb8888;
    platform::windowSystem().present(frame);
}

void text(std::vector<uint32_t>& pixels, int x, int y, int size, uint32_t colour,
          const std::string& utf8) {
    // Without a fallback font the text is skipped, and the screen shows only its fill colour.
    if (auto* font = platform::systemFallbackFont()) {
        font->drawUtf8(pixels.data(), kWidth, kHeight, kWidth, x, y, size, colour, utf8);
    }
}

// True while either axis, Escape or any button is down.
bool anyHeld(const InputState& s) {
    if (s.horizontal || s.vertical || s.escape) return true;
    for (int b : s.buttons) {
        if (b) return true;
    }
    return false;
}

}  // namespace

void standInPresentBlack() { present(std::vector<uint32_t>(kWidth * kHeight, 0)); }

int standInScreen(const std::string& title, const std::string& note,
                  const std::vector<StandInChoice>& choices, int backCode) {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    int cursor = 0;
    InputState input{};
    bool waitingForRelease = true;  // whatever was held when the screen opened
    for (;;) {
        // armDeadline here and waitDeadline at the bottom bracket each pass. A pass that returns
        // skips the wait.
        armDeadline(20);
        std::fill(pixels.begin(), pixels.end(), 0x101828u);
        text(pixels, 40, 40, 28, 0xFFFFFF, title);
        text(pixels, 40, 84, 14, 0x9098B0, note);
        for (size_t i = 0; i < choices.size(); ++i) {
            bool on = static_cast<int>(i) == cursor;
            text(pixels, 60, 140 + 32 * static_cast<int>(i), 20, on ? 0xFFD040 : 0xC0C0C0,
                 (on ? "> " : "  ") + choices[i].label);
        }
        text(pixels, 40, 440, 14, 0x9098B0, "Up/Down: choose   Enter/Z: select   X/Esc: back");
        present(pixels);

        pollInput(input);
        if (waitingForRelease) {
            waitingForRelease = anyHeld(input);
        } else if (input.vertical != 0 && !choices.empty()) {
            int n = static_cast<int>(choices.size());
            cursor = (cursor + input.vertical + n) % n;
            // One step per press: the next move waits until everything is released.
            waitingForRelease = true;
        } else if (input.buttons[0] && !choices.empty()) {
            // Waits in 10 ms steps until nothing is held, then returns the code of the choice
            // under the cursor.
            do {
                waitMilliseconds(10);
                pollInput(input);
            } while (anyHeld(input));
            return choices[cursor].code;
        } else if (input.buttons[1] || input.escape) {
            do {
                waitMilliseconds(10);
                pollInput(input);
            } while (anyHeld(input));
            return backCode;
        }
        waitDeadline();
    }
}
