// Meshes, names, textures, animations and rendering through the software device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/rm/rm.h"
#include "platform/rm/software_rasterizer.h"
#include "support/temp_folder.h"

using namespace platform::rm;

TEST(MeshBuilderFaces, NgonsWithNormalsAndBadIndicesRejected) {
    Engine engine;
    auto mesh = engine.CreateMeshBuilder();
    Vector v[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, 0}};
    Vector n[1] = {{0, 0, -1}};
    int faces[] = {5, 0, 0, 3, 0, 4, 0, 2, 0, 1, 0, 3, 0, 0, 1, 0, 2, 0, 0};
    EXPECT_EQ(mesh->AddFaces(5, v, 1, n, faces, std::size(faces)), 2);
    EXPECT_EQ(mesh->GetFaceCount(), 2);
    EXPECT_EQ(mesh->GetFace(0).vertexIndices.size(), 5u);
    EXPECT_EQ(mesh->GetFace(1).normalIndices[2], 0);

    int badVertex[] = {3, 0, 0, 1, 0, 9, 0, 0};
    EXPECT_EQ(mesh->AddFaces(5, v, 1, n, badVertex, std::size(badVertex)), -1);
    int badNormal[] = {3, 0, 0, 1, 1, 2, 0, 0};
    EXPECT_EQ(mesh->AddFaces(5, v, 1, n, badNormal, std::size(badNormal)), -1);
    int truncated[] = {4, 0, 0, 1, 0};
    EXPECT_EQ(mesh->AddFaces(5, v, 1, n, truncated, std::size(truncated)), -1);
    EXPECT_EQ(mesh->GetFaceCount(), 2);
    EXPECT_EQ(mesh->GetVertexCount(), 5);
    EXPECT_TRUE(mesh->SetTextureCoordinates(4, 0.25f, 0.5f));
    EXPECT_FALSE(mesh->SetTextureCoordinates(5, 0, 0));
    mesh->SetColor(0x66FFFFFF);
    EXPECT_EQ(mesh->GetFace(1).color, 0x66FFFFFFu);
}

TEST(NamedObjects, FirstLiveObjectOfANameIsFound) {
    Engine engine;
    auto first = engine.CreateMeshBuilder();
    first->SetName("wheel");
    {
        auto second = engine.CreateFrame(nullptr);
        second->SetName("wheel");
        EXPECT_EQ(engine.GetNamedObject("wheel"), first);
    }
    first.reset();
    EXPECT_EQ(engine.GetNamedObject("wheel"), nullptr);
    auto renamed = engine.CreateFrame(nullptr);
    renamed->SetName("a");
    renamed->SetName("b");
    EXPECT_EQ(engine.GetNamedObject("a"), nullptr);
    EXPECT_EQ(engine.GetNamedObject("b"), renamed);
    EXPECT_EQ(engine.GetNamedObject(""), nullptr);
}

TEST(TextureSearch, SearchPathCaseBlindAndSharedWhileAlive) {
    TempFolder dir;
    std::ofstream(dir.path() + "/Road.BMP") << "x";
    Engine engine;
    int loads = 0;
    engine.SetTextureLoader([&](const std::string& path, int& w, int& h, std::vector<uint32_t>& px) {
        ++loads;
        if (path.find("Road.BMP") == std::string::npos) return false;
        w = 2;
        h = 1;
        px = {0xFF000000u, 0xFFFFFFFFu};
        return true;
    });
    EXPECT_EQ(engine.LoadTexture("road.bmp"), nullptr);
    engine.SetSearchPath("/nonexistent;" + dir.path());
    auto a = engine.LoadTexture("road.bmp");
    ASSERT_NE(a, nullptr);
    auto b = engine.LoadTexture("ROAD.bmp");
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(engine.LoadTexture("missing.bmp"), nullptr);
    a->SetDecalTransparency(true);
    a->SetDecalTransparentColor(0);
    EXPECT_TRUE(a->isTransparentTexel(0xFF000000u));
    EXPECT_FALSE(a->isTransparentTexel(0xFF000001u));

    // With a callback the program gives the textures itself; no folder is searched.
    std::vector<std::string> asked;
    engine.SetLoadTextureCallback([&](const std::string& name) -> std::shared_ptr<Texture> {
        asked.push_back(name);
        return name == "mine.bmp" ? engine.CreateTexture(1, 1, {0xFF123456u}) : nullptr;
    });
    EXPECT_NE(engine.LoadTexture("mine.bmp"), nullptr);
    EXPECT_EQ(engine.LoadTexture("road.bmp"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"mine.bmp", "road.bmp"}));
    EXPECT_EQ(loads, 1);
}

