// What devices and viewports keep between frames: finished frames on the graphics card (a
// stand-in with the three pictures the OpenGL rasterizer has), and the steps that pictures
// between two steps are drawn from.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rm/rm.h"
#include "platform/rm/software_rasterizer.h"

using namespace platform::rm;
using platform::Rect;

namespace {

// Three pictures, as the OpenGL rasterizer keeps: a clear fills the chosen one with its colour.
class PictureBank final : public Rasterizer {
public:
    bool begin(int width, int height) override {
        width_ = width;
        pictures_.assign(3, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0));
        current_ = 0;
        return true;
    }
    void clear(const Rect& rect, uint32_t rgb) override {
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
                pictures_[static_cast<size_t>(current_)][static_cast<size_t>(y) * width_ + x] = rgb;
    }
    void draw(const Rect&, const RasterTriangle*, size_t, bool, bool) override {}
    void readBack(const Rect&, const RenderTarget&) override {}
    void readPicture(std::vector<uint32_t>& out) override { out = pictures_[static_cast<size_t>(current_)]; }
    std::string name() const override { return "bank"; }
    int keptPictures() const override { return 3; }
    void drawInto(int index) override { current_ = index; }
    void readKept(int index, std::vector<uint32_t>& out) override { out = pictures_[static_cast<size_t>(index)]; }
    bool showKept(int, bool, bool) override { return true; }

private:
    int width_ = 0, current_ = 0;
    std::vector<std::vector<uint32_t>> pictures_;
};

constexpr int kW = 64, kH = 48;

struct Buffer {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH, 0x404040);
    RenderTarget target() { return {pixels.data(), kW, kH, kW * 4, platform::PixelFormat::Xrgb8888}; }
};

class CardFrames : public ::testing::Test {
protected:
    void SetUp() override {
        device = engine.CreateDevice(std::make_unique<PictureBank>(), a.target());
        device->SetPicture({kW, kH, 0, kW});
        device->SetKeepOnCard(true);
        ASSERT_TRUE(device->keepsOnCard());
        scene = engine.CreateFrame(nullptr);
        viewport = engine.CreateViewport(*device, engine.CreateFrame(scene.get()), 0, 0, kW, kH);
    }
    // A frame of one colour for a buffer, kept on the card.
    std::shared_ptr<const KeptFrame> frame(Buffer& buffer, uint32_t colour) {
        device->SetTarget(buffer.target());
        scene->SetSceneBackground(colour);
        viewport->Clear();
        device->Update();
        return device->TakeKept();
    }
    std::shared_ptr<const KeptFrame> between(uint32_t colour) {
        scene->SetSceneBackground(colour);
        device->BeginBetween();
        viewport->Clear();
        return device->UpdateBetween();
    }
    // Settles the frame into the buffer; the colour the buffer then holds, or none.
    std::optional<uint32_t> settled(const KeptFrame& kept, Buffer& buffer) {
        std::vector<uint32_t> picture;
        if (!device->SettleKept(kept, picture, buffer.target())) return std::nullopt;
        EXPECT_EQ(picture.size(), static_cast<size_t>(kW * kH));
        return buffer.pixels[kW * 10 + 10];
    }
    Engine engine;
    Buffer a, b, c;
    std::shared_ptr<Device> device;
    std::shared_ptr<Frame> scene;
    std::shared_ptr<Viewport> viewport;
};

// A frame held is never drawn over while a picture no frame holds is left; one let go frees
// its picture.
TEST_F(CardFrames, AHeldFramesPictureIsNotDrawnInto) {
    auto red = frame(a, 0xFF0000), green = frame(b, 0x00FF00);
    ASSERT_TRUE(red && green);
    auto blue = between(0x0000FF);
    ASSERT_TRUE(blue);
    EXPECT_NE(red->index, green->index);
    EXPECT_NE(blue->index, red->index);
    EXPECT_NE(blue->index, green->index);
    EXPECT_EQ(a.pixels[0], 0x404040u);  // nothing reaches a buffer before it is settled

    const int freed = blue->index;
    blue.reset();
    auto white = frame(c, 0xFFFFFF);
    EXPECT_EQ(white->index, freed);
    EXPECT_EQ(settled(*red, a), 0xFF0000u);
    EXPECT_EQ(settled(*green, b), 0x00FF00u);
    EXPECT_EQ(settled(*white, c), 0xFFFFFFu);
}

