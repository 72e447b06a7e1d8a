// The `.x` reader: the scanner's rules, the objects it builds and what it survives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <cstring>
#include <string>

#include "platform/rm/rm.h"
#include "platform/testhost/test_host.h"
#include "render/scene.h"
#include "render/xfile.h"
#include "render/xfile/xfile_forms_fixture.h"
#include "support/temp_folder.h"

namespace {

// Test harness: each Load has its own engine and scene frame, and the constructor loads `text` at
// once. run() loads again into the same engine, so meshes kept by the engine outlive a reload.
// child(i) needs a root frame and returns nullptr past the last child.
struct Load {
    rm::Engine engine;
    // Members are built in declaration order, so `engine` exists before CreateFrame is called on
    // it.
    std::shared_ptr<rm::Frame> scene = engine.CreateFrame(nullptr);
    XLoadResult result;

    explicit Load(const std::string& text) { run(text); }
    void run(const std::string& text) {
        result = loadXBuffer(engine, std::vector<char>(text.begin(), text.end()), scene.get());
    }
    std::shared_ptr<rm::Frame> child(size_t i) const {
        auto children = result.rootFrame->GetChildren();
        // An index past the end gives nullptr, so a test can check for a missing frame without
        // throwing.
        return i < children.size() ? children[i] : nullptr;
    }
};

// Textures of any name in `dir` load as one texel of `texel`.
void acceptTextures(Load& l, const TempFolder& dir, uint32_t texel) {
    // Every texture name in `dir` loads as a 1x1 texture of `texel`, whatever the file holds, so
    // the tests can write placeholder files.
    l.engine.SetSearchPath(dir.path());
    l.engine.SetTextureLoader([texel](const std::string&, int& w, int& h, std::vector<uint32_t>& p) {
        w = h = 1;
        p = {texel};
        return true;
    });
}

// The body of a Mesh without its braces: 4 corners of a 2x2 square at z = 0, then 2 triangles
// (0,1,2) and (0,2,3).
const char* kQuad =
    "4;\n-1;1;0;,1;1;0;,1;-1;0;,-1;-1;0;;\n"
    "2;\n3;0,1,2;,3;0,2,3;;\n";

// `after` goes just before the closing brace, where a mesh's child objects belong.
std::string meshText(const std::string& name, const std::string& after = "") {
    return "Mesh " + name + " {\n" + kQuad + after + "}\n";
}

std::string material(const std::string& name, const std::string& rgba, const std::string& texture = "") {
    std::string t = texture.empty() ? "" : "TextureFilename { \"" + texture + "\"; }\n";
    // Colour, then power 5, then zero specular and emissive colours; an empty name makes an
    // unnamed material.
    return "Material " + name + " {\n" + rgba + ";;\n5.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n" + t + "}\n";
}

}  // namespace

// Comments run to the end of their line, whichever line end the file uses.
TEST(XFileScanner, CommentsEndAtEitherLineEnd) {
    // Each line-end style is tried in turn: LF, CRLF, and a lone CR.
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string e = end;
        Load l("xof 0302txt 0064" + e + "// note" + e + "Frame A {" + e + "}" + e + "# more" + e + "Frame B {}" + e);
        // Both frames are found, so each comment ended at its line end and did not swallow the
        // frame after it.
        EXPECT_NE(xlFindObj("A"), nullptr);
        EXPECT_NE(xlFindObj("B"), nullptr);
    }
}

TEST(XFileScanner, FrameWithoutBlankAtTopLevelIsNotAFrame) {
    // "Frame{" with no blank is not read as a frame, so Inner becomes a direct child of the root.
    Load glued("Frame{\n Frame Inner {\n }\n}\n");
    ASSERT_EQ(glued.result.rootFrame->GetChildren().size(), 1u);
    EXPECT_EQ(glued.child(0)->GetName(), "Inner");
    Load spaced("Frame {\n Frame Inner {\n }\n}\n");
    ASSERT_EQ(spaced.result.rootFrame->GetChildren().size(), 1u);
    // With the blank, the frame exists with an empty name and holds Inner.
    EXPECT_EQ(spaced.child(0)->GetName(), "");
    EXPECT_EQ(spaced.child(0)->GetChildren().at(0)->GetName(), "Inner");
}

// The template and Header objects build no frames.
TEST(XFileScanner, RootFarAwayAndFrameMatrixAppliedBefore) {
    Load l(
        "template Frame { <3d82ab46-62da-11cf-ab39-0020af71e433> [...] }\n"
        "Header { 1; 0; 1; }\n"
        "Frame Body {\n FrameTransformMatrix {\n 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;;\n }\n"
        " Frame Wheel {\n  FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1;; }\n }\n}\n");
    ASSERT_TRUE(l.result.success);
    rm::Vector root = l.result.rootFrame->GetPosition(l.scene.get());
    // The root is put at z -100000, relative to the scene.
    EXPECT_FLOAT_EQ(root.z, -100000.0f);
    EXPECT_EQ(l.result.rootFrame->GetName(), "");
    auto body = l.child(0);
    ASSERT_NE(body, nullptr);
    rm::Vector p = body->GetPosition(l.result.rootFrame.get());
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 6);
    auto wheel = body->GetChildren().at(0);
    // Wheel's own offset of 1 adds to Body's 5, giving x 6 relative to the root.
    EXPECT_FLOAT_EQ(wheel->GetPosition(l.result.rootFrame.get()).x, 6);
    // Two names are registered: Body and Wheel.
    EXPECT_EQ(loadNameTable().count, 2);
}

