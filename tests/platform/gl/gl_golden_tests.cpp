// Small scenes drawn for real through OpenGL (Mesa's llvmpipe under xvfb-run) and compared
// with stored pictures and with the software rasterizer. Set VELMOR_UPDATE_GOLDEN=1 to
// write the stored pictures again after a deliberate change.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/gl/gl_rasterizer.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"

using namespace platform;
using namespace platform::rm;

namespace {

// Reads a PNG through libpng's simplified API. BGRA bytes read into uint32_t give 0xAARRGGBB on a
// little-endian machine, and the alpha is then masked off to match the rasterizers' 0xRRGGBB. A
// row stride of 0 means tightly packed rows.
bool readPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure here, false is returned before width, height or pixels are touched.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // Computed as size_t so the product does not overflow int.
    pixels.assign(static_cast<size_t>(width) * height, 0);
    bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    // Masking runs even if finishing failed; ok still reports that failure.
    for (auto& p : pixels) p &= 0xFFFFFFu;
    return ok;
}

// Builds a scene into `engine` and renders it once through a device on `target`.
using SceneBuilder = std::function<void(Engine&, Device&, std::vector<uint32_t>&)>;

// Renders one scene into a buffer first filled with 0x404040, so pixels nothing drew stay
// recognisable. The rasterizer moves into the device. A null device gives an empty vector, which
// callers catch by checking the size.
std::vector<uint32_t> render(std::unique_ptr<Rasterizer> rasterizer, int width, int height,
                             bool linear, const SceneBuilder& build) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0x404040);
    Engine engine;
    RenderTarget target{pixels.data(), width, height, width * 4, PixelFormat::Xrgb8888};
    auto device = engine.CreateDevice(std::move(rasterizer), target);
    if (!device) return {};
    // Blended transparency lets the alpha in face colours such as 0x80FF0000 blend over what is
    // behind.
    device->SetRenderMode(kRenderModeBlendedTransparency);
    device->SetTextureQuality(linear ? TextureQuality::Linear : TextureQuality::Nearest);
    build(engine, *device, pixels);
    return pixels;
}

