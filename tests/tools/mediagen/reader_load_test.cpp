// Every generated model loaded with the game's own .x reader: it builds, registers the names
// the race looks for, and its animations put frames where the race expects them.
#include <gtest/gtest.h>

#include <cmath>

#include "render/xfile.h"
#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scenery.h"
#include "tools/mediagen/vehicles.h"

using namespace mediagen;

namespace {

// Loads one model the way the game does: the text from writeXFile goes through loadXBuffer into a
// fresh engine, under its own scene frame. The name table is then read back for the lookups below.
// engine is declared before scene because scene's initialiser calls it, and members are built in
// declaration order.
struct Loaded {
    rm::Engine engine;
    std::shared_ptr<rm::Frame> scene = engine.CreateFrame(nullptr);
    XLoadResult result;
    LoadNameTable names;

    explicit Loaded(const XFile& file) {
        std::string text = writeXFile(file);
        result = loadXBuffer(engine, std::vector<char>(text.begin(), text.end()), scene.get());
        names = loadNameTable();
    }
    // Compares at most the first 30 characters of n with each entry, so a name longer than 30
    // matches an entry holding its first 30 characters.
    bool named(const std::string& n) const {
        for (int i = 0; i < names.count; ++i)
            if (n.compare(0, 30, names.entries[static_cast<size_t>(i)].name) == 0) return true;
        return false;
    }
    // Needs an exact name. Returns null when no entry matches or when the entry's frame has
    // already gone, since the entry holds a weak pointer.
    std::shared_ptr<rm::Frame> frame(const std::string& n) const {
        for (int i = 0; i < names.count; ++i)
            if (n == names.entries[static_cast<size_t>(i)].name) return names.entries[static_cast<size_t>(i)].frame.lock();
        return nullptr;
    }
};

// Counts the faces the engine built, summed over a frame's visuals and all its children.
// xFaceCount below sums the same over the source file, so the two totals can be compared.
int faceCount(const rm::Frame& f) {
    int n = 0;
    for (const auto& v : f.GetVisuals()) n += v->GetFaceCount();
    for (const auto& c : f.GetChildren()) n += faceCount(*c);
    return n;
}

int xFaceCount(const XFrame& f) {
    int n = 0;
    for (const XMesh& m : f.meshes) n += static_cast<int>(m.faces.size());
    for (const XFrame& c : f.children) n += xFaceCount(c);
    return n;
}

// A load counts as whole when all of these hold: it succeeds; it builds as many faces as the file
// lists in its frames and top-level meshes; every named frame is registered; it has an animation
// set exactly when the file has one; and the key-time minimum stays at 0.
void expectLoadsWhole(const std::string& what, const XFile& file) {
    Loaded l(file);
    ASSERT_TRUE(l.result.success) << what;
    int want = 0, have = 0;
    for (const XFrame& f : file.frames) want += xFaceCount(f);
    for (const XMesh& m : file.meshes) want += static_cast<int>(m.faces.size());
    have = faceCount(*l.result.rootFrame);
    EXPECT_EQ(have, want) << what;
    // std::function lets the lambda call itself for the children.
    std::function<void(const XFrame&)> walk = [&](const XFrame& f) {
        if (!f.name.empty()) {
            EXPECT_TRUE(l.named(f.name)) << what << ": " << f.name;
        }
        for (const XFrame& c : f.children) walk(c);
    };
    for (const XFrame& f : file.frames) walk(f);
    EXPECT_EQ(l.result.animationSet != nullptr, !file.animationSets.empty()) << what;
    EXPECT_EQ(loadKeyTimeMinimum(), 0) << what;
}

}  // namespace

TEST(ReaderLoads, EveryVehicleAndHudModel) {
    for (int detail : {1, 2})
        for (auto& [path, file] : vehicleModels(detail)) expectLoadsWhole(path, file);
    for (auto& [name, file] : hudModels()) expectLoadsWhole(name, file);
}

TEST(ReaderLoads, EveryCourseModel) {
    for (const CourseSpec& c : courseSpecs()) {
        RoadLayout road = buildRoad(c);
        expectLoadsWhole(c.roadModel, roadModel(road));
        for (auto& [name, file] : sceneryPieces(road, 1)) expectLoadsWhole(name, file);
        // Only courses that name a sky have one.
        if (!c.sky.empty()) expectLoadsWhole(c.sky, skyModel(road, 1));
        for (const EventSpec& e : eventSpecs())
            if (e.course == c.id) expectLoadsWhole(e.model, eventModel(e, road, 1));
    }
}