// With no MeshNormals, the mesh gets one zero normal, and every corner of every face points at it.
TEST(XFileMesh, WithoutNormalsEveryNormalIsZero) {
    Load l(meshText("Plain"));
    ASSERT_NE(l.result.visual, nullptr);
    auto& mesh = *l.result.visual;
    EXPECT_EQ(mesh.GetFaceCount(), 2);
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    ASSERT_EQ(mesh.GetNormalCount(), 1);
    EXPECT_EQ(mesh.GetNormal(0).x, 0);
    EXPECT_EQ(mesh.GetNormal(0).z, 0);
    for (int f = 0; f < 2; ++f)
        for (int n : mesh.GetFace(f).normalIndices) EXPECT_EQ(n, 0);
    EXPECT_TRUE(mesh.GetPerspective());
    EXPECT_EQ(mesh.GetName(), "Plain");
}

TEST(XFileMesh, NormalsFollowTheirOwnFaceList) {
    // The normal face list gives face 0 normal 1 at every corner and face 1 normal 0.
    Load l(meshText("N", "MeshNormals {\n2;\n0;0;-1;,0;0;1;;\n2;\n3;1,1,1;,3;0,0,0;;\n}\n"));
    ASSERT_NE(l.result.visual, nullptr);
    EXPECT_EQ(l.result.visual->GetNormalCount(), 2);
    EXPECT_EQ(l.result.visual->GetFace(0).normalIndices[0], 1);
    EXPECT_EQ(l.result.visual->GetFace(1).normalIndices[2], 0);
}

TEST(XFileMesh, ShortMaterialListLastIndexCoversTheRest) {
    std::string list = "MeshMaterialList {\n2;\n1;\n1;;\n" + material("Red", "1.0;0.0;0.0;1.0") +
                       material("Half", "0.0;1.0;0.0;0.5") + "}\n";
    // Three faces, but the material list gives only one face index.
    Load l("Mesh M {\n4;\n0;0;0;,1;0;0;,1;1;0;,0;1;0;;\n3;\n3;0,1,2;,3;0,2,3;,3;1,2,3;;\n" + list + "}\n");
    ASSERT_NE(l.result.visual, nullptr);
    auto& mesh = *l.result.visual;
    ASSERT_EQ(mesh.GetFaceCount(), 3);
    // One index for three faces: all take material 1, whose alpha 0.5 truncates to 127.
    for (int f = 0; f < 3; ++f) EXPECT_EQ(mesh.GetFace(f).color, 0x7F00FF00u);
}

// Blue is defined at the top level and referenced as material 0. White is written inline as
// material 1. The face indices 1,0 give face 0 white and face 1 blue, in 0xAARRGGBB.
TEST(XFileMesh, FaceMaterialsByIndexAndReference) {
    std::string text = material("Blue", "0.0;0.0;1.0;1.0") +
                       "Mesh M {\n" + kQuad + "MeshMaterialList {\n2;\n2;\n1,0;;\n{ Blue }\n" +
                       material("White", "1.0;1.0;1.0;1.0") + "}\n}\n";
    Load l(text);
    ASSERT_NE(l.result.visual, nullptr);
    EXPECT_EQ(l.result.visual->GetFace(0).color, 0xFFFFFFFFu);
    EXPECT_EQ(l.result.visual->GetFace(1).color, 0xFF0000FFu);
}

TEST(XFileMesh, NamedMeshIsSharedAcrossFramesAndLoads) {
    // Frame B declares a second mesh named Shared with 1 vertex and 0 faces.
    std::string text = "Frame A {\n" + meshText("Shared") + "}\nFrame B {\nMesh Shared {\n1;0;0;0;;\n0;;\n}\n}\n";
    Load l(text);
    auto a = l.child(0)->GetVisuals();
    auto b = l.child(1)->GetVisuals();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(b[0]->GetFaceCount(), 2);  // the second declaration's data is discarded
    // A later load finds it in the engine too.
    auto first = a[0];
    // A reload in the same engine finds the mesh from the first load, so the result is the mesh
    // kept in the engine.
    l.run("Mesh Shared {\n1;0;0;0;;\n0;;\n}\n");
    EXPECT_EQ(l.result.visual, first);
}

TEST(XFileMaterial, RepeatedNameUsesTheFirstSlot) {
    // The second Paint is green and textured. A reference to Paint still gets the red first one,
    // and only one table entry and one name are made.
    std::string text = material("Paint", "1.0;0.0;0.0;1.0") + material("Paint", "0.0;1.0;0.0;1.0", "x.bmp") +
                       "Mesh M {\n" + kQuad + "MeshMaterialList {\n1;\n1;\n0;;\n{ Paint }\n}\n}\n";
    Load l(text);
    ASSERT_NE(l.result.visual, nullptr);
    EXPECT_EQ(l.result.visual->GetFace(1).color, 0xFFFF0000u);
    EXPECT_EQ(loadMaterialTable().size(), 1u);
    EXPECT_EQ(loadNameTable().count, 1);
}