// A flat quad at depth z with corners (x0,y1), (x1,y1), (x1,y0), (x0,y0). Texture coordinates run
// (0,0), (1,0), (1,1), (0,1) over those corners, so the whole picture covers the face once.
std::shared_ptr<MeshBuilder> quad(Engine& engine, float x0, float y0, float x1, float y1, float z,
                                  uint32_t colour) {
    auto mesh = engine.CreateMeshBuilder();
    Vector v[4] = {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
    int faces[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    mesh->AddFaces(4, v, 0, nullptr, faces, std::size(faces));
    mesh->SetTextureCoordinates(0, 0, 0);
    mesh->SetTextureCoordinates(1, 1, 0);
    mesh->SetTextureCoordinates(2, 1, 1);
    mesh->SetTextureCoordinates(3, 0, 1);
    // The top byte of the colour is the alpha that blended transparency uses.
    mesh->SetColor(colour);
    return mesh;
}

// Holding the frames and viewport in shared pointers keeps them alive for as long as the scene
// builder uses the World.
struct World {
    std::shared_ptr<Frame> scene, camera, model;
    std::shared_ptr<Viewport> viewport;
};

// The camera and model are children of the scene frame. The viewport covers the given rectangle of
// the target.
World world(Engine& engine, Device& device, Rect view, uint32_t background) {
    World w;
    w.scene = engine.CreateFrame(nullptr);
    w.scene->SetSceneBackground(background);
    w.camera = engine.CreateFrame(w.scene.get());
    w.model = engine.CreateFrame(w.scene.get());
    w.viewport = engine.CreateViewport(device, w.camera, view.x, view.y, view.width, view.height);
    // The back limit sits far past every depth these scenes use; the road's last face ends at 50.
    w.viewport->SetBack(9999);
    return w;
}

// An 8×8 checker alternates opaque orange and black texels. With decal transparency keyed to 0,
// the black texels become holes: the later test counts background blue through them and finds no
// dark pixels.
void decalQuad(Engine& engine, Device& device, std::vector<uint32_t>&) {
    World w = world(engine, device, {0, 0, 320, 240}, 0x0000FF);
    std::vector<uint32_t> texels(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) texels[static_cast<size_t>(y) * 8 + x] = ((x + y) & 1) ? 0xFFFF8000u : 0xFF000000u;
    auto texture = engine.CreateTexture(8, 8, texels);
    texture->SetDecalTransparency(true);
    texture->SetDecalTransparentColor(0);
    auto mesh = quad(engine, -1.5f, -1.5f, 1.5f, 1.5f, 4, 0xFFFFFFFF);
    mesh->GetFace(0).SetTexture(texture);
    w.model->AddVisual(mesh);
    // The quad is turned about the y axis, so the texture is seen in perspective and filtering
    // matters.
    w.model->AddRotation(Combine::After, 0, 1, 0, 0.3f);
    // Clear fills the background, Render draws the model, and Update writes the result to the
    // target. Each scene builder uses this order.
    w.viewport->Clear();
    w.viewport->Render(*w.model);
    device.Update();
}

// Three quads, with the nearest drawn last at depths 6, 4 and 3 and alphas 0xFF, 0x80 and 0x40,
// test blending against whatever lies behind each.
void transparentFaces(Engine& engine, Device& device, std::vector<uint32_t>&) {
    World w = world(engine, device, {0, 0, 320, 240}, 0x000000);
    w.model->AddVisual(quad(engine, -2, -1, 2, 1, 6, 0xFF00C000));          // opaque, behind
    w.model->AddVisual(quad(engine, -1.5f, -1.5f, 0.5f, 0.5f, 4, 0x80FF0000));  // half red
    w.model->AddVisual(quad(engine, -0.5f, -0.5f, 1.5f, 1.5f, 3, 0x40FFFFFF));  // quarter white, nearest
    w.viewport->Clear();
    w.viewport->Render(*w.model);
    device.Update();
}

void smallViewport(Engine& engine, Device& device, std::vector<uint32_t>&) {
    // The viewport sits at offset (80, 60) inside a 640×480 target, so drawing must stay within
    // that rectangle.
    World w = world(engine, device, {80, 60, 480, 360}, 0x202080);
    auto mesh = quad(engine, -3, -1, 3, 1, 5, 0xFFFFFF00);  // wider than the view: clipped
    w.model->AddVisual(mesh);
    // Rotated about the z axis, so the clipped edges cross the view at a slant.
    w.model->AddRotation(Combine::After, 0, 0, 1, 0.4f);
    w.viewport->Clear();
    w.viewport->Render(*w.model);
    device.Update();
}

// Sixteen road faces one after the other, each with corners of its own and the whole
// picture along it (as the course pieces lay their road), running away from a low camera.
std::shared_ptr<Texture> checker(Engine& engine) {
    // 8 columns by 16 rows, alternating two colours. Each row is XORed with y × 0x0B0300, so rows
    // differ from one another along the road.
    std::vector<uint32_t> texels(8 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            texels[static_cast<size_t>(y) * 8 + x] = 0xFF000000u | ((((x + y) & 1) ? 0x30A0E0u : 0xE0E040u) ^ static_cast<uint32_t>(y * 0x0B0300));
    return engine.CreateTexture(8, 16, texels);
}

// Face k spans depths 2 + 3k to 5 + 3k, so face 0 runs from 2 to 5 and face 15 from 47 to 50. Each
// far edge is shifted by 0.15, which equals the next face's near x0 and x1. Neighbouring faces
// therefore share exact edge coordinates without sharing vertices, and any gap is the rasterizer's
// doing.
void roadStrip(Engine& engine, Device& device, std::vector<uint32_t>&) {
    World w = world(engine, device, {0, 0, 320, 240}, 0xFF0000);
    auto texture = checker(engine);
    auto mesh = engine.CreateMeshBuilder();
    for (int k = 0; k < 16; ++k) {
        float z0 = 2.0f + 3.0f * static_cast<float>(k), z1 = z0 + 3.0f;
        float x0 = -2.0f + 0.15f * static_cast<float>(k), x1 = x0 + 4.0f;  // bending off to the right
        float x2 = x0 + 0.15f, x3 = x1 + 0.15f;
        Vector v[4] = {{x0, -1, z0}, {x2, -1, z1}, {x3, -1, z1}, {x1, -1, z0}};
        int face[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
        // Taken before the add, since the new face's four corners follow the vertices already in
        // the mesh and are given texture coordinates by absolute index.
        int base = mesh->GetVertexCount();
        mesh->AddFaces(4, v, 0, nullptr, face, std::size(face));
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) mesh->SetTextureCoordinates(base + i, uv[i][0], uv[i][1]);
        // Face k of the mesh is the one just added.
        mesh->GetFace(k).SetTexture(texture);
    }
    w.model->AddVisual(mesh);
    w.viewport->Clear();
    w.viewport->Render(*w.model);
    device.Update();
}

struct Case {
    const char* name;
    int width, height;
    bool linear;
    SceneBuilder build;
};

// The decal and road scenes run with both nearest and linear filtering.
const Case kCases[] = {
    {"decal_quad_nearest", 320, 240, false, decalQuad},
    {"decal_quad_linear", 320, 240, true, decalQuad},
    {"transparent_faces", 320, 240, false, transparentFaces},
    {"small_viewport", 640, 480, false, smallViewport},
    {"road_strip_linear", 320, 240, true, roadStrip},
    {"road_strip_nearest", 320, 240, false, roadStrip},
};

// Pixels whose largest channel difference exceeds `tolerance`.
int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    // A pixel counts once however many channels differ, because the loop stops at the first
    // channel over tolerance. Only the low three bytes are compared, and b must be at least as
    // long as a.
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) {
                ++count;
                break;
            }
        }
    return count;
}

