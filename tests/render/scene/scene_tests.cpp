// The scene, the model records and the sequence player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"

#include "core/game_state.h"
#include "platform/rm/software_rasterizer.h"
#include "render/scene.h"
#include "support/temp_folder.h"

namespace {

// Fixture for every scene test. Each test starts from a reset process state and a
// software-rasterized 3D device that draws into the 640x480 XRGB buffer `pixels`. TearDown
// releases the scene again, so no test sees another's models or device.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset first, so that settings and scene left by an earlier test cannot change what
        // createScene builds here.
        platform::resetProcessState();
        // One uint32_t per pixel, all zero, so any pixel the device never touched reads back as 0
        // and drawn pixels can be told apart.
        pixels.assign(640 * 480, 0);
        // The stride is in bytes: 640 pixels x 4 bytes = 2560. The target points into `pixels`, so
        // the vector must keep its size while the device lives.
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
    }
    // The scene is released here, before the members are destroyed, because the device's target
    // still points into `pixels`.
    void TearDown() override { releaseScene3D(); }

    // Writes `text` byte for byte into the test's scratch folder and returns the full path, ready
    // for createModel or createModelInstance.
    std::string writeModel(const std::string& name, const std::string& text) {
        std::string path = dir.path() + "/" + name;
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::vector<uint32_t> pixels;
    // Scratch directory for model and texture files, kept for the whole test.
    TempFolder dir;
};

}  // namespace

// createScene builds its viewport from game.view and picks the texture filter from
// smoothDisplayOption: 1 gives Linear, 0 gives Nearest.
TEST_F(SceneTest, CreateSceneFixesViewportClippingAndSettings) {
    game.smoothDisplayOption = 1;
    ASSERT_EQ(createScene(), 1);
    Scene3D& s = scene3d();
    platform::Rect r = s.viewport->rect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    // The stored width and height come out one less than the 640x480 target, as 639 and 479.
    EXPECT_EQ(r.width, 639);
    EXPECT_EQ(r.height, 479);
    EXPECT_FLOAT_EQ(s.viewport->GetBack(), 9999.0f);
    EXPECT_FLOAT_EQ(s.viewport->GetFront(), 1.0f);
    EXPECT_EQ(s.scene->GetName(), "シーンフレーム");
    EXPECT_EQ(s.camera->GetName(), "カメラフレーム");
    EXPECT_EQ(s.camera->GetParent(), s.scene.get());
    // createScene itself adds no light.
    EXPECT_EQ(s.light, nullptr);
    EXPECT_EQ(s.scene->GetZbufferMode(), rm::ZBufferMode::Enable);
    EXPECT_EQ(s.scene->GetSortMode(), rm::SortMode::FrontToBack);
    EXPECT_EQ(s.device->GetQuality(), 128u);
    EXPECT_EQ(s.device->GetShades(), 8);
    EXPECT_FALSE(s.device->GetDither());
    EXPECT_EQ(s.device->GetTextureQuality(), rm::TextureQuality::Linear);
    EXPECT_EQ(engine3d().GetDefaultTextureColors(), 16);

    // createScene is called a second time without releasing first, and it rebuilds with the new
    // settings.
    game.smoothDisplayOption = 0;
    // The view is {x, y, width, height}: x stays 80 and the width becomes 480 - 1 = 479, the same
    // rule as the full screen.
    game.view = {80, 60, 480, 360};
    ASSERT_EQ(createScene(), 1);
    r = scene3d().viewport->rect();
    EXPECT_EQ(r.x, 80);
    EXPECT_EQ(r.width, 479);
    EXPECT_EQ(scene3d().device->GetTextureQuality(), rm::TextureQuality::Nearest);
}

