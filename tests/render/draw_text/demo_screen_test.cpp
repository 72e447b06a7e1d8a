// The demo screen of the 2D layer: a picture faded in over black on the 16-bit opening
// display, then a line of outlined Chinese text. Writes demo_2d_fade.png (half-way through
// the fade) and demo_2d.png (the end) into the working folder, or into the folder named by
// VELMOR_DEMO_DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "l10n/text_bridge.h"
#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "support/temp_folder.h"

namespace {

void put32(std::string& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
}

// A night skyline as a 640 x 480, 24-bit bottom-up BMP.
std::string skylineBmp() {
    const int w = 640, h = 480;
    const size_t stride = w * 3;
    std::string b(54 + stride * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    b[26] = 1;
    b[28] = 24;
    auto building = [](int x) {
        unsigned v = static_cast<unsigned>(x / 40) * 2654435761u;
        return 200 + static_cast<int>(v % 170);  // roof line from the top
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r = 10 + y / 12, g = 12 + y / 10, bl = 40 + y / 5;  // sky
            if (y >= building(x)) {
                r = g = bl = 24;
                bool window = (x % 40) > 6 && (x % 40) < 34 && (x % 8) < 4 && (y % 14) < 7;
                if (window && ((x * 7 + y * 3) / 11) % 3) {
                    r = 240;
                    g = 200;
                    bl = 110;
                }
            }
            if (y > 440) {  // the expressway
                r = g = bl = 50;
                if (y == 460 && (x / 24) % 2) r = g = bl = 230;
            }
            size_t at = 54 + stride * static_cast<size_t>(h - 1 - y) + 3 * x;
            b[at] = static_cast<char>(bl);
            b[at + 1] = static_cast<char>(g);
            b[at + 2] = static_cast<char>(r);
        }
    }
    return b;
}

TEST(DemoScreen, PictureFadeAndOutlinedText) {
    platform::TestHost host;
    TempFolder folder;
    ASSERT_TRUE(writeFileBytes(folder.file("skyline.bmp"), skylineBmp()));
    ASSERT_EQ(startDisplay2D(), 1);
    prepareBlends(1);

    Surface* picture = loadBmpSurface(folder.file("skyline.bmp").c_str());
    ASSERT_NE(picture, nullptr);
    std::string line;
    ASSERT_TRUE(toGameText("第一章　夜晚的城市高速公路，赛车故事开始了。", line));
    drawText(picture, 20, 24, 408, line.c_str());

    std::string dir = std::getenv("VELMOR_DEMO_DIR") ? std::getenv("VELMOR_DEMO_DIR") : ".";
    uint64_t middle = blendPrimitives().mmx ? 13 : 5;
    host.window().onFrame = [&](const platform::CapturedFrame& frame) {
        if (frame.index == middle) {
            EXPECT_TRUE(platform::writePng(dir + "/demo_2d_fade.png", frame));
        }
    };
    crossFade(primarySurface(), 0, 0, picture, 0, 0, 640, 480, 10, 1);
    host.window().onFrame = nullptr;

    const platform::CapturedFrame& last = host.window().frames().back();
    EXPECT_TRUE(platform::writePng(dir + "/demo_2d.png", last));
    // The screen shows the picture exactly, text included.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            ASSERT_EQ(last.at(x, y), platform::unpackRgb(picture->format, platform::readPixel(picture, x, y)));
        }
    }
    releaseSurface(picture);
    releaseDisplay();
}

}  // namespace