TEST_F(CardFrames, FramesAreLostOnlyWhenTheirPicturesMustBeUsed) {
    {
        SCOPED_TRACE("every picture held: the one drawn longest ago is used");
        auto red = frame(a, 0xFF0000), green = frame(b, 0x00FF00), blue = frame(c, 0x0000FF);
        Buffer d;
        auto white = frame(d, 0xFFFFFF);
        EXPECT_EQ(white->index, red->index);
        EXPECT_EQ(settled(*red, a), std::nullopt);
        EXPECT_FALSE(device->ShowKept(*red, false, false));
        EXPECT_EQ(a.pixels[0], 0x404040u);  // the buffer keeps what it has
        EXPECT_EQ(settled(*green, b), 0x00FF00u);
        EXPECT_EQ(settled(*white, d), 0xFFFFFFu);
    }
    {
        SCOPED_TRACE("new pictures (another size): every kept frame is gone");
        auto red = frame(a, 0xFF0000);
        device->SetPicture({kW * 2, kH * 2, 0, kW * 2});
        EXPECT_EQ(settled(*red, a), std::nullopt);
    }
    {
        SCOPED_TRACE("nothing drawn: nothing kept");
        device->Update();
        EXPECT_EQ(device->TakeKept(), nullptr);
        device->BeginBetween();
        EXPECT_EQ(device->UpdateBetween(), nullptr);
    }
}

// Smooth motion: pictures between two steps go from where the step before had each visual to
// where the last one has it, and only for the same visual.
class Steps : public ::testing::Test {
protected:
    void SetUp() override {
        device = engine.CreateDevice(makeSoftwareRasterizer(), {target.data(), kW, kH, kW * 4, platform::PixelFormat::Xrgb8888});
        device->SetPicture({kW, kH, 0, kW});
        scene = engine.CreateFrame(nullptr);
        viewport = engine.CreateViewport(*device, engine.CreateFrame(scene.get()), 0, 0, kW, kH);
        viewport->SetBack(100);
        viewport->SetKeepSteps(true);
    }
    // A red unit square facing the camera, 4 away, at x; 16 pixels across at that distance.
    struct Model {
        std::shared_ptr<Frame> frame;
        std::shared_ptr<MeshBuilder> mesh;
    };
    Model square(float x) {
        Model m{engine.CreateFrame(scene.get()), engine.CreateMeshBuilder()};
        Vector v[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
        int faces[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
        m.mesh->AddFaces(4, v, 0, nullptr, faces, std::size(faces));
        m.mesh->SetColor(0xFFFF0000);
        m.frame->AddVisual(m.mesh);
        m.frame->SetPosition(scene.get(), x, 0, 4);
        return m;
    }
    void step(const std::vector<const Model*>& drawn) {
        viewport->Clear();
        for (const Model* m : drawn) viewport->Render(*m->frame);
        device->Update();
    }
    // Where the square is in the picture half way between the last two steps: the red
    // columns on the middle row.
    std::vector<int> halfWay() {
        EXPECT_TRUE(viewport->RenderBetween(0.5f));
        std::vector<uint32_t> picture;
        EXPECT_TRUE(device->UpdatePicture(picture));
        std::vector<int> red;
        for (int x = 0; x < kW; ++x)
            if ((picture[static_cast<size_t>(kH / 2) * kW + x] & 0xFFFFFF) == 0xFF0000) red.push_back(x);
        return red;
    }
    static bool covers(const std::vector<int>& columns, int x) {
        return std::find(columns.begin(), columns.end(), x) != columns.end();
    }
    std::vector<uint32_t> target = std::vector<uint32_t>(kW * kH, 0);
    Engine engine;
    std::shared_ptr<Device> device;
    std::shared_ptr<Frame> scene;
    std::shared_ptr<Viewport> viewport;
};

TEST_F(Steps, OneVisualMovesHalfWay) {
    Model m = square(-1);
    step({&m});
    m.frame->SetPosition(scene.get(), 1, 0, 4);
    step({&m});
    const std::vector<int> red = halfWay();
    EXPECT_TRUE(covers(red, 32));
    EXPECT_FALSE(covers(red, 17));
    EXPECT_FALSE(covers(red, 47));
}

// A model released after a step and another made for the next (where the allocator may well
// give it the released one's addresses) is a new visual: drawn where it is, never moved from
// where the released one was.
TEST_F(Steps, AModelMadeAfterOneWasReleasedIsAnotherVisual) {
    Model old = square(-1);
    step({&old});
    const Frame* oldFrame = old.frame.get();
    scene->DeleteChild(old.frame.get());
    old = {};
    Model made = square(1);
    SCOPED_TRACE(made.frame.get() == oldFrame ? "made at the released frame's address" : "made elsewhere");
    step({&made});
    const std::vector<int> red = halfWay();
    EXPECT_TRUE(covers(red, 47));
    EXPECT_FALSE(covers(red, 32));
}

// A visual released after the step that drew it is left out of the pictures after it (and
// nothing is read from where it was).
TEST_F(Steps, AVisualReleasedSinceItsStepIsLeftOut) {
    Model kept = square(-1), gone = square(1);
    step({&kept, &gone});
    step({&kept, &gone});
    scene->DeleteChild(gone.frame.get());
    gone = {};
    const std::vector<int> red = halfWay();
    EXPECT_TRUE(covers(red, 17));
    EXPECT_FALSE(covers(red, 47));
}

}  // namespace