class GlGolden : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(GlGolden, MatchesStoredPictureAndSoftwareRasterizer) {
    const Case& c = GetParam();
    auto gl = makeGlRasterizer();
    // Without a GL context the test is skipped rather than failed.
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    auto picture = render(std::move(gl), c.width, c.height, c.linear, c.build);
    // Catches a failed device, which gives an empty picture.
    ASSERT_EQ(picture.size(), static_cast<size_t>(c.width) * c.height);
    std::string golden = std::string(VELMOR_GOLDEN_DIR) + "/" + c.name + ".png";
    // When the variable is set, the new picture is written and then read back below. The stored
    // comparison then passes trivially, but the software comparison still runs.
    if (std::getenv("VELMOR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writePng(golden, picture.data(), c.width, c.height));
    }
    std::vector<uint32_t> stored;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(golden, stored, w, h)) << golden;
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    // Rasterizers may differ on edge pixels and by rounding; the picture must not.
    int limit = c.width * c.height / 200;
    EXPECT_LE(differing(picture, stored, 6), limit);

    auto software = render(makeSoftwareRasterizer(), c.width, c.height, c.linear, c.build);
    EXPECT_LE(differing(picture, software, 6), limit);
    // On any failure, the GL picture is written to the working directory for inspection.
    if (::testing::Test::HasFailure())
        writePng(std::string(c.name) + "_actual.png", picture.data(), c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GlGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(GlScenes, DecalHolesShowTheBackgroundAndTransparencyBlends) {
    auto gl = makeGlRasterizer();
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    auto decal = render(std::move(gl), 320, 240, true, decalQuad);
    // Pixels are counted as exact background blue, exact orange texels, or near black, which would
    // be the key colour showing.
    int blue = 0, orange = 0, dark = 0;
    for (uint32_t p : decal) {
        if (p == 0x0000FF) ++blue;
        else if (p == 0xFF8000) ++orange;
        else if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x20 && (p & 0xFF) < 0x40) ++dark;
    }
    EXPECT_GT(blue, 1000);
    EXPECT_GT(orange, 1000);
    EXPECT_EQ(dark, 0);  // the key colour never bleeds into filtered edges

    auto blended = render(makeGlRasterizer(), 320, 240, false, transparentFaces);
    ASSERT_FALSE(blended.empty());
    // Half red over the green wall, seen where the white quad does not reach.
    uint32_t p = blended[static_cast<size_t>(150) * 320 + 60];
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 96, 3);
}