TEST(XFileMaterial, TexturesBeginningWithZeroMakeBlackTransparent) {
    TempFolder dir;
    // Placeholder files, so that both texture names exist in the search folder.
    for (const char* name : {"0sign.bmp", "sign.bmp"}) std::ofstream(dir.path() + "/" + name) << "x";
    // An empty load first, so that the engine exists and acceptTextures can set it up before the
    // real text is read.
    Load l("");
    // An opaque black texel, the colour that the '0' rule makes see-through.
    acceptTextures(l, dir, 0xFF000000u);
    std::string text = "Mesh M {\n" + std::string(kQuad) + "MeshMaterialList {\n2;\n2;\n0,1;;\n" +
                       material("", "1;1;1;1", "0sign.bmp") + material("", "1;1;1;1", "sign.bmp") +
                       "}\nMeshTextureCoords {\n4;\n0;0;,1;0;,1;1;,0;1;;\n}\n}\n";
    l.run(text);
    ASSERT_NE(l.result.visual, nullptr);
    auto keyed = l.result.visual->GetFace(0).texture;
    auto opaque = l.result.visual->GetFace(1).texture;
    ASSERT_NE(keyed, nullptr);
    ASSERT_NE(opaque, nullptr);
    // Only the texture whose file name begins with '0' gets decal transparency, with 0 as its
    // transparent colour.
    EXPECT_TRUE(keyed->GetDecalTransparency());
    EXPECT_EQ(keyed->GetDecalTransparentColor(), 0u);
    EXPECT_FALSE(opaque->GetDecalTransparency());
    // Unnamed materials are registered under their texture names.
    EXPECT_NE(xlFindObj("0sign.bmp"), nullptr);
    float u, v;
    // Vertex 2 takes the third pair of texture coordinates, (1, 1).
    ASSERT_TRUE(l.result.visual->GetTextureCoordinates(2, u, v));
    EXPECT_FLOAT_EQ(u, 1);
    EXPECT_FLOAT_EQ(v, 1);
}

TEST(XFileMaterial, TextureCoordinatesDroppedWithoutTexturedMaterial) {
    // No texture loader or search path is set, so missing.bmp gives no texture, and the texture
    // coordinates are dropped along with it.
    Load l("Mesh M {\n" + std::string(kQuad) + "MeshMaterialList {\n1;\n1;\n0;;\n" +
           material("P", "1;1;1;1", "missing.bmp") + "}\nMeshTextureCoords {\n4;\n0;0;,1;0;,1;1;,0;1;;\n}\n}\n");
    ASSERT_NE(l.result.visual, nullptr);
    float u, v;
    l.result.visual->GetTextureCoordinates(2, u, v);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(l.result.visual->GetFace(0).texture, nullptr);
}

TEST(XFileMaterial, TableHoldsAtMost256) {
    std::string text;
    // 300 distinct materials, more than the table holds.
    for (int i = 0; i < 300; ++i) text += material("M" + std::to_string(i), "1;1;1;1");
    Load l(text);
    // Both the material table and the name table stop at 256 entries.
    EXPECT_EQ(loadMaterialTable().size(), 256u);
    EXPECT_EQ(loadNameTable().count, 256);
}

// Light frame names are "Light000", a type letter, then "_RRR_GGG_BBB". S, A and R make lights. An
// unknown letter, a missing colour part, or another prefix makes none.
TEST(XFileLight, FrameNamesMakeLights) {
    struct Case {
        const char* name;
        bool light;
        rm::LightType type;
    } cases[] = {
        {"Light000S_255_128_000", true, rm::LightType::Spot},
        {"Light000A_000_000_000", true, rm::LightType::Ambient},
        {"Light000R_010_020_030", true, rm::LightType::ParallelPoint},
        {"Light000Q_255_255_255", false, rm::LightType::Ambient},
        {"Light000S", false, rm::LightType::Ambient},
        {"Lamp0000S_255_255_255", false, rm::LightType::Ambient},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load l(std::string("Frame ") + c.name + " {\n}\n");
        auto lights = l.child(0)->GetLights();
        ASSERT_EQ(lights.size(), c.light ? 1u : 0u);
        if (!c.light) continue;
        EXPECT_EQ(lights[0]->GetType(), c.type);
        if (c.type == rm::LightType::Spot) {
            EXPECT_FLOAT_EQ(lights[0]->GetUmbra(), 1.2f);
            EXPECT_FLOAT_EQ(lights[0]->GetPenumbra(), 1.5f);
            EXPECT_FLOAT_EQ(lights[0]->GetColor().x, 1.0f);
            // Each colour component becomes (value + 1) / 256: 255 gives 1, 128 gives 129/256, and
            // 0 gives 1/256.
            EXPECT_FLOAT_EQ(lights[0]->GetColor().y, 129.0f / 256.0f);
            EXPECT_FLOAT_EQ(lights[0]->GetColor().z, 1.0f / 256.0f);
        }
    }
}

namespace {
// One animation on frame Target with two position keys: (0,0,0) at t0 and (10,0,0) at t1.
// `options` goes before the key.
std::string animationSet(const std::string& name, int t0, int t1, const std::string& options = "") {
    return "AnimationSet " + name + " {\nAnimation {\n{ Target }\n" + options +
           "AnimationKey {\n2;\n2;\n" + std::to_string(t0) + ";3;0,0,0;;,\n" + std::to_string(t1) +
           ";3;10,0,0;;;\n}\n}\n}\n";
}
std::vector<float> keyTimes(const rm::AnimationSet& set) {
    std::vector<float> times;
    // Only the first animation's position keys are read.
    for (const auto& k : set.animations().at(0)->positionKeys()) times.push_back(k.time);
    return times;
}
}  // namespace

