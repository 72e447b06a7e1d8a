// The textured night city as the race shows it, on the generated media with every texture in
// place: chase and replay views of three courses, the countdown swoop, a tunnel, and a
// cut-out tree against the sky with linear filtering and with smooth display off. Each view
// is drawn by the software device and, where a context can be made, by OpenGL: the two
// agree on most pixels. PNGs go to the build folder (textured-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/course_models.h"
#include "race/race_camera.h"
#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"
#include "support/media_scene.h"
#include "race_view_fixture.h"
#include "tools/mediagen/course_tables.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scenery.h"

namespace {

using Picture = std::vector<uint32_t>;

// Pixels equal in both pictures, and those within a few steps in every channel.
struct Agreement {
    double equal = 0, close = 0;
};
Agreement agreement(const Picture& a, const Picture& b) {
    size_t equal = 0, close = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        uint32_t p = a[i] & 0xFFFFFF, q = b[i] & 0xFFFFFF;
        equal += p == q;
        bool near = true;
        for (int s : {0, 8, 16}) near = near && std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF)) <= 8;
        close += near;
    }
    return {static_cast<double>(equal) / static_cast<double>(a.size()), static_cast<double>(close) / static_cast<double>(a.size())};
}

class TexturedView : public RaceViewFixture {
protected:
    // Draws into a picture of its own through a device of the given kind, filtering as the
    // smooth-display option says and blending as the game's start-up sets it.
    Picture drawWith(std::unique_ptr<rm::Rasterizer> rasterizer, bool smooth, const std::function<void()>& draw) {
        Picture pixels(640 * 480, 0);
        Scene3D& s = scene3d();
        auto device = s.device;
        auto viewport = s.viewport;
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        s.device = engine3d().CreateDevice(std::move(rasterizer), target);
        if (!s.device) {
            s.device = device;
            return {};
        }
        s.device->SetRenderMode(rm::kRenderModeBlendedTransparency);
        s.device->SetTextureQuality(smooth ? rm::TextureQuality::Linear : rm::TextureQuality::Nearest);
        s.viewport = engine3d().CreateViewport(*s.device, s.camera, 0, 0, 639, 479);
        s.viewport->SetFront(1.0f);
        s.viewport->SetBack(9999.0f);
        draw();
        s.device = device;
        s.viewport = viewport;
        return pixels;
    }

    // The view on the software device, saved; and the same on OpenGL, which must agree.
    Picture look(const std::string& name, const std::function<void()>& draw, bool smooth = true) {
        Picture soft = drawWith(rm::makeSoftwareRasterizer(), smooth, draw);
        platform::writePng(std::string(VELMOR_MEDIA_DIR) + "/../textured-" + name + ".png", soft.data(), 640, 480);
        size_t lit = 0;
        for (uint32_t p : soft) lit += (p & 0xFFFFFF) != 0;
        EXPECT_GT(lit, soft.size() / 4) << name << ": hardly anything drawn";
        if (auto opengl = platform::makeGlRasterizer()) {
            Picture hard = drawWith(std::move(opengl), smooth, draw);
            platform::writePng(std::string(VELMOR_MEDIA_DIR) + "/../textured-" + name + "-gl.png", hard.data(), 640, 480);
            Agreement a = agreement(soft, hard);
            std::printf("%-16s OpenGL and software: %.1f %% of pixels equal, %.1f %% within 8 steps\n", name.c_str(),
                        100 * a.equal, 100 * a.close);
            EXPECT_GT(a.equal, 0.95) << name << ": OpenGL and software pixels equal";
            EXPECT_GT(a.close, 0.99) << name << ": OpenGL and software pixels within 8 steps";
        }
        return soft;
    }

    void frame() { drawRaceFrame(*race, nullptr); }
};

TEST_F(TexturedView, ChaseAndReplayOnThreeCourses) {
    struct Course {
        int id;
        const char* name;
    };
    for (Course c : {Course{20, "A01"}, Course{22, "A03"}, Course{21, "A02"}}) {
        SCOPED_TRACE(c.name);
        if (race->course) releaseRace(*race);
        clearRaceRecords();
        raceWide = RaceWide{};
        ASSERT_EQ(setupRace(*race, c.id, 0, 1), 1);
        drive(60);
        updateRaceCamera(*race, CameraPhase::Racing, 0);
        look(std::string("chase-") + c.name, [&] { frame(); });
        drive(140);
        raceWide.replayMode = 1;
        updateRaceCamera(*race, CameraPhase::Racing, 0);
        look(std::string("replay-") + c.name, [&] { frame(); });
        raceWide.replayMode = 0;
    }
}

TEST_F(TexturedView, CountdownSwoopAndTunnel) {
    ASSERT_EQ(setupRace(*race, 27, 0, 1), 1);  // A09: the sky behind the swoop
    drive(2);
    updateRaceCamera(*race, CameraPhase::Countdown, 300);
    look("countdown-A09", [&] { frame(); });
    releaseRace(*race);

    clearRaceRecords();
    ASSERT_EQ(setupRace(*race, 21, 0, 0), 1);  // A02's tunnel
    const mediagen::CourseFeatures features = mediagen::courseFeatures(mediagen::buildRoad(*mediagen::findCourse("A02")));
    ASSERT_FALSE(features.tunnels.empty());
    CarRecord& player = *race->cars[kPlayerSlot];
    placeCarAtSection(player, features.tunnels.front().first + 4);
    drive(3);
    ASSERT_TRUE(features.inTunnel(player.section)) << player.section;
    updateRaceCamera(*race, CameraPhase::Racing, 0);
    look("tunnel-A02", [&] { frame(); });
}

