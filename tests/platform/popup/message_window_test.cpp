// The program's own message window: the text wrapped and drawn with the embedded font above
// an OK button; the window (the offscreen video driver when headless) waits for an answer.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/popup/message_window.h"
#include "platform/testhost/test_host.h"

namespace {

constexpr const char* kText =
    "无法读取 VELMOR-RES.CAB。\n请确认游戏文件完整，并且游戏所在的文件夹可以写入。"
    "A line of running text long enough that it has to be broken at one of its spaces.";

bool dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80; }

TEST(MessageWindow, PictureHoldsTheWrappedTextAboveTheButton) {
    platform::MessagePicture picture = platform::drawMessagePicture(kText);
    ASSERT_FALSE(picture.pixels.empty());
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(picture.width) * picture.height);
    EXPECT_TRUE(platform::writePng("message_window.png", picture.pixels.data(), picture.width, picture.height));
    // Ink by row of text: every line of the wrapped text has some, the margins none.
    const platform::Rect& button = picture.button;
    ASSERT_GT(button.width, 0);
    EXPECT_LE(button.x + button.width, picture.width);
    EXPECT_LE(button.y + button.height, picture.height);
    int inkedLines = 0;
    for (int top = 20; top + 24 <= button.y; top += 24) {
        bool ink = false;
        for (int y = top; y < top + 24 && !ink; ++y) {
            for (int x = 0; x < picture.width && !ink; ++x) ink = dark(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
        }
        inkedLines += ink ? 1 : 0;
    }
    // The first line, the second (full to its end, no space to break at), the running text
    // broken at a space.
    EXPECT_EQ(inkedLines, 4);
    for (int y = 0; y < picture.height; ++y) {
        for (int x : {0, 1, 2, picture.width - 3, picture.width - 2, picture.width - 1}) {
            EXPECT_FALSE(dark(picture.pixels[static_cast<size_t>(y) * picture.width + x])) << x << "," << y;
        }
    }
    // "OK" is written inside the button.
    bool okInk = false;
    for (int y = button.y + 2; y < button.y + button.height - 2; ++y) {
        for (int x = button.x + 2; x < button.x + button.width - 2; ++x) {
            okInk = okInk || dark(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
        }
    }
    EXPECT_TRUE(okInk);
}

class MessageWindowShown : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    static void pushKey(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    // What is left in the queue once the window is gone: key presses and quits, by kind.
    // (SDL reports an empty queue once at the end of each pump cycle: a few rounds.)
    static void remaining(int& keys, int& quits, int& markers, Uint32 marker) {
        keys = quits = markers = 0;
        SDL_Event event;
        for (int round = 0; round < 4; ++round) {
            while (SDL_PollEvent(&event)) {
                keys += event.type == SDL_KEYDOWN;
                quits += event.type == SDL_QUIT;
                markers += event.type == marker;
            }
        }
    }
};

TEST_F(MessageWindowShown, AnsweredByEnterSpaceOrEscapeAndNothingElse) {
    const Uint32 marker = SDL_RegisterEvents(1);
    for (SDL_Keycode answer : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE}) {
        pushKey(SDLK_a);
        pushKey(SDLK_LEFT);
        pushKey(answer);
        SDL_Event after{};
        after.type = marker;
        SDL_PushEvent(&after);
        EXPECT_TRUE(platform::showMessageWindow("岚屿NOVRA", kText));
        int keys, quits, markers;
        remaining(keys, quits, markers, marker);
        // Had another key closed it, the answer would still be waiting.
        EXPECT_EQ(keys, 0) << answer;
        EXPECT_EQ(markers, 1) << answer;
    }
}

TEST_F(MessageWindowShown, QuitWhileShownClosesItAndIsPassedOn) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(platform::showMessageWindow("岚屿NOVRA", kText));
    int keys, quits, markers;
    remaining(keys, quits, markers, 0);
    EXPECT_EQ(quits, 1);
}

TEST(MessageWindow, WithoutAVideoDriverItSaysSoAtOnce) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(platform::showMessageWindow("岚屿NOVRA", kText));
    if (before) {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
}

}  // namespace
