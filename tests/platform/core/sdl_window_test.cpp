// The real window system on SDL (the offscreen video driver when headless): a window is made,
// shown, placed, given frames in every format, and its quit message carries its code.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/sdl_window.h"

namespace {

// Pumps until the quit message (SDL may report an empty queue once at the end of each
// pump cycle, so a few empty turns are normal). Returns false when it never came.
bool pumpUntilQuit(platform::SdlWindowSystem& window, int& code) {
    for (int i = 0; i < 1000; ++i) {
        if (window.pumpOne(code) == platform::PumpResult::Quit) return true;
    }
    return false;
}

TEST(SdlWindowTest, WindowLifeCycleAndQuitCode) {
    auto& window = platform::sdlWindowSystem();
    platform::Borders borders;
    EXPECT_FALSE(window.decorationSizes(borders)) << "no window, no frame";
    ASSERT_TRUE(window.create("D3D", 0, 0, 1, 1)) << SDL_GetError();
    window.show();
    window.place(100, 50, 640, 480, true);
    // Without a window manager the frame may be unknown or empty, never negative.
    if (window.decorationSizes(borders)) {
        EXPECT_GE(borders.top, 0);
        EXPECT_GE(borders.left, 0);
        EXPECT_GE(borders.bottom, 0);
        EXPECT_GE(borders.right, 0);
    }
    std::vector<uint32_t> frame(640 * 480, 0x204060);
    window.present({frame.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888});
    std::vector<uint16_t> frame16(640 * 480, 0xF800);
    window.present({frame16.data(), 640, 480, 640 * 2, platform::PixelFormat::Rgb565});
    std::vector<uint8_t> frame24(640 * 480 * 3, 0x80);
    window.present({frame24.data(), 640, 480, 640 * 3, platform::PixelFormat::Rgb888});
    window.toggleFullscreen();
    window.toggleFullscreen();

    int code = -1;
    window.postQuit(5);
    window.decorationSizes(borders);  // takes events in, loses none
    ASSERT_TRUE(pumpUntilQuit(window, code));
    EXPECT_EQ(code, 5);

    window.destroy();
    EXPECT_FALSE(window.exists());
    ASSERT_TRUE(pumpUntilQuit(window, code)) << "destroying the window posts the quit message";
    EXPECT_EQ(code, 0);
}

}  // namespace
