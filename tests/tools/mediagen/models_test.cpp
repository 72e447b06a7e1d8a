// Cars, HUD signs and course events: every file is well-formed for the reader and carries
// the frame names and animation keys the race looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/vehicles.h"
#include "xfile_check.h"

using namespace mediagen;

namespace {

std::map<std::string, CheckedModel> checkedVehicles(int detail) {
    std::map<std::string, CheckedModel> out;
    for (auto& [path, file] : vehicleModels(detail)) out[path] = checkXFile(writeXFile(file));
    return out;
}

bool frameIn(const CheckedModel& m, const std::string& name) { return m.hasFrame(name); }

// True when a time is inside the keys' span. A closed animation wraps when it reaches its
// last key, so that key must lie beyond every time shown.
bool covers(const std::vector<int>& keys, int time) {
    return !keys.empty() && keys.front() <= time && keys.back() > time;
}

}  // namespace

TEST(Vehicles, EveryCarFileIsWellFormed) {
    for (int detail : {1, 2}) {
        auto models = checkedVehicles(detail);
        for (auto& [path, m] : models) {
            EXPECT_TRUE(m.errors.empty()) << path << ": " << (m.errors.empty() ? "" : m.errors[0]);
            EXPECT_FALSE(m.meshes.empty()) << path;
        }
    }
}

TEST(Vehicles, FileTableNamesAreAllThere) {
    auto models = checkedVehicles(1);
    ASSERT_EQ(carSpecs().size(), 11u);
    for (const CarSpec& c : carSpecs()) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(models.count(c.folder + "/" + c.body));
        ASSERT_TRUE(models.count(c.folder + "/" + c.wheels));
        ASSERT_TRUE(models.count("xxx/" + c.aux));
        EXPECT_TRUE(frameIn(models["xxx/" + c.aux], c.auxFrame));
        // The backfire is placed at the exhaust frame, found below the body frame: in the
        // body itself, or in the exhaust base the race hangs under it.
        if (c.base == "NULL") {
            EXPECT_TRUE(frameIn(models[c.folder + "/" + c.body], c.exhaustFrame));
        } else {
            ASSERT_TRUE(models.count("xxx/" + c.base));
            EXPECT_TRUE(frameIn(models["xxx/" + c.base], c.exhaustFrame));
        }
    }
    EXPECT_TRUE(models.count("xxx/backF.x"));
    EXPECT_TRUE(frameIn(models["xxx/backF.x"], "Frame0_backF"));
}

TEST(Vehicles, WheelKeysCoverEverySteeringBlockAndTurn) {
    auto models = checkedVehicles(1);
    for (const CarSpec& c : carSpecs()) {
        const CheckedModel& m = models[c.folder + "/" + c.wheels];
        SCOPED_TRACE(c.wheels);
        ASSERT_EQ(m.animationSets.size(), 1u);
        ASSERT_GE(m.animationSets[0].size(), c.kind == 3 ? 2u : 4u);
        for (const CheckedAnimation& a : m.animationSets[0]) {
            const auto& rot = a.keyTimes.at(0);
            // The race shows J + 0 .. J + 38 for J = 1, 40, 80, 120, 160: each a key of its own,
            // so nothing is blended across two steering states.
            for (int block : kWheelBlocks)
                for (int t = 0; t <= 38; ++t) ASSERT_TRUE(std::binary_search(rot.begin(), rot.end(), block + t)) << block + t;
            ASSERT_TRUE(a.keyTimes.count(2));
            EXPECT_GE(rot.front(), 0);  // no key-time shift
            EXPECT_TRUE(covers(rot, kWheelBlocks[4] + 38));
            EXPECT_TRUE(covers(a.keyTimes.at(2), kWheelBlocks[4] + 38));
        }
    }
}

TEST(Vehicles, LeaningCarBodyHasItsLeanKeys) {
    auto models = checkedVehicles(1);
    const CheckedModel& m = models["R1300/c_b001.x"];
    ASSERT_EQ(m.animationSets.size(), 1u);
    const auto& rot = m.animationSets[0][0].keyTimes.at(0);
    // Keys |m| / 2 + 1 for a lean one way and |m| / 2 + 41 the other, |m| up to 40.
    for (int t = 1; t <= 21; ++t) EXPECT_TRUE(std::binary_search(rot.begin(), rot.end(), t)) << t;
    for (int t = 41; t <= 61; ++t) EXPECT_TRUE(std::binary_search(rot.begin(), rot.end(), t)) << t;
    EXPECT_TRUE(covers(rot, 61));
}

TEST(Hud, EveryReadOutAndSignExists) {
    std::set<std::string> want = {"x1st.x", "x2nd.x", "x3rd.x", "xt.x", "xs.x", "xn.x", "xl.x", "xe.x", "xg.x", "xf.x"};
    for (int d = 0; d <= 9; ++d) want.insert("x" + std::to_string(d) + ".x");
    std::set<std::string> have;
    for (auto& [name, file] : hudModels()) {
        have.insert(name);
        CheckedModel m = checkXFile(writeXFile(file));
        EXPECT_TRUE(m.errors.empty()) << name << ": " << (m.errors.empty() ? "" : m.errors[0]);
        ASSERT_FALSE(m.meshes.empty()) << name;
        // Read-outs sit in front of the camera: every face must face it (-z).
        for (const CheckedMesh& mesh : m.meshes)
            for (const auto& f : mesh.faces) {
                auto p = [&](int i) {
                    size_t k = static_cast<size_t>(f[static_cast<size_t>(i)]) * 3;
                    return Vec3{mesh.vertices[k], mesh.vertices[k + 1], mesh.vertices[k + 2]};
                };
                ASSERT_LT(cross(p(1) - p(0), p(2) - p(0)).z, 0.0f) << name;
            }
    }
    EXPECT_EQ(have, want);
}

TEST(Events, ModelsCarryTheirEmittersAndKeys) {
    for (const EventSpec& e : eventSpecs()) {
        SCOPED_TRACE(e.model);
        RoadLayout road = buildRoad(*findCourse(e.course));
        for (int detail : {1, 2}) {
            CheckedModel m = checkXFile(writeXFile(eventModel(e, road, detail)));
            ASSERT_TRUE(m.errors.empty()) << m.errors[0];
            for (const std::string& emitter : e.emitters) EXPECT_TRUE(m.hasFrame(emitter)) << emitter;
            ASSERT_EQ(m.animationSets.size(), 1u);
            for (const CheckedAnimation& a : m.animationSets[0]) {
                for (auto& [type, keys] : a.keyTimes) {
                    EXPECT_GE(keys.front(), 0);
                    for (int t : e.keyTimes) ASSERT_TRUE(covers(keys, t)) << a.frame << " type " << type << " time " << t;
                }
            }
        }
    }
}

TEST(Events, EmittersComeWithinEarshotOfTheRoad) {
    // The event sound is silent beyond 1000 units: each event passes close to its road.
    for (const EventSpec& e : eventSpecs()) {
        RoadLayout road = buildRoad(*findCourse(e.course));
        XFile f = eventModel(e, road, 1);
        const XAnimation& a = f.animationSets[0].animations[0];
        float best = 1e9f;
        for (auto& [t, p] : a.positionKeys)
            for (const Vec3& c : road.centre) best = std::min(best, std::hypot(p.x - c.x, p.z - c.z));
        EXPECT_LT(best, 300.0f) << e.model;
    }
}