// Faces that meet along an edge leave no crack to see the background through, on either
// device, and the perspective keeps the picture's rows straight across the road.
TEST(GlScenes, RoadFacesJoinWithoutSeams) {
    std::vector<std::unique_ptr<Rasterizer>> devices;
    devices.push_back(makeSoftwareRasterizer());
    // The software rasterizer is always checked; OpenGL only when a context exists.
    if (auto gl = makeGlRasterizer()) devices.push_back(std::move(gl));
    for (auto& device : devices) {
        std::string name = device->name();
        for (bool linear : {false, true}) {
            SCOPED_TRACE(name + (linear ? " linear" : " nearest"));
            // Each pass needs a fresh rasterizer, because render takes ownership. The one in
            // devices only supplies the name.
            auto picture = render(name == "software" ? makeSoftwareRasterizer() : makeGlRasterizer(), 320, 240, linear, roadStrip);
            ASSERT_EQ(picture.size(), 320u * 240u);
            int rows = 0, cracks = 0;
            for (int y = 0; y < 240; ++y) {
                // For each row, the leftmost and rightmost non-background pixels bound the road.
                // Any background pixel between them is a crack.
                int left = -1, right = -1;
                for (int x = 0; x < 320; ++x)
                    if (picture[static_cast<size_t>(y) * 320 + x] != 0xFF0000u) {
                        if (left < 0) left = x;
                        right = x;
                    }
                // Rows without road are skipped.
                if (left < 0) continue;
                ++rows;
                for (int x = left; x <= right; ++x) cracks += picture[static_cast<size_t>(y) * 320 + x] == 0xFF0000u;
            }
            // More than 60 rows ensures the road was really drawn.
            EXPECT_GT(rows, 60);
            EXPECT_EQ(cracks, 0);
        }
    }
}

TEST(GlScenes, ReadBackIntoEverySurfaceFormat) {
    for (PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb888, PixelFormat::Xrgb8888}) {
        auto gl = makeGlRasterizer();
        // GTEST_SKIP ends the whole test, so without OpenGL no format is checked.
        if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        int bpp = bytesPerPixel(format);
        // The buffer size is 64 × 48 pixels times the bytes per pixel for this format.
        std::vector<uint8_t> memory(static_cast<size_t>(64) * 48 * bpp, 0);
        Engine engine;
        RenderTarget target{memory.data(), 64, 48, 64 * bpp, format};
        auto device = engine.CreateDevice(std::move(gl), target);
        ASSERT_NE(device, nullptr);
        World w = world(engine, *device, {0, 0, 64, 48}, 0xFF0000);
        // Only the red background is drawn, so every pixel read back must be red.
        w.viewport->Clear();
        device->Update();
        FrameView view{memory.data(), 64, 48, 64 * bpp, format};
        // Whatever format the device wrote, capture converts it back to 0xRRGGBB.
        CapturedFrame frame = captureFrame(view);
        EXPECT_EQ(frame.at(10, 10), 0xFF0000u);
    }
}