// The heading table is indexed by whole degrees and holds the unit direction in x and z: 0 gives
// (0, 1), 90 gives x 1, 180 gives z -1, and 30 gives x = sin 30 = 0.5.
TEST_F(SceneTest, HeadingTableAndSetHeadingWrap) {
    ASSERT_EQ(createScene(), 1);
    buildHeadingTable();
    EXPECT_EQ(headingTable[0].x, 0.0f);
    EXPECT_EQ(headingTable[0].z, 1.0f);
    EXPECT_NEAR(headingTable[90].x, 1.0f, 1e-5f);
    EXPECT_NEAR(headingTable[180].z, -1.0f, 1e-5f);
    EXPECT_NEAR(headingTable[270].x, -1.0f, 1e-5f);
    EXPECT_NEAR(headingTable[30].x, 0.5f, 1e-5f);

    std::string path = writeModel("car.x", "Frame Body {\n}\n");
    ModelInstance* car = createModelInstance(path.c_str());
    ASSERT_NE(car, nullptr);
    // setHeading stores the angle wrapped into 0..359: 360 gives 0, -1 gives 359, and 725 - 720
    // gives 5.
    struct Case {
        int in, stored;
    } cases[] = {{360, 0}, {-1, 359}, {90, 90}, {725, 5}};
    for (auto c : cases) {
        setHeading(car, c.in);
        EXPECT_EQ(car->heading, c.stored) << c.in;
    }
    // With heading 90, the root frame's orientation relative to the scene points along +x, the
    // same direction as headingTable[90].
    setHeading(car, 90);
    rm::Vector heading, up;
    car->model->rootFrame->GetOrientation(scene3d().scene.get(), heading, up);
    EXPECT_NEAR(heading.x, 1.0f, 1e-5f);
    // A frozen instance ignores setHeading, so the stored heading stays at 90.
    car->frozen = 1;
    setHeading(car, 10);
    EXPECT_EQ(car->heading, 90);
    destroyModelInstance(car);
}

// createModel returns nullptr for a file that does not exist. A loaded model hangs under the scene
// frame and sits at z -100000 until it is placed.
TEST_F(SceneTest, ModelsLoadFarAwayAndDestroyDetaches) {
    ASSERT_EQ(createScene(), 1);
    EXPECT_EQ(createModel((dir.path() + "/missing.x").c_str()), nullptr);
    std::string path = writeModel("m.x", "Frame A {\n Frame B {\n }\n}\nMesh Top {\n3;0;0;0;,1;0;0;,0;1;0;;\n1;\n3;0,1,2;;\n}\n");
    ModelObject* m = createModel(path.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, 1);
    EXPECT_STREQ(m->sourcePath, path.c_str());
    EXPECT_EQ(m->referenceFrame, scene3d().scene);
    EXPECT_EQ(m->rootFrame->GetParent(), scene3d().scene.get());
    EXPECT_EQ(m->rootFrame->GetZbufferMode(), rm::ZBufferMode::Enable);
    EXPECT_FLOAT_EQ(getModelPosition(m).z, -100000.0f);
    EXPECT_NE(m->visual, nullptr);
    EXPECT_EQ(m->nameTable.count, 2);
    // setModelPosition sets an absolute position and moveModel adds to it: (1,2,3) + (1,1,1) =
    // (2,3,4).
    setModelPosition(m, 1, 2, 3);
    moveModel(m, 1, 1, 1);
    rm::Vector p = getModelPosition(m);
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.z, 4);
    // A weak_ptr can watch frame B without keeping it alive, so expired() shows whether
    // destroyModel freed the whole subtree.
    std::weak_ptr<rm::Frame> b = findFrameByName(m->rootFrame.get(), "B");
    EXPECT_FALSE(b.expired());
    // destroyModel takes away exactly one child of the scene frame: the model's root.
    size_t before = scene3d().scene->GetChildren().size();
    destroyModel(m);
    EXPECT_EQ(scene3d().scene->GetChildren().size(), before - 1);
    EXPECT_TRUE(b.expired());
    // Both destroy functions accept nullptr and do nothing with it.
    destroyModel(nullptr);
    destroyModelInstance(nullptr);
}

