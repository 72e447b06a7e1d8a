// A race on the generated demo media shown sharper, wider and with pictures between its
// steps: what the window is given, and that none of it changes the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/pacing.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "render/display2d.h"
#include "render/display_options.h"
#include "render/scene.h"
#include "race_view_fixture.h"
#include "tools/race_runner/race_testkit.h"

namespace {

class SharpView : public RaceViewFixture {
protected:
    // The game's screen (a flip chain in 32 bits) with the scene's device drawing a picture
    // of this layout into its back buffer.
    void useScreen(const rm::PictureLayout& layout, std::unique_ptr<rm::Rasterizer> rasterizer = nullptr) {
        ASSERT_EQ(startDirectDraw(32, 1), 1);
        Surface* back = backBufferSurface();
        rm::RenderTarget target{back->memory.data(), back->width, back->height, back->pitch, back->format};
        const bool card = rasterizer != nullptr;
        auto device = engine3d().CreateDevice(card ? std::move(rasterizer) : rm::makeSoftwareRasterizer(), target);
        device->SetPicture(layout);
        device->SetKeepOnCard(card);
        ASSERT_TRUE(device->ready());
        attachDevice3D(device);
        scene3d().viewport = engine3d().CreateViewport(*device, scene3d().camera, 0, 0, 639, 479);
        scene3d().viewport->SetFront(1.0f);
        scene3d().viewport->SetBack(9999.0f);
    }
    void drawCourseAndCars() {
        raceDrawing().beginFrame();
        drawCourse(*race->course, *race->cars[kPlayerSlot]);
        for (int i = 0; i < race->carCount; ++i) raceDrawing().renderCar(*race->cars[i]);
        raceDrawing().endFrame();
    }
    void save(const platform::CapturedFrame& frame, const std::string& name) {
        platform::writePng(std::string(VELMOR_MEDIA_DIR) + "/../" + name, frame.pixels.data(), frame.width, frame.height);
    }
    void SetUp() override {
        RaceViewFixture::SetUp();
        // The race reads the controls as it steps: held up, never a quit.
        host.input().release(1 << 30);
    }
    void TearDown() override {
        releaseDisplay();
        RaceViewFixture::TearDown();
    }
    platform::TestHost host;
};

// Where the car's pixels are: those that differ from the same view without it.
struct CarSpot {
    int count = 0;
    float x = 0, y = 0;
};
CarSpot carSpot(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, int width) {
    CarSpot spot;
    double sx = 0, sy = 0;
    for (size_t i = 0; i < with.size() && i < without.size(); ++i) {
        if ((with[i] & 0xFFFFFF) == (without[i] & 0xFFFFFF)) continue;
        ++spot.count;
        sx += static_cast<double>(i % static_cast<size_t>(width));
        sy += static_cast<double>(i / static_cast<size_t>(width));
    }
    if (spot.count) {
        spot.x = static_cast<float>(sx / spot.count);
        spot.y = static_cast<float>(sy / spot.count);
    }
    return spot;
}

TEST_F(SharpView, SharpAndWidePicturesKeepTheViewAndThe2DOverIt) {
    ASSERT_EQ(setupRace(*race, 20, 0, 0), 1);
    drive(30);
    // The same frame as the game shows it today, and twice as tall in 21:9.
    useScreen({640, 480, 0, 640});
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    drawCourseAndCars();
    presentFrame();
    ASSERT_FALSE(host.window().frames().empty());
    platform::CapturedFrame plain = host.window().frames().back();
    ASSERT_EQ(plain.width, 640);
    save(plain, "sharpview-640x480.png");

    DisplayOptions wide{2, WideView::Wide21x9, 0};
    rm::PictureLayout layout = pictureLayoutFor(wide, 0);
    ASSERT_EQ(layout.height, 960);
    ASSERT_EQ(layout.areaWidth, 1280);
    useScreen(layout);
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    drawCourseAndCars();
    // A 2D box over the 3D picture, as the pause menu is drawn.
    Surface* back = backBufferSurface();
    ASSERT_TRUE(platform::fillRect(back, 240, 208, 160, 64, 0x00FF00FF));
    presentFrame();
    ASSERT_TRUE(platform::sharpPictureShown());
    platform::CapturedFrame sharp = host.window().frames().back();
    ASSERT_EQ(sharp.width, layout.width);
    ASSERT_EQ(sharp.height, 960);
    save(sharp, "sharpview-2x-21x9.png");

    // The 2D box shows exactly, enlarged; the middle 4:3 shows the same view as the plain
    // frame (compared by the halves' average colour over rows), and the sides show road.
    for (int y = 208 * 2; y < 272 * 2; y += 7)
        for (int x = layout.areaX + 240 * 2; x < layout.areaX + 400 * 2; x += 5)
            ASSERT_EQ(sharp.at(x, y), 0xFF00FFu) << x << "," << y;
    int near = 0, total = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            if (x >= 236 && x < 404 && y >= 204 && y < 276) continue;
            uint32_t a = plain.at(x, y), b = sharp.at(layout.areaX + 2 * x + 1, 2 * y + 1);
            int d = std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF));
            near += d < 48;
            ++total;
        }
    EXPECT_GT(near, total * 85 / 100) << "the middle of the wide picture is the plain view";
    int road = 0;
    for (int y = 700; y < 960; y += 8)
        for (int x = 0; x < layout.areaX; x += 8) road += sharp.at(x, y) != 0;
    EXPECT_GT(road, 0) << "nothing drawn at the left side";

    // A flip with no new picture shows the plain screen again (a menu after the race).
    presentFrame();
    EXPECT_FALSE(platform::sharpPictureShown());
    EXPECT_EQ(host.window().frames().back().width, 640);
}