// A set whose keys start below 0 raises its own times and those of every later set by the lowest
// time, and the sets before it keep theirs.
TEST(XFileAnimation, KeyTimeMinimumRaisesThisAndLaterSets) {
    std::string frames = "Frame Target {\n}\n";
    Load unchanged(frames + animationSet("A", 0, 10));
    EXPECT_EQ(keyTimes(*unchanged.result.animationSet), (std::vector<float>{0, 10}));

    rm::Engine engine;
    auto scene = engine.CreateFrame(nullptr);
    std::string text = frames + animationSet("A", 0, 10) + animationSet("B", -10, 5) + animationSet("C", 0, 4);
    // Keep every set: read the file and collect them by loading prefixes would lose the
    // earlier ones, so look at the animations bound to the frame instead.
    XLoadResult r = loadXBuffer(engine, std::vector<char>(text.begin(), text.end()), scene.get());
    // -10 is the lowest key time in the file, taken from set B.
    EXPECT_EQ(loadKeyTimeMinimum(), -10);
    // C's times 0 and 4 are both raised by 10.
    EXPECT_EQ(keyTimes(*r.animationSet), (std::vector<float>{10, 14}));  // C, read last

    Load b(frames + animationSet("A", 0, 10) + animationSet("B", -10, 5));
    // B's times -10 and 5 become 0 and 15, while A, read before B, keeps 0 and 10.
    EXPECT_EQ(keyTimes(*b.result.animationSet), (std::vector<float>{0, 15}));
}

TEST(XFileAnimation, OptionsForcedClosedLinearAndBoundToFrame) {
    Load l("Frame Target {\n}\n" + animationSet("A", 0, 10, "AnimationOptions { 0; 1; }\n"));
    ASSERT_NE(l.result.animationSet, nullptr);
    auto animation = l.result.animationSet->animations().at(0);
    // The options written as 0;1 are not kept: the animation always ends up with 0x36.
    EXPECT_EQ(animation->GetOptions(), 0x36u);
    EXPECT_EQ(animation->GetFrame(), l.child(0));
    // Halfway between the keys at times 0 and 10, x goes from 0 to 10 in a straight line, giving
    // 5.
    l.result.animationSet->SetTime(5);
    EXPECT_FLOAT_EQ(l.child(0)->GetPosition(l.result.rootFrame.get()).x, 5);

    // With no frame named Target, the animation is bound to no frame.
    Load orphan(animationSet("A", 0, 10));
    EXPECT_EQ(orphan.result.animationSet->animations().at(0)->GetFrame(), nullptr);
}

TEST(XFileAnimation, RotationAndScaleKeys) {
    // Key type 0 is a rotation quaternion written as w, x, y, z, type 1 is a scale, and type 7 is
    // not stored as any key here.
    Load l("Frame T {\n}\nAnimationSet S {\nAnimation {\n{ T }\n"
           "AnimationKey {\n0;\n1;\n0;4;0.7071068,0,0.7071068,0;;;\n}\n"
           "AnimationKey {\n1;\n1;\n0;3;2,2,2;;;\n}\n"
           "AnimationKey {\n7;\n1;\n0;3;9,9,9;;;\n}\n}\n}\n");
    auto animation = l.result.animationSet->animations().at(0);
    ASSERT_EQ(animation->rotateKeys().size(), 1u);
    EXPECT_NEAR(animation->rotateKeys()[0].value.v.y, 0.7071068f, 1e-6f);
    ASSERT_EQ(animation->scaleKeys().size(), 1u);
    EXPECT_TRUE(animation->positionKeys().empty());
}

// Keys given as whole matrices (key type 4, as many exporters write them) play back as
// those matrices: scale, rotation and position taken apart and put together again.
TEST(XFileAnimation, MatrixKeysReproduceTheirMatrices) {
    // h = sqrt(0.5): the quaternion (h, (0, h, 0)) is a quarter turn about y.
    const float h = std::sqrt(0.5f);
    // A quarter turn, then half turns about each axis (each one its own way back from the
    // matrix), then no turn.
    const rm::Quaternion turns[] = {{h, {0, h, 0}}, {0, {1, 0, 0}}, {0, {0, 1, 0}}, {0, {0, 0, 1}}, {}};
    const float scales[] = {2, 1, 0.5f, 3, 1};
    std::vector<rm::Matrix4> keys;
    std::string text = "Frame T {\n}\nAnimationSet S {\nAnimation {\n{ T }\nAnimationKey {\n4;\n5;\n";
    for (int k = 0; k < 5; ++k) {
        // Uniform scale times rotation, with (1 + k, 2, 3) written into row 3 as the translation.
        rm::Matrix4 m = rm::Matrix4::scale({scales[k], scales[k], scales[k]}) * rm::Matrix4::fromQuaternion(turns[k]);
        m.setRow(3, {1.0f + k, 2, 3});
        keys.push_back(m);
        // Key k has time 10k and 16 matrix values. The last key ends with ";;;" and the others
        // with ";;,".
        text += std::to_string(10 * k) + ";16;";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) text += std::to_string(m.m[r][c]) + (r == 3 && c == 3 ? ";;" : ",");
        text += k == 4 ? ";\n" : ",\n";
    }
    text += "}\n}\n}\n";
    Load l(text);
    ASSERT_NE(l.result.animationSet, nullptr);
    for (int k = 0; k < 4; ++k) {  // the last key's time wraps to the first in a closed animation
        SCOPED_TRACE(k);
        // At each key's own time, the frame's transform must come back to that key's matrix within
        // 1e-4.
        l.result.animationSet->SetTime(10.0f * k);
        const rm::Matrix4& got = l.child(0)->GetTransform();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], keys[k].m[r][c], 1e-4f) << r << "," << c;
    }
}