TEST_F(SceneTest, FindFrameByNameDepthFirstAndTruncatedNames) {
    ASSERT_EQ(createScene(), 1);
    // Longer than the 30 characters kept in the name table.
    std::string longName = "Frame0_C_AL004_with_a_rather_long_tail";  // 38 characters
    std::string path = writeModel(
        "f.x", "Frame Top {\n Frame Deep {\n  Frame Twin {\n  }\n }\n}\nFrame Twin {\n}\nFrame " + longName + " {\n}\n");
    ModelObject* m = createModel(path.c_str());
    ASSERT_NE(m, nullptr);
    auto deep = findFrameByName(m->rootFrame.get(), "Deep");
    ASSERT_NE(deep, nullptr);
    // The first "Twin" in depth-first order is the grandchild of Top.
    auto twin = findFrameByName(m->rootFrame.get(), "Twin");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetParent(), deep.get());
    // The full 38-character name is not found but its first 30 characters are, so lookups compare
    // against the shortened stored name.
    EXPECT_EQ(findFrameByName(m->rootFrame.get(), longName.c_str()), nullptr);
    EXPECT_NE(findFrameByName(m->rootFrame.get(), longName.substr(0, 30).c_str()), nullptr);
    // The file's top-level frames become children of the model's root frame, not of the scene.
    EXPECT_EQ(findFrameByName(m->rootFrame.get(), "Top")->GetParent(), m->rootFrame.get());
    // The frame itself is not searched.
    EXPECT_EQ(findFrameByName(deep.get(), "Deep"), nullptr);
    EXPECT_EQ(findFrameByName(m->rootFrame.get(), "Nobody"), nullptr);
    destroyModel(m);
}

namespace {

// Keys are times 0, 10, 20, ... so the time shown names the key.
std::vector<int> play(ModelInstance* instance, int ticks) {
    // After each tick, records which key is shown. fillKeys puts key k at time 10k, so
    // animationTime / 10 is the key index; for example, time 20 shows key 2.
    std::vector<int> shown;
    for (int i = 0; i < ticks; ++i) {
        tickSequence(instance);
        shown.push_back(static_cast<int>(instance->model->animationTime) / 10);
    }
    return shown;
}

void fillKeys(AnimationSequence& s) {
    // Fills every slot up to kMaxSequenceKeys, so any key a sequence reaches has a known time.
    for (int k = 0; k < kMaxSequenceKeys; ++k) s.keyTimes[k] = static_cast<float>(k * 10);
}

}  // namespace