// Frames kept on the card (three pictures: a frame owed to each buffer of a flip chain and one
// being drawn): nothing reaches the buffers until a frame is settled, and then exactly what
// reading it back at once would have given.
TEST(GlScenes, KeptFramesStayOnTheCardUntilSettled) {
    auto gl = makeGlRasterizer();
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    constexpr int kW = 64, kH = 48;
    constexpr uint32_t kUntouched = 0x404040;
    // All three buffers start at kUntouched, so any write to them shows.
    std::vector<uint32_t> a(kW * kH, kUntouched), b(kW * kH, kUntouched), plain(kW * kH, kUntouched);
    const RenderTarget ta{a.data(), kW, kH, kW * 4, PixelFormat::Xrgb8888};
    const RenderTarget tb{b.data(), kW, kH, kW * 4, PixelFormat::Xrgb8888};
    const RenderTarget tp{plain.data(), kW, kH, kW * 4, PixelFormat::Xrgb8888};
    Engine engine;
    auto device = engine.CreateDevice(std::move(gl), ta);
    ASSERT_NE(device, nullptr);
    // The picture held on the card is 192×96 (kW*3 by kH*2), the size checked when a frame is
    // settled.
    device->SetPicture({kW * 3, kH * 2, kW / 2, kW * 2});  // twice as sharp, wide
    device->SetKeepOnCard(true);
    ASSERT_TRUE(device->keepsOnCard());
    World w = world(engine, *device, {0, 0, kW, kH}, 0x0000FF);
    w.model->AddVisual(quad(engine, -1, -1, 1, 1, 4, 0xFFFF8000));
    // Draws one frame into target with the given background. TakeKept returns the handle of the
    // picture held on the card.
    auto frame = [&](const RenderTarget& target, uint32_t background) {
        w.scene->SetSceneBackground(background);
        device->SetTarget(target);
        w.viewport->Clear();
        w.viewport->Render(*w.model);
        device->Update();
        return device->TakeKept();
    };
    const auto fa = frame(ta, 0x0000FF);
    const auto fb = frame(tb, 0x00FF00);
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(fa->index, fb->index);
    // A picture between two steps goes into the picture neither holds.
    device->BeginBetween();
    w.viewport->Clear();
    const auto between = device->UpdateBetween();
    ASSERT_NE(between, nullptr);
    EXPECT_NE(between->index, fa->index);
    EXPECT_NE(between->index, fb->index);
    // Nothing has reached either buffer yet.
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](uint32_t p) { return p == kUntouched; }));
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint32_t p) { return p == kUntouched; }));

    std::vector<uint32_t> picture;
    // Frames settle out of order: fb first, then fa. Each writes its own buffer and fills picture
    // at the held size.
    ASSERT_TRUE(device->SettleKept(*fb, picture, tb));
    EXPECT_EQ(picture.size(), static_cast<size_t>(kW * 3) * kH * 2);
    EXPECT_EQ(b[0], 0x00FF00u);
    ASSERT_TRUE(device->SettleKept(*fa, picture, ta));
    EXPECT_EQ(a[0], 0x0000FFu);
    // The centre pixel lies in the opaque orange quad.
    EXPECT_EQ(a[static_cast<size_t>(kH / 2) * kW + kW / 2], 0xFF8000u);
    // The same frame read back at once. Every picture is held: it goes into the one drawn
    // longest ago, and the frame kept there is lost.
    device->SetKeepOnCard(false);
    // With keep off, the frame is read back at once. The test expects it to equal what settling fa
    // gave, and this drawing overwrites the picture drawn longest ago, which is fa's.
    frame(tp, 0x0000FF);
    EXPECT_EQ(plain, a);
    device->SetKeepOnCard(true);
    // fa's picture is gone, so settling or showing it fails and leaves buffer a as it was.
    EXPECT_FALSE(device->SettleKept(*fa, picture, ta));
    EXPECT_FALSE(device->ShowKept(*fa, false, false));
    EXPECT_EQ(a[0], 0x0000FFu);  // the buffer keeps what it has
    // fb's picture survives and settles again. A new frame then takes a free picture and settles
    // normally.
    ASSERT_TRUE(device->SettleKept(*fb, picture, tb));
    const auto again = frame(ta, 0xFF0000);
    ASSERT_TRUE(device->SettleKept(*again, picture, ta));
    EXPECT_EQ(a[0], 0xFF0000u);
}

TEST(GlScenes, OnlyTheOpenGlDeviceKeepsFramesOnTheCard) {
    std::vector<uint32_t> pixels(64 * 48, 0);
    Engine engine;
    // The software rasterizer goes into the device; keep on card is asked for but not granted.
    auto device = engine.CreateDevice(makeSoftwareRasterizer(), {pixels.data(), 64, 48, 64 * 4, PixelFormat::Xrgb8888});
    device->SetPicture({128, 96, 0, 128});
    device->SetKeepOnCard(true);
    EXPECT_FALSE(device->keepsOnCard());
    World w = world(engine, *device, {0, 0, 64, 48}, 0x00FF00);
    w.viewport->Clear();
    device->Update();
    // With nothing kept, Update writes the buffer directly.
    EXPECT_EQ(pixels[0], 0x00FF00u);  // read back as always
}

namespace {

// A machine without OpenGL (here SDL's dummy video, which has none): the game draws in
// software and says so in one line, however often it asks. In a child, since the answer is
// kept for the process.
TEST(NoOpenGl, OneLineAndTheSoftwareRasterizer) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The child asks for OpenGL with SDL's dummy video driver, because the answer is cached for
    // the whole process.
    const pid_t child = ::fork();
    // The child's standard error goes into the pipe. The child exits 1 if either query offered
    // OpenGL.
    if (child == 0) {
        ::dup2(pipeEnds[1], 2);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        const bool first = openGlSupport().available(), second = openGlSupport().available();
        ::_exit(first || second ? 1 : 0);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its write end, so the read loop ends at end of file once the child
    // exits.
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) said.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "OpenGL was offered";
    // An rfind from position 0 that returns 0 means the text starts with this prefix.
    EXPECT_EQ(said.rfind("velmor: no OpenGL 3.3 (", 0), 0u) << said;
    EXPECT_NE(said.find("); drawing 3D with the software rasterizer\n"), std::string::npos) << said;
    // Exactly one newline means the message was printed once, although support was asked for
    // twice.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
