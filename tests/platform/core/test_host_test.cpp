// The test host itself: the services it installs and puts back, scripted input steps, the
// end of a script, a second start's request, frame capture in every screen format, and PNG
// output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/popup/popup.h"
#include "platform/testhost/test_host.h"
#include "platform/window/single_instance.h"
#include "support/temp_folder.h"

using platform::Key;
using platform::PumpResult;

namespace {

// Each host installs its own clock, input and window system while it lives. Destroying the inner
// host must hand back the outer host's services, not the ones found before any host.
TEST(TestHostTest, InstallsItsServicesWhileItLivesAndPutsBackWhatItFound) {
    // Taken before any host exists, so the end of the test can check that the services found at
    // the start come back.
    platform::Clock& steady = platform::clock();
    platform::WindowSystem& sdl = platform::windowSystem();
    {
        platform::TestHost outer;
        {
            // Built while the outer host lives, so what it finds, and must put back, is the outer
            // host's services.
            platform::TestHost inner;
            EXPECT_EQ(&platform::clock(), &inner.clock());
            EXPECT_EQ(&platform::input(), &inner.input());
            EXPECT_EQ(&platform::windowSystem(), &inner.window());
        }
        EXPECT_EQ(&platform::clock(), &outer.clock());
        EXPECT_EQ(&platform::input(), &outer.input());
        EXPECT_EQ(&platform::windowSystem(), &outer.window());
        // With a host installed, opening a pop-up gives null: no real pop-up window is made.
        EXPECT_EQ(platform::popupSystem().open("t", 8, 8), nullptr) << "no pop-up under the host";
        // endProcess(7) inside the callable unwinds back to run, which returns 7 in an optional.
        // value_or(-1) makes an empty result fail the comparison.
        EXPECT_EQ(outer.run([] { platform::endProcess(7); }).value_or(-1), 7) << "the end unwinds to the test";
        // A callable that simply returns gives an empty optional, so "ended with a code" is told
        // apart from "returned".
        EXPECT_FALSE(outer.run([] {}).has_value());
    }
    EXPECT_EQ(&platform::clock(), &steady);
    EXPECT_EQ(&platform::windowSystem(), &sdl);
}

TEST(TestHostTest, QuestionsAreRecordedAndAnsweredAsTheTestSays) {
    platform::TestHost host;
    // No answer has been set yet, so the first question is answered no.
    EXPECT_FALSE(platform::windowSystem().askYesNo("t", "first?"));
    host.window().yesNoAnswer = true;
    EXPECT_TRUE(platform::windowSystem().askYesNo("t", "second?"));
    // Both questions are recorded in order, whatever the answer; the second member of each entry
    // is the question text.
    ASSERT_EQ(host.window().questions().size(), 2u);
    EXPECT_EQ(host.window().questions()[1].second, "second?");
    // Questions are kept apart from plain messages, so asking adds nothing to messages().
    EXPECT_TRUE(host.window().messages().empty());
}

TEST(TestHostTest, AWatchedInstanceRaisesTheWindowForASecondStart) {
    // The process id makes the instance name unique, so test runs at the same time do not take
    // each other's instance.
    const std::string name = "test-host-raise-" + std::to_string(::getpid());
    platform::TestHost host;
    host.input().release(10);
    platform::SingleInstance running;
    // The first acquire of the name is Primary. The second object below gets Secondary for the
    // same name, which is the second start the watched window must notice.
    ASSERT_EQ(running.acquire(name), platform::SingleInstance::Result::Primary);
    host.window().watchInstance(&running);
    platform::SingleInstance second;
    ASSERT_EQ(second.acquire(name), platform::SingleInstance::Result::Secondary);
    int code = 0;
    // The second start's request arrives as one dispatched event and raises the window once.
    EXPECT_EQ(host.window().pumpOne(code), PumpResult::Dispatched);
    EXPECT_EQ(host.window().raised(), 1);
    EXPECT_EQ(host.window().pumpOne(code), PumpResult::Empty) << "one raise per request";
    // running was declared after host and is destroyed first, so the window's pointer to it is
    // cleared before that happens.
    host.window().watchInstance(nullptr);
}

TEST(ScriptedInputTest, StepsHoldForTheirPollsThenTheScriptQuits) {
    platform::TestHost host;
    // Two idle polls follow the last step before the script quits. Two polls of Left, one of Enter
    // and two idle polls give the five samples checked below.
    host.input().setIdleTail(2);
    // hold returns the input, so steps chain and run in the order given.
    host.input().hold({Key::Left}, 2).hold({Key::Enter}, 1);
    auto& window = host.window();
    int code = -1;
    std::vector<bool> left, enter;
    PumpResult result;
    // Each pump that does not quit is one poll. The keys read right after it show the step that
    // poll reached.
    while ((result = window.pumpOne(code)) != PumpResult::Quit) {
        left.push_back(host.input().keyHeld(Key::Left));
        enter.push_back(host.input().keyHeld(Key::Enter));
    }
    EXPECT_EQ(left, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(enter, (std::vector<bool>{false, false, true, false, false}));
    // Running out of script quits with code 0.
    EXPECT_EQ(code, 0);
}

TEST(ScriptedInputTest, HoldUntilFollowsVirtualTime) {
    // The argument starts the virtual clock at 1000.
    platform::TestHost host(1000);
    host.input().holdUntil(platform::Controls::of({Key::Down}), 1100).quit(3);
    int code = 0;
    int polls = 0;
    while (host.window().pumpOne(code) != PumpResult::Quit) {
        EXPECT_TRUE(host.input().keyHeld(Key::Down));
        // Time moves 30 per poll. At 1120 the hold's time of 1100 has passed, so the next pump
        // takes the quit(3) step.
        host.clock().advance(30);
        ++polls;
    }
    EXPECT_EQ(polls, 4);  // at 1000, 1030, 1060, 1090
    EXPECT_EQ(code, 3);
}

TEST(ScriptedInputTest, PostedQuitComesFirst) {
    platform::TestHost host;
    host.input().hold({Key::X}, 10);
    // Creating and then destroying the window posts a quit, which the pump returns before the ten
    // scripted polls of X.
    host.window().create("t", 0, 0, 1, 1);
    host.window().destroy();
    int code = -1;
    EXPECT_EQ(host.window().pumpOne(code), PumpResult::Quit);
    EXPECT_EQ(code, 0);
}

TEST(FrameCaptureTest, EveryScreenFormatReadsBackAsRgb) {
    // One pixel each of pure red, green, blue and white, in each format.
    const uint16_t p565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    // Three bytes per pixel, in blue, green, red order: the first pixel, red, is {0, 0, 255}.
    const uint8_t p888[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    // White is given with a set top byte, and capture must drop it (0xFFFFFF is expected).
    const uint32_t p8888[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFFFF};
    struct Case {
        platform::PixelFormat format;
        const void* pixels;
        int pitch;
    };
    // Pitch is four pixels times the bytes per pixel: 4×2 = 8, 4×3 = 12 and 4×4 = 16.
    const Case cases[] = {{platform::PixelFormat::Rgb565, p565, 8},
                          {platform::PixelFormat::Rgb888, p888, 12},
                          {platform::PixelFormat::Xrgb8888, p8888, 16}};
    for (const auto& c : cases) {
        // Four pixels wide, one row, read through the pitch and format of the case.
        platform::FrameView view{c.pixels, 4, 1, c.pitch, c.format};
        auto frame = platform::captureFrame(view);
        // Every format comes back as 0xRRGGBB with the top byte clear.
        EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}))
            << "format " << static_cast<int>(c.format);
    }
}