// An instance's model has kind 2, where createModel gives kind 1. The tests below set sequences by
// hand and check the keys shown tick by tick.
TEST_F(SceneTest, SimpleSequences) {
    ASSERT_EQ(createScene(), 1);
    std::string path = writeModel("s.x", "Frame T {\n}\n");
    ModelInstance* inst = createModelInstance(path.c_str());
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->model->kind, 2);

    // Loop from key 0 with three steps, one tick each. The keys shown repeat every three ticks as
    // 0, 1, 0.
    AnimationSequence& loop = inst->sequences[1];
    fillKeys(loop);
    loop.count = 3;
    loop.loopStart = 0;
    loop.ticksPerStep = 1;
    selectSequence(inst, 1);
    EXPECT_EQ(play(inst, 8), (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1}));

    // endMode 1 with two ticks per step: each key shows for two ticks (0,0,1,1,2,2), then the
    // sequence holds key 2 and sets finished.
    AnimationSequence& hold = inst->sequences[2];
    fillKeys(hold);
    hold.count = 3;
    hold.endMode = 1;
    hold.ticksPerStep = 2;
    selectSequence(inst, 2);
    EXPECT_EQ(play(inst, 8), (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(inst->finished, 1);
    selectSequence(inst, 2);  // finished: the same index restarts it
    EXPECT_EQ(inst->finished, 0);
    EXPECT_EQ(play(inst, 2), (std::vector<int>{0, 0}));
    selectSequence(inst, 2);  // still playing: left alone
    // It carried on: key 0 had shown for its two ticks, so the third tick moves to key 1.
    EXPECT_EQ(play(inst, 1), (std::vector<int>{1}));

    // In this run, endMode 2 shows the same 0, 1, 0 cycle as the looping sequence.
    AnimationSequence& restart = inst->sequences[3];
    fillKeys(restart);
    restart.count = 3;
    restart.endMode = 2;
    restart.ticksPerStep = 1;
    selectSequence(inst, 3);
    EXPECT_EQ(play(inst, 5), (std::vector<int>{0, 1, 0, 0, 1}));

    // While frozen, tickSequence leaves animationTime unchanged.
    inst->frozen = 1;
    float before = inst->model->animationTime;
    play(inst, 3);
    EXPECT_EQ(inst->model->animationTime, before);
    destroyModelInstance(inst);
}

// Segment entries are used in the order the expected keys show. {2,1,0,2} plays keys 0 to 2 twice,
// then moves to segment 1. {1,1,7,8} plays keys 7 to 8 once and then names itself as the next
// segment, so it repeats.
TEST_F(SceneTest, SegmentedSequence) {
    ASSERT_EQ(createScene(), 1);
    std::string path = writeModel("g.x", "Frame T {\n}\n");
    ModelInstance* inst = createModelInstance(path.c_str());
    ASSERT_NE(inst, nullptr);
    AnimationSequence& s = inst->sequences[4];
    fillKeys(s);
    s.segmented = 1;
    s.ticksPerStep = 1;
    s.segments[0] = {2, 1, 0, 2};
    s.segments[1] = {1, 1, 7, 8};
    s.segments[2] = {1, 99, 0, 0};  // a next segment outside the table falls back to 0
    selectSequence(inst, 4);
    // Selecting starts at key 0 of segment 0; then 1, 2, 0, 1, 2, and on into segment 1.
    EXPECT_EQ(play(inst, 8), (std::vector<int>{1, 2, 0, 1, 2, 7, 8, 7}));
    // The sequence ended up in segment 1.
    EXPECT_EQ(s.current, 1);

    // Segment 1 now hands over to segment 2, whose next value 99 is outside the table.
    s.segments[1] = {1, 2, 7, 7};
    // Selecting another index first makes the following select of 4 start over, instead of being
    // ignored as still playing.
    selectSequence(inst, 0);
    selectSequence(inst, 4);
    s.ticksPerStep = 2;
    // With two ticks per step, key 0, already shown at selection, holds for one more tick. After
    // that, each key lasts two ticks.
    EXPECT_EQ(play(inst, 4), (std::vector<int>{0, 1, 1, 2}));
    destroyModelInstance(inst);
}

// A green quad 10 units along z, spanning x and y from -5 to 5, drawn into a 320x240 view centred
// in the 640x480 target.
TEST_F(SceneTest, RenderModelDrawsIntoTheBackBufferTarget) {
    game.view = {160, 120, 320, 240};
    ASSERT_EQ(createScene(), 1);
    std::string path = writeModel("q.x",
                                  "Material Green {0;1;0;1;;0;0;0;0;;0;0;0;;}\n"
                                  "Mesh Q {\n4;-5;5;10;,5;5;10;,5;-5;10;,-5;-5;10;;\n1;\n4;0,1,2,3;;\n"
                                  "MeshMaterialList {1;1;0;;{Green}}\n}\n");
    ModelObject* m = createModel(path.c_str());
    ASSERT_NE(m, nullptr);
    // The model loads far away, so it has to be placed at the origin to be drawn in view.
    setModelPosition(m, 0, 0, 0);
    clearView();
    renderModel(m->rootFrame.get());
    // renderModel accepts nullptr.
    renderModel(nullptr);
    // The pixels are checked only after updateDevice.
    updateDevice();
    // Index y * 640 + x: the pixel at (320, 240), the middle of the view.
    EXPECT_EQ(pixels[240 * 640 + 320], 0x00FF00u);
    // (10, 10) lies outside the view, which starts at (160, 120), so it stays at the cleared value
    // 0.
    EXPECT_EQ(pixels[10 * 640 + 10], 0u);
    destroyModel(m);
}

// A course of the demo media drawn through the whole path (reader, scene, OpenGL device when
// there is one); the picture is written next to the tests for a look.
TEST_F(SceneTest, DemoCourseDrawsAPicture) {
    // The test is skipped unless the first model file is present in the media folder.
    std::string folder = std::string(VELMOR_MEDIA_DIR) + "/XXX/A01/";
    if (!std::filesystem::exists(folder + "A01_miti.X")) GTEST_SKIP() << "no demo media in this build";
    // The fixture's software scene is released so that the device can be rebuilt on OpenGL when
    // makeGlRasterizer gives a rasterizer, and on software otherwise.
    releaseScene3D();
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    auto gl = platform::makeGlRasterizer();
    bool real = gl != nullptr;
    attachDevice3D(engine3d().CreateDevice(real ? std::move(gl) : rm::makeSoftwareRasterizer(), target));
    ASSERT_EQ(createScene(), 1);
    std::vector<ModelObject*> models;
    // The six models are all placed at the origin, so they keep the positions written in their
    // files.
    for (const char* name : {"A01_miti.X", "A01_P01.x", "A01_R01.x", "A01_b01.x", "A01_P02.x", "A01_R02.x"}) {
        ModelObject* m = createModel((folder + name).c_str());
        ASSERT_NE(m, nullptr) << name;
        setModelPosition(m, 0, 0, 0);
        models.push_back(m);
    }
    // Look along the road from its first vertex.
    rm::Vector a = models[0]->visual ? models[0]->visual->GetVertex(0) : rm::Vector{};
    rm::Vector b = models[0]->visual ? models[0]->visual->GetVertex(std::min(40, models[0]->visual->GetVertexCount() - 1)) : rm::Vector{0, 0, 1};
    Scene3D& s = scene3d();
    s.camera->SetPosition(s.scene.get(), a.x, a.y + 3, a.z);
    s.camera->SetOrientation(s.scene.get(), b.x - a.x, -1, b.z - a.z, 0, 1, 0);
    clearView();
    for (auto* m : models) renderModel(m->rootFrame.get());
    updateDevice();
    int lit = 0;
    // Counts the pixels that are not zero. The check needs more than 640 * 480 / 20 = 15360 of
    // them.
    for (uint32_t p : pixels) lit += p != 0;
    // The file name tells which rasterizer drew the picture.
    platform::writePng(real ? "demo_course_gl.png" : "demo_course_software.png", pixels.data(), 640, 480);
    EXPECT_GT(lit, 640 * 480 / 20);
    for (auto* m : models) destroyModel(m);
}

namespace {

// A 24-bit BMP of w x h pixels given as 0x00RRGGBB, top row first.
void writeBmp(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels) {
    // BMP rows are padded to a multiple of 4 bytes: for w = 2, 6 bytes become 8.
    int stride = (w * 3 + 3) & ~3;
    // 54 header bytes: a 14-byte file header and a 40-byte info header, then h rows of `stride`
    // bytes.
    std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * h, 0);
    // Stores `v` little-endian at byte offset `at`.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // Offset of the pixel data, directly after the two headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height means rows are stored bottom-up.
    put32(22, static_cast<uint32_t>(h));
    file[26] = 1;
    // 24 bits per pixel, with no palette.
    file[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixels[static_cast<size_t>(y) * w + x];
            // The row is flipped: input row y = 0, the top, goes to the last row stored, to match
            // the positive height.
            size_t at = 54 + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3;
            // Stored in blue, green, red order: the low byte of 0x00RRGGBB comes first.
            file[at] = static_cast<uint8_t>(c);
            file[at + 1] = static_cast<uint8_t>(c >> 8);
            file[at + 2] = static_cast<uint8_t>(c >> 16);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
}

}  // namespace

// The file is written as "0Sign.BMP" and the material asks for "0sign.bmp". Its top row is black
// then red.
TEST_F(SceneTest, TexturesComeFromBmpFilesOnTheSearchPath) {
    ASSERT_EQ(createScene(), 1);
    writeBmp(dir.path() + "/0Sign.BMP", 2, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    std::string path = writeModel(
        "t.x",
        "Mesh T {\n4;0;0;0;,1;0;0;,1;1;0;,0;1;0;;\n1;\n4;0,1,2,3;;\n"
        "MeshMaterialList {1;1;0;;Material {1;1;1;1;;0;0;0;0;;0;0;0;;TextureFilename {\"0sign.bmp\";}}}\n"
        "MeshTextureCoords {4;0;0;,1;0;,1;1;,0;1;;}\n}\n");
    setTextureSearchPath(dir.path().c_str());
    EXPECT_EQ(engine3d().GetSearchPath(), dir.path());
    ModelObject* m = createModel(path.c_str());
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->visual, nullptr);
    auto texture = m->visual->GetFace(0).texture;
    ASSERT_NE(texture, nullptr);  // found without regard to case
    EXPECT_EQ(texture->width(), 2);
    // Texel 1 is red, so the texture keeps the top-row-first order that writeBmp flipped on disk.
    EXPECT_EQ(texture->pixels()[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(texture->pixels()[2] & 0xFFFFFF, 0x00FF00u);
    // Decal transparency is on for this texture, whose name begins with '0'.
    EXPECT_TRUE(texture->GetDecalTransparency());
    destroyModel(m);

    // A folder on the virtual drive is searched as the current folder.
    setTextureSearchPath("@:\\XXX\\A01\\");
    EXPECT_EQ(engine3d().GetSearchPath(), ".");
    // Backslashes become forward slashes, and the drive letter is kept as given.
    setTextureSearchPath("c:\\models\\");
    EXPECT_EQ(engine3d().GetSearchPath(), "c:/models/");
}

// The root mesh is a 2x10 quad in the xz plane. Child frame Next holds the same quad moved 10
// along z. The root is then scaled by 1.2 in x and z.
TEST_F(SceneTest, FaceCornersOfAPlacedAndScaledModel) {
    ASSERT_EQ(createScene(), 1);
    std::string path = writeModel(
        "road.x", "Mesh Road {\n4;0;0;0;,0;0;10;,2;0;10;,2;0;0;;\n1;\n4;0,1,2,3;;\n}\n"
                  "Frame Next {\nFrameTransformMatrix {1,0,0,0,0,1,0,0,0,0,1,0,0,0,10,1;;}\n"
                  "Mesh {\n4;0;0;0;,0;0;10;,2;0;10;,2;0;0;;\n1;\n4;0,1,2,3;;\n}\n}\n");
    ModelObject* road = createModel(path.c_str());
    ASSERT_NE(road, nullptr);
    setModelPosition(road, 0, 0, 0);
    // The scale multiplies every corner, including those of the child frame below the root.
    road->rootFrame->AddScale(rm::Combine::Replace, 1.2f, 1, 1.2f);
    rm::Vector corners[8];
    // Two quads of 4 corners each fill exactly the 8 slots.
    ASSERT_EQ(modelFaceCorners(road, 4, corners, 8), 2);
    // Root corner 2 is (2, 0, 10): scaled by 1.2, that gives (2.4, 0, 12).
    EXPECT_FLOAT_EQ(corners[2].x, 2.4f);
    EXPECT_FLOAT_EQ(corners[2].z, 12.0f);
    // Its corner 1, (0, 0, 10), moves to z 20 and scales to 24.
    EXPECT_FLOAT_EQ(corners[5].z, 24.0f);  // the child frame's face, after its own move
    EXPECT_EQ(modelFaceCorners(road, 4, corners, 7), -1);  // no room
    EXPECT_EQ(modelFaceCorners(road, 3, corners, 8), -1);  // not triangles
    EXPECT_EQ(modelFaceCorners(nullptr, 4, corners, 8), -1);
    destroyModel(road);
}
