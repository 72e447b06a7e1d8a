// The test host itself: scripted input steps, the end of a script, frame capture in every
// screen format, and PNG output.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/testhost/test_host.h"
#include "support/temp_folder.h"

using platform::Key;
using platform::PumpResult;

namespace {

TEST(ScriptedInputTest, StepsHoldForTheirPollsThenTheScriptQuits) {
    platform::TestHost host;
    host.input().setIdleTail(2);
    host.input().hold({Key::Left}, 2).hold({Key::Enter}, 1);
    auto& window = host.window();
    int code = -1;
    std::vector<bool> left, enter;
    PumpResult result;
    while ((result = window.pumpOne(code)) != PumpResult::Quit) {
        left.push_back(host.input().keyHeld(Key::Left));
        enter.push_back(host.input().keyHeld(Key::Enter));
    }
    EXPECT_EQ(left, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(enter, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(code, 0);
}

TEST(ScriptedInputTest, HoldUntilFollowsVirtualTime) {
    platform::TestHost host(1000);
    host.input().holdUntil(platform::Controls::of({Key::Down}), 1100).quit(3);
    int code = 0;
    int polls = 0;
    while (host.window().pumpOne(code) != PumpResult::Quit) {
        EXPECT_TRUE(host.input().keyHeld(Key::Down));
        host.clock().advance(30);
        ++polls;
    }
    EXPECT_EQ(polls, 4);  // at 1000, 1030, 1060, 1090
    EXPECT_EQ(code, 3);
}

TEST(ScriptedInputTest, PostedQuitComesFirst) {
    platform::TestHost host;
    host.input().hold({Key::X}, 10);
    host.window().create("t", 0, 0, 1, 1);
    host.window().destroy();
    int code = -1;
    EXPECT_EQ(host.window().pumpOne(code), PumpResult::Quit);
    EXPECT_EQ(code, 0);
}

TEST(FrameCaptureTest, EveryScreenFormatReadsBackAsRgb) {
    // One pixel each of pure red, green, blue and white, in each format.
    const uint16_t p565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint8_t p888[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    const uint32_t p8888[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFFFF};
    struct Case {
        platform::PixelFormat format;
        const void* pixels;
        int pitch;
    };
    const Case cases[] = {{platform::PixelFormat::Rgb565, p565, 8},
                          {platform::PixelFormat::Rgb888, p888, 12},
                          {platform::PixelFormat::Xrgb8888, p8888, 16}};
    for (const auto& c : cases) {
        platform::FrameView view{c.pixels, 4, 1, c.pitch, c.format};
        auto frame = platform::captureFrame(view);
        EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}))
            << "format " << static_cast<int>(c.format);
    }
}

TEST(FrameCaptureTest, KeepsTheLatestFramesWithTheirTime) {
    platform::TestHost host(500);
    host.window().keepFrames = 2;
    uint32_t pixel = 0;
    platform::FrameView view{&pixel, 1, 1, 4, platform::PixelFormat::Xrgb8888};
    for (uint32_t i = 0; i < 5; ++i) {
        pixel = i;
        host.window().present(view);
        host.clock().advance(10);
    }
    ASSERT_EQ(host.window().frames().size(), 2u);
    EXPECT_EQ(host.window().presentedCount(), 5u);
    EXPECT_EQ(host.window().frames().back().at(0, 0), 4u);
    EXPECT_EQ(host.window().frames().back().tick, 540u);
    EXPECT_EQ(host.window().frames().back().index, 4u);
}

TEST(PngTest, WritesAReadablePng) {
    TempFolder folder;
    std::vector<uint32_t> pixels(8 * 4, 0x336699);
    ASSERT_TRUE(platform::writePng(folder.file("a.png"), pixels.data(), 8, 4));
    std::string bytes = readFileBytes(folder.file("a.png"));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_FALSE(platform::writePng(folder.file("missing/b.png"), pixels.data(), 8, 4));
}

}  // namespace