// The road mesh needs one four-corner face per gap between consecutive road edges, edgeCount() - 1
// in all.
TEST(ReaderLoads, RoadMeshGivesTheFacesTheSectioningReads) {
    for (const CourseSpec& c : courseSpecs()) {
        RoadLayout road = buildRoad(c);
        Loaded l(roadModel(road));
        ASSERT_TRUE(l.result.visual) << c.id;  // the top-level mesh the race sections
        const rm::MeshBuilder& mesh = *l.result.visual;
        ASSERT_EQ(mesh.GetFaceCount(), road.edgeCount() - 1);
        for (int f = 0; f < mesh.GetFaceCount(); ++f) {
            const auto& idx = mesh.GetFace(f).vertexIndices;
            ASSERT_EQ(idx.size(), 4u);
            // Corner 0 is the face's left near point, at the course scale the race applies.
            rm::Vector v = mesh.GetVertex(idx[0]);
            // The file stores coordinates divided by the course scale, so multiplying back gives
            // the road point to within 0.01.
            ASSERT_NEAR(v.x * c.scale[0], road.left[static_cast<size_t>(f)].x, 0.01f);
            ASSERT_NEAR(v.z * c.scale[2], road.left[static_cast<size_t>(f)].z, 0.01f);
        }
    }
}

// Uses the second entry of vehicleModels(1) and first checks that it is the first car's wheels
// file, so a reordered table fails here instead of testing the wrong model.
TEST(ReaderLoads, FrontWheelsSteerWithTheKeyBlocks) {
    const CarSpec& car = carSpecs()[0];
    Loaded l(vehicleModels(1)[1].second);
    ASSERT_EQ(vehicleModels(1)[1].first, car.folder + "/" + car.wheels);
    ASSERT_TRUE(l.result.animationSet);
    auto front = l.frame("Frame_wheel_fl");
    auto rear = l.frame("Frame_wheel_rl");
    ASSERT_TRUE(front && rear);
    struct Case {
        int time;
        int turn;  // +1 right, -1 left, 0 straight
    };
    // The race shows J + 0..38 with J = 1 straight, 40 right, 80 full right, 120 left, 160 full left.
    for (Case k : {Case{1, 0}, Case{40, 1}, Case{80, 1}, Case{118, 1}, Case{120, -1}, Case{160, -1}, Case{198, -1}}) {
        // Times 118 and 198 are the last shown keys of their blocks (80 + 38 and 160 + 38), and
        // 120 is the first left-turn key, so the boundaries between steering states are covered.
        l.result.animationSet->SetTime(static_cast<float>(k.time));
        // The wheel's axle (+x) turns with the steering: toward -z for a right turn.
        rm::Vector axle = rm::transformDirection({1, 0, 0}, front->GetTransform());
        if (k.turn == 0) {
            EXPECT_NEAR(axle.z, 0, 1e-3) << k.time;
        } else if (k.turn > 0) {
            EXPECT_LT(axle.z, -0.1f) << k.time;
        } else {
            EXPECT_GT(axle.z, 0.1f) << k.time;
        }
        rm::Vector rearAxle = rm::transformDirection({1, 0, 0}, rear->GetTransform());
        // Only the front wheels steer: the rear axle stays along x at every tested time.
        EXPECT_NEAR(rearAxle.z, 0, 1e-3) << k.time;
        // The wheels stay where they are mounted.
        rm::Vector at = rm::transformPoint({0, 0, 0}, front->GetTransform());
        // Steering only turns the wheel: its origin keeps z above 0.5 at every tested time.
        EXPECT_GT(at.z, 0.5f) << k.time;
    }
}

// For each event, the first animation's frame is found by name in the loaded model, and its
// position is checked against that animation's position keys as written in the file.
TEST(ReaderLoads, EventFramesFollowTheirKeys) {
    for (const EventSpec& e : eventSpecs()) {
        RoadLayout road = buildRoad(*findCourse(e.course));
        XFile file = eventModel(e, road, 1);
        Loaded l(file);
        ASSERT_TRUE(l.result.animationSet) << e.model;
        const XAnimation& a = file.animationSets[0].animations[0];
        auto frame = l.frame(a.frame);
        ASSERT_TRUE(frame) << e.model;
        // The race places an event model at the scene origin.
        l.result.rootFrame->SetPosition(l.scene.get(), 0, 0, 0);
        // At every key time the race shows that is also a key, the frame sits on the key.
        for (const auto& [t, p] : a.positionKeys) {
            // Keys later than both the first and the last listed show time are skipped.
            if (t > e.keyTimes.back() && t > e.keyTimes.front()) continue;
            l.result.animationSet->SetTime(static_cast<float>(t));
            // The position is read relative to the scene and compared on x and z only, within
            // 0.05.
            rm::Vector at = frame->GetPosition(l.scene.get());
            ASSERT_NEAR(at.x, p.x, 0.05f) << e.model << " t " << t;
            ASSERT_NEAR(at.z, p.z, 0.05f) << e.model << " t " << t;
        }
    }
}