TEST_F(SharpView, InBetweenPicturesShowTheCarBetweenItsTwoSteps) {
    ASSERT_EQ(setupRace(*race, 20, 0, 0), 1);
    drive(30);
    host.window().keepFrames = 64;
    displayOptions.inBetweenRate = 100;
    useScreen({640, 480, 0, 640});
    scene3d().viewport->SetKeepSteps(true);
    // A camera that stays where it is, so the car moves on the screen.
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    drawCourseAndCars();
    presentFrame();
    std::vector<uint32_t> first = host.window().frames().back().pixels;
    const uint64_t before = host.window().frames().back().index;
    for (int i = 0; i < 4; ++i) drive(1);
    armDeadline(45);
    drawCourseAndCars();
    raceDrawing().waitForFlip(45);
    presentFrame();
    std::vector<uint32_t> second = host.window().frames().back().pixels;
    std::vector<platform::CapturedFrame> between;
    for (const auto& f : host.window().frames())
        if (f.index > before && f.pixels != second) between.push_back(f);
    ASSERT_GE(between.size(), 3u) << "pictures shown between the two steps";

    // The view without the car, for where the car is in each.
    displayOptions.inBetweenRate = 0;
    scene3d().viewport->SetKeepSteps(false);
    raceDrawing().beginFrame();
    drawCourse(*race->course, *race->cars[kPlayerSlot]);
    std::vector<uint32_t> course;
    ASSERT_TRUE(scene3d().device->UpdatePicture(course));
    CarSpot a = carSpot(first, course, 640), b = carSpot(second, course, 640);
    ASSERT_GT(a.count, 500);
    ASSERT_GT(b.count, 500);
    ASSERT_GT(std::abs(a.y - b.y), 4.0f) << "the car moved too little to see";
    float last = a.y;
    for (const auto& f : between) {
        CarSpot c = carSpot(f.pixels, course, 640);
        SCOPED_TRACE(f.index);
        EXPECT_GT(c.count, 500);
        EXPECT_GT(c.y, std::min(a.y, b.y) - 0.5f);
        EXPECT_LT(c.y, std::max(a.y, b.y) + 0.5f);
        // Further on with every picture.
        EXPECT_GE((c.y - last) * (b.y - a.y), -0.5f);
        last = c.y;
    }
    EXPECT_NE(between.front().pixels, first);
}