TEST(XFileNames, TruncatedToThirtyAndTableFullMessage) {
    // Forty characters, longer than the 30 kept in the name table.
    std::string longName(40, 'N');
    Load l("Frame " + longName + " {\n}\n");
    EXPECT_EQ(xlFindObj(longName.c_str()), nullptr);
    EXPECT_NE(xlFindObj(longName.substr(0, 30).c_str()), nullptr);
    EXPECT_EQ(l.child(0)->GetName(), longName);  // the engine name is whole

    struct Counted final : NameTableFullHandler {
        int messages = 0;
        void nameTableFull() override { ++messages; }
    } counted;
    // The name-table-full notice goes to `counted`, so the test can count how many are sent.
    platform::Install<NameTableFullHandler> installed(counted);
    std::string many;
    // 5002 frames, two more than the 5000 names the table holds.
    for (int i = 0; i < 5002; ++i) many += "Frame F" + std::to_string(i) + " {\n}\n";
    Load full(many);
    EXPECT_EQ(loadNameTable().count, 5000);
    EXPECT_EQ(counted.messages, 1);  // one message for the load, however many names are left out
    full.run(many);
    EXPECT_EQ(counted.messages, 2);  // and one for the next
    EXPECT_EQ(full.result.rootFrame->GetChildren().size(), 5002u);  // the load went on
}

TEST(XFileRobustness, EveryPrefixAndNoiseLoadsAndEnds) {
    // One sample with a material, a light frame, a mesh with every part, and an animation with
    // options and a negative key time, so every kind of object gets cut off somewhere.
    std::string sample = "xof 0302txt 0064\r\n// c\r\n" + material("Red", "1;0;0;1", "0a.bmp") +
                         "Frame Light000S_255_128_000 {\nFrameTransformMatrix {1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;}\n" +
                         meshText("Q", "MeshMaterialList {1;2;0,0;;{Red}}\nMeshNormals {1;0;0;1;;2;3;0,0,0;,3;0,0,0;;}\n"
                                       "MeshTextureCoords {4;0;0;,1;0;,1;1;,0;1;;}\n") +
                         "}\n" + animationSet("A", -5, 10, "AnimationOptions {1;0;}\n");
    // Every cut-off, from 0 bytes to the whole sample, must still load with success.
    for (size_t n = 0; n <= sample.size(); ++n) {
        Load l(sample.substr(0, n));
        ASSERT_TRUE(l.result.success);
    }
    // A fixed seed makes the 200 noisy rounds the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string noisy = sample;
        for (int k = 0; k < 8; ++k)
            noisy[random() % noisy.size()] = static_cast<char>("{};,.-0123456789 \"#/\r\nFrameMesh"[random() % 32]);
        Load l(noisy);
        ASSERT_TRUE(l.result.success);
    }
    // Counts far larger than the file.
    Load huge("Mesh H {\n2000000000;\n1;2;3;;\n2000000000;\n2000000000;0,1;;\n}\n");
    EXPECT_TRUE(huge.result.success);
    std::string nested;
    // 2000 frames opened and never closed.
    for (int i = 0; i < 2000; ++i) nested += "Frame {\n";
    Load deep(nested);
    EXPECT_TRUE(deep.result.success);
}