// What the rasterizers sample: a cut-out's keyed texels carry no coverage and the mean
// colour of their visible neighbours (so filtering brings no black into its edges), the
// others full coverage; a picture without decal transparency is sampled as it is, and
// setting the same transparency again changes nothing.
TEST(TextureSearch, CutOutTexelsKeepTheirNeighboursColourWithoutCoverage) {
    Engine engine;
    // A 4 x 2 picture: black (the key) next to red and blue, a black texel among black.
    auto t = engine.CreateTexture(4, 2, {0xFF000000u, 0xFFFF0000u, 0xFF000000u, 0xFF000000u,
                                         0x000000FFu, 0xFF0000FFu, 0xFF000000u, 0xFF000000u});
    EXPECT_EQ(&t->texels(), &t->pixels());
    t->SetDecalTransparency(true);
    uint64_t version = t->version();
    t->SetDecalTransparency(true);
    t->SetDecalTransparentColor(0);
    EXPECT_EQ(t->version(), version);
    const auto& k = t->texels();
    ASSERT_EQ(k.size(), 8u);
    EXPECT_EQ(k[1], 0xFFFF0000u);  // visible: full coverage
    EXPECT_EQ(k[4], 0xFF0000FFu);  // visible whatever alpha the picture gave it
    EXPECT_EQ(k[5], 0xFF0000FFu);
    // Keyed: no coverage, the mean of the visible texels round it (the picture repeats, so
    // with two rows the row above is the row below).
    EXPECT_EQ(k[0] >> 24, 0u);
    EXPECT_EQ(k[0] & 0xFFFFFFu, (0xFFu / 5) << 16 | (4 * 0xFFu / 5));  // one red, four blue
    EXPECT_EQ(k[2] >> 24, 0u);
    EXPECT_EQ(k[2] & 0xFFFFFFu, (0xFFu / 3) << 16 | (2 * 0xFFu / 3));  // one red, two blue
    t->SetDecalTransparency(false);
    EXPECT_EQ(&t->texels(), &t->pixels());
}

TEST(Animations, LinearKeysClosedLoopAndSets) {
    Engine engine;
    auto scene = engine.CreateFrame(nullptr);
    auto frame = engine.CreateFrame(scene.get());
    auto animation = engine.CreateAnimation();
    animation->SetOptions(kAnimationClosed | kAnimationLinearPosition | kAnimationScaleAndRotation |
                          kAnimationPosition);
    animation->AddPositionKey(10, 10, 0, 0);
    animation->AddPositionKey(0, 0, 0, 0);
    float half = 0.5f * 1.5707963f;
    animation->AddRotateKey(0, {1, {0, 0, 0}});
    animation->AddRotateKey(10, {std::cos(half), {0, std::sin(half), 0}});
    animation->SetFrame(frame);
    auto set = engine.CreateAnimationSet();
    set->AddAnimation(animation);

    set->SetTime(5);
    Vector p = frame->GetPosition(scene.get());
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    Vector dir, up;
    frame->GetOrientation(scene.get(), dir, up);
    EXPECT_NEAR(dir.x, std::sin(0.785398f), 1e-3f);
    // Closed: time 12 is time 2 again, and time -3 is time 7.
    set->SetTime(12);
    EXPECT_NEAR(frame->GetPosition(scene.get()).x, 2.0f, 1e-4f);
    set->SetTime(-3);
    EXPECT_NEAR(frame->GetPosition(scene.get()).x, 7.0f, 1e-4f);
    // Open: held at the ends.
    animation->SetOptions(kAnimationOpen | kAnimationPosition);
    set->SetTime(50);
    EXPECT_NEAR(frame->GetPosition(scene.get()).x, 10.0f, 1e-4f);
    // An animation whose frame is gone does nothing.
    scene->DeleteChild(frame.get());
    frame.reset();
    set->SetTime(3);
}

TEST(SoftwareDevice, ClearRenderUpdateIntoTarget) {
    Engine engine;
    std::vector<uint32_t> pixels(64 * 48, 0x123456);
    RenderTarget target{pixels.data(), 64, 48, 64 * 4, platform::PixelFormat::Xrgb8888};
    auto device = engine.CreateDevice(makeSoftwareRasterizer(), target);
    ASSERT_NE(device, nullptr);
    auto scene = engine.CreateFrame(nullptr);
    scene->SetSceneBackground(0x000000);
    auto camera = engine.CreateFrame(scene.get());
    auto viewport = engine.CreateViewport(*device, camera, 16, 12, 32, 24);
    ASSERT_NE(viewport, nullptr);
    viewport->SetBack(100);
    auto model = engine.CreateFrame(scene.get());
    auto mesh = engine.CreateMeshBuilder();
    // A clockwise (front) square filling the view at distance 1/0.5 = 2.
    Vector v[4] = {{-2, 2, 2}, {2, 2, 2}, {2, -2, 2}, {-2, -2, 2}};
    int faces[] = {4, 0, 0, 1, 0, 2, 0, 3, 0, 0};
    ASSERT_EQ(mesh->AddFaces(4, v, 0, nullptr, faces, std::size(faces)), 1);
    mesh->SetColor(0xFFFF0000);
    model->AddVisual(mesh);

    viewport->Clear();
    viewport->Render(*model);
    device->Update();
    EXPECT_EQ(pixels[0], 0x123456u);                   // outside the viewport: untouched
    EXPECT_EQ(pixels[20 * 64 + 30] & 0xFFFFFF, 0xFF0000u);  // inside: the square

    // Seen from behind, the square is culled.
    camera->SetPosition(scene.get(), 0, 0, 4);
    camera->SetOrientation(scene.get(), 0, 0, -1, 0, 1, 0);
    viewport->Clear();
    viewport->Render(*model);
    device->Update();
    EXPECT_EQ(pixels[20 * 64 + 30] & 0xFFFFFF, 0u);
}