// "native": as tall as the window shows the picture, and from the next frame on as tall as
// it shows it after a resize; the frame the screen still owes comes off the card first.
TEST_F(SharpView, NativePicturesAreAsTallAsTheWindowShowsThem) {
    const struct {
        int width, height;
        WideView wide;
        int expected;
    } kWindows[] = {
        {1920, 1080, WideView::Off, 1080},
        {1920, 1080, WideView::Wide21x9, 822},    // narrower than a 21:9 picture of 1080 lines
        {1280, 1024, WideView::Wide16x9, 720},
        {2560, 1440, WideView::Wide16x10, 1440},
    };
    for (const auto& w : kWindows) {
        host.window().fakeDrawable = platform::Rect{0, 0, w.width, w.height};
        EXPECT_EQ(nativePictureHeight({0, w.wide, 0}), w.expected) << w.width << "x" << w.height;
    }
    host.window().fakeDrawable.reset();  // not known yet: the desktop's height, when told
    EXPECT_EQ(nativePictureHeight({0, WideView::Off, 0}), 0);
    EXPECT_EQ(pictureLayoutFor({0, WideView::Off, 0}, 0).height, 480);

    auto gl = platform::makeGlRasterizer();
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    displayOptions = {0, WideView::Wide16x9, 0};
    host.window().fakeDrawable = platform::Rect{0, 0, 1280, 720};
    ASSERT_EQ(setupRace(*race, 20, 0, 0), 1);
    drive(30);
    useScreen(pictureLayoutFor(displayOptions, nativePictureHeight(displayOptions)), std::move(gl));
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    drawCourseAndCars();
    EXPECT_EQ(scene3d().device->pictureLayout().width, 1280);
    presentFrame();  // the test host's window takes no pictures from the card: composed
    EXPECT_EQ(host.window().frames().back().width, 1280);
    drawCourseAndCars();  // owed to the back buffer
    Surface* back = backBufferSurface();
    std::vector<uint8_t> before = back->memory;
    host.window().fakeDrawable = platform::Rect{0, 0, 2560, 1440};
    drawCourseAndCars();
    EXPECT_NE(back->memory, before);  // the owed frame was settled
    EXPECT_EQ(scene3d().device->pictureLayout().width, 2560);
    EXPECT_EQ(scene3d().device->pictureLayout().height, 1440);
    presentFrame();
    EXPECT_EQ(host.window().frames().back().width, 2560);
}

// The race's checksums, frame by frame, whatever the picture's size and shape and whether
// pictures are shown between the steps.
TEST_F(SharpView, RaceChecksumsDoNotDependOnHowItIsShown) {
    releaseScene3D();  // the runner makes its own scene
    racekit::RunOptions plain;
    plain.courseId = 20;
    plain.fieldKind = 1;
    plain.realCourse = true;
    plain.quitAfterSections = 40;
    racekit::RunResult expected = racekit::runFixtureRace(plain, media);
    ASSERT_TRUE(expected.setUp);
    ASSERT_GT(expected.firstPass.size(), 200u);
    const DisplayOptions cases[] = {
        {1, WideView::Off, 60},
        {2, WideView::Wide21x9, 0},
        {1, WideView::Wide16x10, 120},
    };
    for (const DisplayOptions& shown : cases) {
        SCOPED_TRACE(shown.renderScale * 1000 + static_cast<int>(shown.wide) * 100 + shown.inBetweenRate);
        racekit::RunOptions options = plain;
        options.display = shown;
        racekit::RunResult result = racekit::runFixtureRace(options, media);
        EXPECT_EQ(result.firstPass, expected.firstPass);
        EXPECT_EQ(result.outcome, expected.outcome);
    }
}

}  // namespace