// Every face under a frame that shows the texture, in world positions of its corners' mean.
void facesWith(const rm::Frame& frame, const rm::Texture* texture, std::vector<std::pair<rm::Face*, rm::Vector>>& out) {
    rm::Matrix4 world = frame.GetWorldTransform();
    for (const auto& mesh : frame.GetVisuals())
        for (int i = 0; i < mesh->GetFaceCount(); ++i) {
            rm::Face& face = mesh->GetFace(i);
            if (face.texture.get() != texture) continue;
            rm::Vector c;
            for (int v : face.vertexIndices) c = c + rm::transformPoint(mesh->GetVertex(v), world);
            out.push_back({&face, c * (1.0f / static_cast<float>(face.vertexIndices.size()))});
        }
    for (const auto& child : frame.children()) facesWith(*child, texture, out);
}

TEST_F(TexturedView, CutOutTreeAgainstTheSkyHasNoDarkFringe) {
    ASSERT_EQ(setupRace(*race, 22, 0, 0), 1);  // A03: trees and a sky
    CourseRecord& course = *race->course;
    // The tree every model of the course shares: its file, read through the same cache.
    auto tree = engine3d().LoadTexture(std::filesystem::absolute(media + "XXX/A03/0tree.bmp").string());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->GetDecalTransparency()) << "a name beginning with '0' makes black transparent";
    std::vector<std::pair<rm::Face*, rm::Vector>> faces;
    for (const PieceGroup& g : course.groups)
        for (int i = 0; i < g.count && i < 16; ++i)
            if (g.handles[i]) facesWith(*g.handles[i]->rootFrame, tree.get(), faces);
    ASSERT_GT(faces.size(), 40u) << "trees along the course";
    for (PieceGroup& g : course.groups)
        for (int& v : g.visible) v = 1;
    // Darker than anything the tree's picture holds: a fringe of the transparent black.
    uint32_t darkest = 255;
    for (uint32_t t : tree->pixels())
        if (!tree->isTransparentTexel(t))
            darkest = std::min(darkest, std::max({(t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF}));
    auto hidden = engine3d().CreateTexture(1, 1, {0xFF000000u});
    hidden->SetDecalTransparency(true);

    CarRecord& player = *race->cars[kPlayerSlot];
    rm::Frame& camera = raceCameraFrame();
    rm::Frame& world = raceSceneFrame();
    auto aim = [&](const rm::Vector& at) {
        // Low on the road, a few units from the tree, looking a little up at its crown.
        rm::Vector road{};
        float nearest = 1e30f;
        for (int k = 0; k < sectionCount(); ++k) {
            const CourseSection& sec = sectionTable()[k];
            rm::Vector mid{(sec.ax + sec.bx) / 2, 0, (sec.az + sec.bz) / 2};
            float d2 = (mid.x - at.x) * (mid.x - at.x) + (mid.z - at.z) * (mid.z - at.z);
            if (d2 < nearest) {
                nearest = d2;
                road = mid;
            }
        }
        rm::Vector toRoad{road.x - at.x, 0, road.z - at.z};
        float d = std::max(0.01f, std::sqrt(toRoad.x * toRoad.x + toRoad.z * toRoad.z));
        rm::Vector eye{at.x + toRoad.x / d * 9, at.y - 1.5f, at.z + toRoad.z / d * 9};
        camera.SetPosition(&world, eye.x, eye.y, eye.z);
        camera.SetOrientation(&world, at.x - eye.x, at.y + 2.5f - eye.y, at.z - eye.z, 0, 1, 0);
        player.heading = std::atan2(at.x - eye.x, at.z - eye.z) / 0.01745f;
    };
    auto draw = [&] {
        raceDrawing().beginFrame();
        raceDrawing().renderSky(course.skyHandle, player);
        drawCourse(course, player);
        raceDrawing().endFrame();
    };
    auto skyOnly = [&] {
        raceDrawing().beginFrame();
        raceDrawing().renderSky(course.skyHandle, player);
        raceDrawing().endFrame();
    };
    auto withoutTrees = [&] {
        for (auto& [face, at] : faces) face->texture = hidden;
        draw();
        for (auto& [face, at] : faces) face->texture = tree;
    };
    // The tree with the most of its picture against the sky.
    size_t best = 0, bestOverSky = 0;
    const size_t step = std::max<size_t>(4, faces.size() / 24 / 4 * 4);  // about two dozen trees
    for (size_t k = 0; k < faces.size(); k += step) {
        aim(faces[k].second);
        Picture sky = drawWith(rm::makeSoftwareRasterizer(), true, skyOnly);
        Picture bare = drawWith(rm::makeSoftwareRasterizer(), true, withoutTrees);
        Picture full = drawWith(rm::makeSoftwareRasterizer(), true, draw);
        size_t overSky = 0;
        for (size_t i = 0; i < full.size(); ++i) overSky += full[i] != bare[i] && bare[i] == sky[i];
        if (overSky > bestOverSky) {
            bestOverSky = overSky;
            best = k;
        }
    }
    ASSERT_GT(bestOverSky, 2000u) << "no tree stands against the sky";
    aim(faces[best].second);
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "linear" : "nearest");
        Picture full = look(smooth ? "cutout-linear" : "cutout-nearest", draw, smooth);
        Picture bare = drawWith(rm::makeSoftwareRasterizer(), smooth, withoutTrees);
        size_t treePixels = 0, fringe = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            if (full[i] == bare[i]) continue;
            ++treePixels;
            uint32_t p = full[i];
            if (std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) + 2 < darkest) ++fringe;
        }
        EXPECT_GT(treePixels, 2000u);
        EXPECT_EQ(fringe, 0u) << "tree pixels darker than any texel of the tree";
    }
}

}  // namespace
