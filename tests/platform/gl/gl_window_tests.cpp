// A frame kept on the card drawn straight into the game's real window (SDL on the X display
// xvfb-run gives), read back from the X server: the right way up, filling the window's
// picture area, with black side bars where the window is wider.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gl/gl_rasterizer.h"
#include "platform/window/sdl_window.h"

// Last: Xlib's macros (None, Bool) would clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace platform;
using namespace platform::rm;

namespace {

// What the window shows now, 0x00RRGGBB, top row first, as the X server has it; empty when
// it cannot be read.
std::vector<uint32_t> windowPixels(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    XSync(info.info.x11.display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

TEST(GlWindow, AKeptFrameIsDrawnIntoTheGameWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SdlWindowSystem& windows = sdlWindowSystem();
    if (!windows.create("gl-window-test", 0, 0, 320, 240)) GTEST_SKIP() << "no window";
    auto gl = makeGlRasterizer();
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    if (!(SDL_GetWindowFlags(windows.sdlWindow()) & SDL_WINDOW_OPENGL)) GTEST_SKIP() << "the window draws in software";

    // A 4:3 picture twice the target's size: red above, blue below.
    std::vector<uint32_t> target(64 * 48, 0);
    Engine engine;
    auto device = engine.CreateDevice(std::move(gl), {target.data(), 64, 48, 64 * 4, PixelFormat::Xrgb8888});
    device->SetPicture({128, 96, 0, 128});
    device->SetKeepOnCard(true);
    auto scene = engine.CreateFrame(nullptr);
    scene->SetSceneBackground(0x0000FF);
    auto camera = engine.CreateFrame(scene.get());
    auto model = engine.CreateFrame(scene.get());
    auto mesh = engine.CreateMeshBuilder();
    Vector corners[4] = {{-4, 4, 4}, {4, 4, 4}, {4, 0, 4}, {-4, 0, 4}};
    int faces[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    mesh->AddFaces(4, corners, 0, nullptr, faces, std::size(faces));
    mesh->SetColor(0xFFFF0000);
    model->AddVisual(mesh);
    auto viewport = engine.CreateViewport(*device, camera, 0, 0, 64, 48);
    viewport->SetBack(100);
    viewport->Clear();
    viewport->Render(*model);
    ASSERT_TRUE(device->Update());
    EXPECT_EQ(target[0], 0u);  // nothing read back
    const auto kept = device->TakeKept();
    ASSERT_NE(kept, nullptr);

    const struct {
        int width, height;
        int barWidth;  // black at each side
    } kWindows[] = {{320, 240, 0}, {480, 240, 80}};
    for (const auto& w : kWindows) {
        SCOPED_TRACE(w.width);
        windows.place(0, 0, w.width, w.height, false);
        SDL_PumpEvents();
        ASSERT_TRUE(device->ShowKept(*kept, false, false));
        int width = 0, height = 0;
        std::vector<uint32_t> shown = windowPixels(windows.sdlWindow(), width, height);
        if (shown.empty()) GTEST_SKIP() << "the window cannot be read";
        ASSERT_EQ(width, w.width);
        ASSERT_EQ(height, w.height);
        const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * width + x]; };
        EXPECT_EQ(at(width / 2, 10), 0xFF0000u);
        EXPECT_EQ(at(width / 2, height - 10), 0x0000FFu);
        EXPECT_EQ(at(w.barWidth + 2, height - 10), 0x0000FFu);
        if (w.barWidth > 0) {
            EXPECT_EQ(at(w.barWidth / 2, height / 2), 0u);
            EXPECT_EQ(at(width - w.barWidth / 2, height / 2), 0u);
        }
    }
    device.reset();
    windows.destroy();
}

// Plain 2D frames are enlarged filtered or to the nearest pixel, as the smooth-display
// option says: a black and a white pixel side by side, eighty times as wide.
TEST(GameWindow, TwoDFramesAreEnlargedAsTheSmoothDisplayOptionSays) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SdlWindowSystem& windows = sdlWindowSystem();
    if (!windows.create("window-scaling-test", 0, 0, 160, 80)) GTEST_SKIP() << "no window";
    windows.place(0, 0, 160, 80, false);
    const uint32_t frame[2] = {0x000000, 0xFFFFFF};
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear" : "nearest");
        windows.setSmoothScaling(linear);
        windows.present({frame, 2, 1, 8, PixelFormat::Xrgb8888});
        SDL_PumpEvents();
        int width = 0, height = 0;
        std::vector<uint32_t> shown = windowPixels(windows.sdlWindow(), width, height);
        if (shown.empty()) GTEST_SKIP() << "the window cannot be read";
        ASSERT_EQ(width, 160);
        const uint32_t left = shown[static_cast<size_t>(40) * width + 70] & 0xFF;
        const uint32_t right = shown[static_cast<size_t>(40) * width + 90] & 0xFF;
        if (linear) {
            EXPECT_GT(left, 0x10u);  // a blend of both
            EXPECT_LT(right, 0xF0u);
        } else {
            EXPECT_EQ(left, 0x00u);
            EXPECT_EQ(right, 0xFFu);
        }
    }
    windows.destroy();
}

}  // namespace