// Layouts the game's own files never use but other exporters write: a mesh's parts in any
// order and mixed with parts the game has no use for, objects of any kind inside frames
// and materials, the texture name spelled "TextureFileName", keywords in other letter
// cases, the frame matrix after the children, the animated frame named after the keys.
TEST(XFileStandard, LayoutsOfOtherExportersReadAsTheyLook) {
    TempFolder dir;
    std::ofstream(dir.path() + "/t.bmp") << "x";
    // One zero normal, used at every corner of both faces.
    const std::string normals = "MeshNormals {\n1;\n0;0;-1;;\n2;\n3;0,0,0;,3;0,0,0;;\n}\n";
    const std::string coords = "MeshTextureCoords {\n4;\n0;0;,1;0;,1;1;,0;1;;\n}\n";
    const std::string extras = "VertexDuplicationIndices {\n4;\n4;\n0,1,2,3;;\n}\n"
                               "MeshVertexColors {\n1;\n0;1;0;0;1;;;\n}\n";
    // The texture is spelled "TextureFileName", and an EffectInstance is placed inside the
    // material before it.
    const std::string list = "MeshMaterialList {\n1;\n2;\n0,0;;\n"
                             "Material Red {\n1;0;0;1;;\n5;\n0;0;0;;\n0;0;0;;\n"
                             "EffectInstance { \"shader.fx\"; EffectParamString { \"a\"; \"b\"; } }\n"
                             "TextureFileName { \"t.bmp\"; }\n}\n}\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"parts in the game's order", meshText("M", list + normals + coords)},
        {"texture coordinates and normals first", meshText("M", coords + normals + list)},
        {"other parts between", meshText("M", extras + normals + extras + list + coords + extras)},
        {"keywords in capitals", "MESH M {\n" + std::string(kQuad) + "MESHTEXTURECOORDS {\n4;\n0;0;,1;0;,1;1;,0;1;;\n}\n" +
                                     list + "}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load l("");
        acceptTextures(l, dir, 0xFFFFFFFFu);
        l.run(c.text);
        ASSERT_NE(l.result.visual, nullptr);
        const auto& mesh = *l.result.visual;
        ASSERT_EQ(mesh.GetFaceCount(), 2);
        for (int f = 0; f < 2; ++f) {
            // Each layout must give both faces the red material and the texture.
            EXPECT_EQ(mesh.GetFace(f).color, 0xFFFF0000u) << f;
            EXPECT_NE(mesh.GetFace(f).texture, nullptr) << f;
        }
        float u = 0, v = 0;
        ASSERT_TRUE(mesh.GetTextureCoordinates(2, u, v));
        EXPECT_FLOAT_EQ(u, 1);
        EXPECT_FLOAT_EQ(v, 1);
    }

    // The file uses a lowercase "frame", a SkinWeights and a CustomData inside the frame, the
    // matrix after a child, and an animation key written before its "{ Inner }" reference.
    Load frames("frame Outer {\n Frame Inner {\n }\n SkinWeights { \"Inner\"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
                " CustomData { 1; { Other } { Frame Fake { } } }\n"
                " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 3,4,5,1;; }\n Frame Last {\n }\n}\n"
                "AnimationSet Move {\n Animation {\n  AnimationKey { 2; 2; 0;3;0,0,0;;, 10;3;10,0,0;;; }\n  { Inner }\n }\n}\n");
    auto outer = frames.child(0);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetName(), "Outer");
    ASSERT_EQ(outer->GetChildren().size(), 2u);  // the custom object's contents are not frames
    EXPECT_EQ(outer->GetChildren()[1]->GetName(), "Last");
    // The matrix written after the first child still moves Outer to x 3.
    EXPECT_FLOAT_EQ(outer->GetPosition(frames.result.rootFrame.get()).x, 3);
    // The frame inside CustomData is not registered by name.
    EXPECT_EQ(xlFindObj("Fake"), nullptr);
    ASSERT_NE(frames.result.animationSet, nullptr);
    auto animation = frames.result.animationSet->animations().at(0);
    // The animation is bound to Inner, even though the reference comes after the key.
    EXPECT_EQ(animation->GetFrame(), outer->GetChildren()[0]);
    EXPECT_EQ(animation->positionKeys().size(), 2u);
}

TEST(XFileStandard, EveryAnimationSetIsKeptInFileOrder) {
    std::string text = "Frame Target {\n}\n" + animationSet("Walk", 0, 10) + animationSet("Run", 0, 20) +
                       animationSet("Idle", 0, 30);
    Load l(text);
    // Every set is kept, in file order.
    ASSERT_EQ(l.result.animationSets.size(), 3u);
    EXPECT_EQ(keyTimes(*l.result.animationSets[0]), (std::vector<float>{0, 10}));
    EXPECT_EQ(keyTimes(*l.result.animationSets[1]), (std::vector<float>{0, 20}));
    EXPECT_EQ(l.result.animationSets[2], l.result.animationSet);  // the game plays the last
}