TEST(FrameCaptureTest, KeepsTheLatestFramesWithTheirTime) {
    platform::TestHost host(500);
    // Only the two latest frames are kept, while every present is still counted.
    host.window().keepFrames = 2;
    uint32_t pixel = 0;
    platform::FrameView view{&pixel, 1, 1, 4, platform::PixelFormat::Xrgb8888};
    for (uint32_t i = 0; i < 5; ++i) {
        pixel = i;
        // The pixel is read at present time: each kept frame holds the value i it had then.
        host.window().present(view);
        host.clock().advance(10);
    }
    ASSERT_EQ(host.window().frames().size(), 2u);
    EXPECT_EQ(host.window().presentedCount(), 5u);
    EXPECT_EQ(host.window().frames().back().at(0, 0), 4u);
    // The last present happened at i = 4, before that loop's advance, so its tick is 500 + 4 × 10
    // = 540.
    EXPECT_EQ(host.window().frames().back().tick, 540u);
    // Frame indices count presents from zero, so the fifth present has index 4.
    EXPECT_EQ(host.window().frames().back().index, 4u);
}

TEST(PngTest, WritesAReadablePng) {
    TempFolder folder;
    std::vector<uint32_t> pixels(8 * 4, 0x336699);
    // 8 × 4 pixels of one colour, written to a file in the temporary folder.
    ASSERT_TRUE(platform::writePng(folder.file("a.png"), pixels.data(), 8, 4));
    std::string bytes = readFileBytes(folder.file("a.png"));
    ASSERT_GT(bytes.size(), 8u);
    // Bytes 1 to 3 of a PNG file's signature spell "PNG".
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // A folder that does not exist is not made for the file, so writing into it fails.
    EXPECT_FALSE(platform::writePng(folder.file("missing/b.png"), pixels.data(), 8, 4));
}

}  // namespace