namespace {

// The same small model in every form: a material, a frame with its matrix, a mesh with a
// referenced and an inline textured material and texture coordinates, an animation set.
const char* kSampleText =
    "xof 0302txt 0032\n"
    "template Vector {\n <3d82ab5e-62da-11cf-ab39-0020af71e433>\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}\n"
    "Material Red {\n 1.0;0.0;0.0;1.0;;\n 5.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n}\n"
    "Frame Body {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,5.0,6.0,7.0,1.0;;\n }\n"
    " Mesh Quad {\n  4;\n  -1.0;1.0;0.0;,1.0;1.0;0.0;,1.0;-1.0;0.0;,-1.0;-1.0;0.0;;\n  2;\n  3;0,1,2;,3;0,2,3;;\n"
    "  MeshMaterialList {\n   2;\n   2;\n   0,1;;\n   { Red }\n   Material {\n    0.0;0.0;1.0;0.5;;\n    5.0;\n"
    "    0.0;0.0;0.0;;\n    0.0;0.0;0.0;;\n    TextureFilename {\n     \"t.bmp\";\n    }\n   }\n  }\n"
    "  MeshTextureCoords {\n   4;\n   0.0;0.0;,1.0;0.0;,1.0;1.0;,0.0;1.0;;\n  }\n }\n}\n"
    "AnimationSet Spin {\n Animation {\n  { Body }\n  AnimationKey {\n   2;\n   2;\n   0;3;0.0,0.0,0.0;;,\n"
    "   10;3;4.5,0.0,0.0;;;\n  }\n }\n}\n";

// Token-for-token the same model as kSampleText: integers and floats go in separate list tokens,
// so numbers that sit next to each other in the text are grouped by kind.
xfix::BinaryX sampleBinary(int floatBits) {
    xfix::BinaryX b(floatBits);
    b.templateWord().name("Vector").open().guid();
    // The template's three field declarations.
    for (const char* axis : {"x", "y", "z"}) b.type(2).name(axis).semicolon();
    b.close();
    b.name("Material").name("Red").open().floats({1, 0, 0, 1}).floats({5}).floats({0, 0, 0}).floats({0, 0, 0}).close();
    b.name("Frame").name("Body").open();
    b.name("FrameTransformMatrix").open().floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}).close();
    b.name("Mesh").name("Quad").open().ints({4}).floats({-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0});
    // One integer list holds the face count and both faces: 2, then 3;0,1,2 and 3;0,2,3.
    b.ints({2, 3, 0, 1, 2, 3, 0, 2, 3});
    b.name("MeshMaterialList").open().ints({2, 2, 0, 1}).open().name("Red").close();
    // The inline material's values as one float list: colour 0,0,1,0.5, power 5, then zero
    // specular and emissive colours.
    b.name("Material").open().floats({0, 0, 1, 0.5, 5, 0, 0, 0, 0, 0, 0});
    // The three closes end TextureFilename, the inline Material and the MeshMaterialList.
    b.name("TextureFilename").open().string("t.bmp").close().close().close();
    b.name("MeshTextureCoords").open().ints({4}).floats({0, 0, 1, 0, 1, 1, 0, 1}).close();
    // Ends the mesh, then frame Body.
    b.close().close();
    b.name("AnimationSet").name("Spin").open().name("Animation").open().open().name("Body").close();
    // Integers: key type 2, key count 2, time 0, value count 3. Then the first key's floats, then
    // time 10 with count 3 and the second key's floats.
    b.name("AnimationKey").open().ints({2, 2, 0, 3}).floats({0, 0, 0}).ints({10, 3}).floats({4.5, 0, 0}).close();
    b.close().close();
    return b;
}

// What a load built, as text, for comparing the forms.
std::string describe(const XLoadResult& r) {
    // The text starts with success and the refusal code, so a refused load can never look like a
    // good one.
    std::ostringstream out;
    out << r.success << " refusal " << static_cast<int>(r.refusal) << "\n";
    std::function<void(const rm::Frame&, int)> walk = [&](const rm::Frame& f, int depth) {
        // Position relative to the frame's parent.
        rm::Vector p = f.GetPosition(f.GetParent());
        out << std::string(depth, ' ') << "frame '" << f.GetName() << "' at " << p.x << "," << p.y << "," << p.z << "\n";
        for (const auto& m : f.GetVisuals()) {
            out << std::string(depth, ' ') << " mesh '" << m->GetName() << "' " << m->GetVertexCount() << " vertices\n";
            for (const auto& v : m->vertices()) out << "  " << v.x << "," << v.y << "," << v.z;
            for (const auto& face : m->faces()) {
                // The face colour is printed in hex, then the stream is switched back to decimal
                // for the indices and texture coordinates.
                out << "\n  face " << std::hex << face.color << std::dec << (face.texture ? " textured" : "");
                for (int i : face.vertexIndices) out << " " << i;
            }
            for (float uv : m->uvs()) out << " " << uv;
            out << "\n";
        }
        // Only the root's direct children are printed: they are walked at depth 1, and any depth
        // above 0 returns before its children.
        if (depth > 0) return;
        for (const auto& c : f.children()) walk(*c, depth + 1);
    };
    if (r.rootFrame)
        for (const auto& c : r.rootFrame->children()) walk(*c, 1);
    // Every set in the result, each animation with its frame's name and its position keys as
    // time:x.
    for (const auto& set : r.animationSets)
        for (const auto& a : set->animations()) {
            out << "animation of '" << (a->GetFrame() ? a->GetFrame()->GetName() : "") << "'";
            for (const auto& k : a->positionKeys()) out << " " << k.time << ":" << k.value.x;
            out << "\n";
        }
    return out.str();
}

}  // namespace

// Binary and compressed files (text or binary inside) read as the same model as the text.
TEST(XFileForms, BinaryAndCompressedFilesReadLikeTheText) {
    TempFolder dir;
    std::ofstream(dir.path() + "/t.bmp") << "x";
    // Each form is read by a new Load, so nothing is kept from one load to the next.
    auto load = [&](const std::string& bytes) {
        Load l("");
        acceptTextures(l, dir, 0xFFFFFFFFu);
        l.run(bytes);
        return describe(l.result);
    };
    const std::string text = kSampleText;
    const std::string expected = load(text);
    // Red is alpha 1.0 over full red: 0xFFFF0000.
    ASSERT_NE(expected.find("face ffff0000 0 1 2"), std::string::npos) << expected;  // the referenced material
    // Alpha 0.5 becomes 0x7F, over full blue.
    ASSERT_NE(expected.find("face 7f0000ff textured"), std::string::npos) << expected;
    ASSERT_NE(expected.find("animation of 'Body' 0:0 10:4.5"), std::string::npos) << expected;
    // Blocks of 32 KiB, each with the ones before it as its dictionary: pad the text with
    // comments so that it takes several.
    std::string padded = text.substr(16);
    while (padded.size() < 100000) padded += "# padding to fill more than one compressed block\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary, 32-bit floats", sampleBinary(32).file()},
        {"binary, 64-bit floats", sampleBinary(64).file()},
        {"compressed text", xfix::compress("xof 0302tzip0032", padded)},
        {"compressed binary", xfix::compress("xof 0303bzip0064", sampleBinary(64).tokens())},
    };
    // Each form must print exactly what the text printed.
    for (const auto& c : cases) EXPECT_EQ(load(c.bytes), expected) << c.what;
}

// What cannot be read is refused, with nothing built and one message naming the file.
TEST(XFileForms, DamagedFormsAreRefusedWithOneMessage) {
    // The 16-character text header is cut off because compress writes its own header.
    std::string compressed = xfix::compress("xof 0302tzip0032", std::string(kSampleText).substr(16));
    std::string corrupt = compressed;
    // XOR with 0x55 changes bits in the middle of the deflated data.
    corrupt[corrupt.size() / 2] ^= 0x55;
    std::string binary = sampleBinary(32).file();
    std::string badToken = binary;
    // Byte 16 is the low byte of the first token after the 16-byte header.
    badToken[16] = 0x7F;  // the first token
    std::string badSize = binary;
    // Bytes 12 to 15 hold the float size, "0032"; 16 is not a size the reader knows.
    std::memcpy(&badSize[12], "0016", 4);
    const struct {
        const char* what;
        std::string bytes;
        XRefusal refusal;
    } cases[] = {
        {"compressed data corrupted", corrupt, XRefusal::DamagedCompressed},
        {"compressed data cut short", compressed.substr(0, compressed.size() - 9), XRefusal::DamagedCompressed},
        {"no compressed block marker", compressed.substr(0, 24) + "XX" + compressed.substr(26), XRefusal::DamagedCompressed},
        {"unknown binary token", badToken, XRefusal::DamagedBinary},
        {"binary token cut short", binary.substr(0, binary.size() - 13), XRefusal::DamagedBinary},
        {"binary file ending in half a token", binary.substr(0, binary.size() - 1), XRefusal::DamagedBinary},
        {"binary float size", badSize, XRefusal::UnknownFormat},
    };
    // Collects the message boxes that the game's file loading opens.
    platform::TestHost host;
    TempFolder dir;
    // The file-loading path uses the game's engine, so the scene frame comes from that engine.
    rm::Engine& engine = engine3d();
    auto scene = engine.CreateFrame(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load l(c.bytes);
        EXPECT_FALSE(l.result.success);
        EXPECT_EQ(l.result.refusal, c.refusal);
        EXPECT_EQ(l.result.rootFrame, nullptr);
        // A refused buffer attaches nothing to the scene.
        EXPECT_TRUE(l.scene->GetChildren().empty());
        // Through the game's file loading: one message box that names the file.
        const std::string path = dir.path() + "/damaged.x";
        // Each case overwrites the same file, so every message must name "damaged.x".
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const size_t before = host.window().messages().size();
        XLoadResult r = loadXFile(path.c_str(), scene.get());
        EXPECT_FALSE(r.success);
        ASSERT_EQ(host.window().messages().size(), before + 1);
        EXPECT_EQ(host.window().messages().back().first, "loadXFile");
        EXPECT_NE(host.window().messages().back().second.find("damaged.x"), std::string::npos);
    }
    // After all the refused files, nothing has been attached to the game scene.
    EXPECT_TRUE(scene->GetChildren().empty());
}

TEST(XFileLoad, MissingFileFailsAndBuildsNothing) {
    rm::Engine engine;
    auto scene = engine.CreateFrame(nullptr);
    // A path that cannot be opened fails and attaches nothing to the scene.
    XLoadResult r = loadXFile("/nonexistent/none.x", scene.get());
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.rootFrame, nullptr);
    EXPECT_TRUE(scene->GetChildren().empty());
}

// Every model of the generated demo media loads with meshes, faces and named frames.
TEST(XFileDemoMedia, EveryGeneratedModelLoads) {
    namespace fs = std::filesystem;
    fs::path media = fs::path(VELMOR_MEDIA_DIR);
    if (!fs::exists(media)) GTEST_SKIP() << "the demo media is not generated in this build";
    int files = 0, withFaces = 0;
    // Every .x or .X file anywhere below the media folder is read as a whole into text.
    for (const auto& entry : fs::recursive_directory_iterator(media)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".x" && ext != ".X") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Load l(text);
        ASSERT_TRUE(l.result.success) << entry.path();
        ++files;
        // Count the faces of every mesh under the root.
        int faces = 0;
        // Unlike describe, this walk goes to every depth.
        std::function<void(const rm::Frame&)> walk = [&](const rm::Frame& f) {
            for (const auto& v : f.GetVisuals()) faces += v->GetFaceCount();
            for (const auto& c : f.GetChildren()) walk(*c);
        };
        walk(*l.result.rootFrame);
        if (faces > 0) ++withFaces;
        else ADD_FAILURE() << "no faces in " << entry.path();
    }
    EXPECT_GT(files, 0);
    // Each file checked must have at least one face, and at least one file must be found.
    EXPECT_EQ(withFaces, files);
}
