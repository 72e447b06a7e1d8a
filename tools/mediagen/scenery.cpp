#include "tools/mediagen/scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mediagen/geometry.h"
#include "tools/mediagen/rng.h"
#include "tools/mediagen/texture_names.h"

namespace mediagen {

namespace {

constexpr float kPi = 3.14159265f;
// How many sections ahead a piece should already be showing.
constexpr int kLookAhead = 40;

const Colour kWallTop{0x909098};
const Colour kPole{0x505058};
const Colour kSign{0x1E6E3C};

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 up(Vec3 v, float dy) { return {v.x, v.y + dy, v.z}; }

// Model-space builder: every point goes through the course's scale on the way in.
struct CourseMesh {
    const RoadLayout& road;
    MeshBuilder mb;
    Vec3 m(Vec3 world) const { return toModel(*road.course, world); }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Colour colour) {
        mb.quadFacing(m(a), m(b), m(c), m(d), outward, colour);
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ta, Uv tb, Uv tc, Uv td, Vec3 outward, const Paint& paint) {
        mb.quadFacing(m(a), m(b), m(c), m(d), ta, tb, tc, td, outward, paint);
    }
    // A cut-out seen from both sides: the same quad facing either way.
    void twoSided(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ta, Uv tb, Uv tc, Uv td, Vec3 normal, const Paint& paint) {
        quad(a, b, c, d, ta, tb, tc, td, normal, paint);
        quad(a, b, c, d, ta, tb, tc, td, normal * -1, paint);
    }
    // A box of half sizes (hx, hy, hz) around a centre, turned to a heading. With a texture
    // its sides and top show it, `tile` world units to a picture (0: one picture a face).
    void orientedBox(Vec3 centre, float hx, float hy, float hz, float headingDeg, Colour colour,
                     int faces = 63, const std::string& texture = {}, float tile = 0) {
        float a = headingDeg * kPi / 180.0f;
        Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
        auto p = [&](int x, int y, int z) {
            return centre + right * (x ? hx : -hx) + Vec3{0, y ? hy : -hy, 0} + fwd * (z ? hz : -hz);
        };
        auto side = [&](Vec3 a0, Vec3 a1, Vec3 a2, Vec3 a3, Vec3 out, float along, float high, float f) {
            if (texture.empty()) {
                quad(a0, a1, a2, a3, out, shade(colour, f));
                return;
            }
            float u = tile > 0 ? 2 * along / tile : 1, v = tile > 0 ? 2 * high / tile : 1;
            quad(a0, a1, a2, a3, {0, v}, {0, 0}, {u, 0}, {u, v}, out, Paint{shade(colour, f), texture});
        };
        if (faces & 1) side(p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1), right * -1, hz, hy, 0.8f);
        if (faces & 2) side(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1), right, hz, hy, 0.75f);
        if (faces & 8) side(p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0), {0, 1, 0}, hx, hz, 1.0f);
        if (faces & 4) side(p(0, 0, 0), p(0, 0, 1), p(1, 0, 1), p(1, 0, 0), {0, -1, 0}, hx, hz, 0.5f);
        if (faces & 16) side(p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0), fwd * -1, hx, hy, 0.9f);
        if (faces & 32) side(p(0, 0, 1), p(0, 1, 1), p(1, 1, 1), p(1, 0, 1), fwd, hx, hy, 0.65f);
    }
};

// Street lamps stand at every few sections, alternating sides (the high-detail set has
// twice as many), over the middle of their section, with their pool painted on the road.
struct LampPlace {
    bool here = false;
    int side = 0;  // 0 left, 1 right
};
LampPlace lampAt(int j, int detail, const CourseFeatures& features) {
    int every = detail >= 2 ? 3 : 6;
    if (j % every != 0 || features.inTunnel(j)) return {};
    return {true, (j / every) % 2};
}

void roadSurface(CourseMesh& cm, int j, int detail, const CourseFeatures& features) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    Vec3 A = r.left[i], B = r.right[i], A2 = r.left[i + 1], B2 = r.right[i + 1];
    // One picture a section: lane paint, wear, and the light that falls on it.
    std::string picture = tex::kRoad;
    LampPlace lamp = lampAt(j, detail, features);
    if (j == r.course->finish) picture = tex::kRoadFinish;
    else if (features.inTunnel(j)) picture = tex::kRoadTunnel;
    else if (lamp.here) picture = lamp.side ? tex::kRoadPoolRight : tex::kRoadPoolLeft;
    cm.quad(A, A2, B2, B, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1, 0}, Paint{{0xFFFFFF}, picture});
}

const Colour kConcreteTint{0xE0E0E0};
// World units to one concrete picture.
constexpr float kConcreteTile = 8.0f;

// Inside a tunnel: tiled walls with their band of lamps, the roof with its line of lights,
// and portals at the ends.
void tunnel(CourseMesh& cm, int j, const CourseFeatures& features) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    const float h = 6.5f;
    Vec3 A = r.left[i], B = r.right[i], A2 = r.left[i + 1], B2 = r.right[i + 1];
    const Paint wallPaint{{0xFFFFFF}, tex::kTunnelWall}, roofPaint{{0xFFFFFF}, tex::kTunnelRoof};
    // Two wall pictures a section, from the road up to the roof.
    cm.quad(A, up(A, h), up(A2, h), A2, {0, 1}, {0, 0}, {2, 0}, {2, 1}, B - A, wallPaint);
    cm.quad(B, up(B, h), up(B2, h), B2, {0, 1}, {0, 0}, {2, 0}, {2, 1}, A - B, wallPaint);
    cm.quad(up(A, h), up(A2, h), up(B2, h), up(B, h), {0, 0}, {0, 2}, {1, 2}, {1, 0}, {0, -1, 0}, roofPaint);
    for (const auto& [first, last] : features.tunnels) {
        if (j != first && j != last) continue;
        // The portal: the hill face around the opening, facing the way in (or out).
        bool entry = j == first;
        Vec3 L = entry ? A : A2, R = entry ? B : B2;
        Vec3 along = entry ? A - A2 : A2 - A;
        Vec3 side = (R - L) * (1.0f / (2 * r.halfWidth));
        Vec3 L2 = L - side * 30.0f, R2 = R + side * 30.0f;
        const Paint concrete{kConcreteTint, tex::kConcrete};
        auto wallUv = [&](float wide, float high) { return Uv{wide / kConcreteTile, high / kConcreteTile}; };
        cm.quad(up(L2, h), up(L2, 28), up(R2, 28), up(R2, h), wallUv(0, 0), wallUv(0, 28 - h),
                wallUv(71, 28 - h), wallUv(71, 0), along, concrete);
        cm.quad(up(L2, -20), up(L2, h), up(L, h), up(L, -20), wallUv(0, 26.5f), wallUv(0, 0), wallUv(30, 0),
                wallUv(30, 26.5f), along, concrete);
        cm.quad(up(R, -20), up(R, h), up(R2, h), up(R2, -20), wallUv(0, 26.5f), wallUv(0, 0), wallUv(30, 0),
                wallUv(30, 26.5f), along, concrete);
    }
}

// A bridge crossing over the road on two pillars outside the walls, railings along both
// edges and lamps under its side.
void overpass(CourseMesh& cm, int j) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    float hd = r.heading[i];
    float a = hd * kPi / 180.0f;
    Vec3 rightDir{std::cos(a), 0, -std::sin(a)}, fwd{std::sin(a), 0, std::cos(a)};
    Vec3 c = lerp(r.centre[i], r.centre[i + 1], 0.5f);
    cm.orientedBox(up(c, 10.0f), 60.0f, 0.7f, 4.5f, hd, kConcreteTint, 63, tex::kConcrete, kConcreteTile);
    for (float side : {-1.0f, 1.0f}) {
        Vec3 p = c + rightDir * (side * (r.halfWidth + 3.0f));
        cm.orientedBox(up(p, -10.0f), 1.0f, 19.3f, 1.2f, hd, shade({0xE0E0E0}, 0.8f), 63 - 4, tex::kConcrete,
                       kConcreteTile);
        // A railing along the bridge's edge, a picture every 2 units.
        Vec3 edge = up(c, 10.7f) + fwd * (side * 4.4f);
        Vec3 l = edge - rightDir * 60.0f, rr = edge + rightDir * 60.0f;
        cm.twoSided(l, up(l, 1.2f), up(rr, 1.2f), rr, {0, 1}, {0, 0}, {60, 0}, {60, 1}, fwd, Paint{{0xFFFFFF}, tex::kRailing});
    }
    // Lamps along its side.
    for (int k = -5; k <= 5; ++k) {
        Vec3 p = c + rightDir * (static_cast<float>(k) * 11.0f);
        cm.orientedBox(up(p, 9.2f), 0.3f, 0.12f, 4.55f, hd, {0xFFFFFF}, 4 | 16 | 32, tex::kLamp);
    }
}

void walls(CourseMesh& cm, int j, int detail, const CourseFeatures& features) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    for (int o : features.overpasses)
        if (o == j) overpass(cm, j);
    if (features.inTunnel(j)) {
        tunnel(cm, j, features);
        return;
    }
    const float h = 1.1f;
    // A fence on the barrier along some stretches (never by a bridge).
    bool fenced = (j / 24) % 3 == 1;
    for (int o : features.overpasses) fenced = fenced && std::abs(o - j) > 3;
    for (int side = 0; side < 2; ++side) {
        Vec3 p0 = side ? r.right[i] : r.left[i];
        Vec3 p1 = side ? r.right[i + 1] : r.left[i + 1];
        Vec3 inward = (side ? r.left[i] - r.right[i] : r.right[i] - r.left[i]) * (1.0f / (2 * r.halfWidth));
        Vec3 off = inward * -0.3f;
        // Four castings a section.
        const Paint face{{0xFFFFFF}, tex::kWall}, back{{0x808080}, tex::kWall};
        cm.quad(p0, up(p0, h), up(p1, h), p1, {0, 1}, {0, 0}, {4, 0}, {4, 1}, inward, face);
        cm.quad(p0 + off, up(p0 + off, h), up(p1 + off, h), p1 + off, {0, 1}, {0, 0}, {4, 0}, {4, 1}, inward * -1, back);
        cm.quad(up(p0, h), up(p1, h), up(p1 + off, h), up(p0 + off, h), {0, 1, 0}, kWallTop);
        if (fenced) {
            Vec3 f0 = up(p0 + off * 0.5f, h), f1 = up(p1 + off * 0.5f, h);
            cm.twoSided(f0, up(f0, 2.0f), up(f1, 2.0f), f1, {0, 1}, {0, 0}, {8, 0}, {8, 1}, inward, Paint{{0xFFFFFF}, tex::kFence});
        }
    }
    // Lamps over the middle of their section; the road below shows their pool.
    LampPlace lamp = lampAt(j, detail, features);
    if (lamp.here) {
        int side = lamp.side;
        Vec3 base = lerp(side ? r.right[i] : r.left[i], side ? r.right[i + 1] : r.left[i + 1], 0.5f);
        Vec3 inward = (side ? r.left[i] - r.right[i] : r.right[i] - r.left[i]) * (1.0f / (2 * r.halfWidth));
        Vec3 foot = base + inward * -0.6f;
        float hd = r.heading[i];
        cm.orientedBox(up(foot, 4.0f), 0.12f, 4.0f, 0.12f, hd, kPole, 63 - 4);
        Vec3 armEnd = foot + inward * 2.6f;
        cm.orientedBox(up(lerp(foot, armEnd, 0.5f), 7.9f), 1.4f, 0.08f, 0.1f, hd + 90, kPole);
        // The head: its glowing bowl below and on its sides, the housing on top.
        cm.orientedBox(up(armEnd, 7.75f), 0.35f, 0.08f, 0.25f, hd, {0xFFFFFF}, 63 - 8, tex::kLamp);
        cm.orientedBox(up(armEnd, 7.75f), 0.35f, 0.08f, 0.25f, hd, kPole, 8);
    }
    // A sign gantry now and then, naming the course's places in turn.
    if (j % 60 == 30) {
        Vec3 l = r.left[i], rr = r.right[i];
        float hd = r.heading[i];
        cm.orientedBox(up(l, 3.5f), 0.15f, 3.5f, 0.15f, hd, kPole);
        cm.orientedBox(up(rr, 3.5f), 0.15f, 3.5f, 0.15f, hd, kPole);
        cm.orientedBox(up(lerp(l, rr, 0.5f), 6.9f), r.halfWidth, 0.12f, 0.12f, hd, kPole);
        Vec3 board = up(lerp(l, rr, 0.7f), 6.0f);
        cm.orientedBox(board, 2.6f, 0.65f, 0.05f, hd, kSign, 63 - 16);
        cm.orientedBox(board, 2.6f, 0.65f, 0.05f, hd, {0xFFFFFF}, 16, tex::sign(r.course->id, (j / 60) % tex::kSignCount));
    }
}

// Distance in x-z from a point to the nearest centre point within a window of sections.
float clearance(const RoadLayout& r, Vec3 p, int j) {
    float best = 1e9f;
    int lo = std::max(0, j - 120), hi = std::min(r.edgeCount() - 1, j + 120);
    for (int k = lo; k <= hi; ++k) {
        Vec3 d = r.centre[static_cast<size_t>(k)] - p;
        best = std::min(best, std::sqrt(d.x * d.x + d.z * d.z));
    }
    return best;
}

// The countdown swoop: sections the car may roll on from its start while the countdown
// runs, steps of the countdown counter sampled, and how far buildings keep from the lines
// (the car's lane, the spacing of the samples and the building's own corners).
constexpr int kCountdownRoll = 8;
constexpr int kSwoopStepSample = 12;
constexpr float kSightMargin = 6.0f;

// True when the x-z segment passes through the box (grown by the margin) of a building.
bool crossesBox(const SightLine& line, Vec3 centre, float hx, float hz, float headingDeg) {
    float a = headingDeg * kPi / 180.0f;
    Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
    auto local = [&](Vec3 p) {
        Vec3 d = p - centre;
        d.y = 0;
        return Vec3{dot(d, right), 0, dot(d, fwd)};
    };
    Vec3 p0 = local(line.camera), p1 = local(line.car);
    float ex = hx + kSightMargin, ez = hz + kSightMargin;
    // Clip the segment against both slabs.
    float t0 = 0, t1 = 1;
    auto slab = [&](float from, float to, float extent) {
        float d = to - from;
        if (std::fabs(d) < 1e-6f) return std::fabs(from) <= extent;
        float ta = (-extent - from) / d, tb = (extent - from) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        return t0 <= t1;
    };
    return slab(p0.x, p1.x, ex) && slab(p0.z, p1.z, ez);
}

// True when any countdown sight line passes through the box.
bool inSight(const std::vector<SightLine>& keepClear, Vec3 centre, float hx, float hz, float headingDeg) {
    for (const SightLine& line : keepClear)
        if (crossesBox(line, centre, hx, hz, headingDeg)) return true;
    return false;
}

// A building: its walls in one of the façades, whole window columns across each wall and
// the floors counted from the roof down; a flat roof.
void cityBlock(CourseMesh& cm, Vec3 centre, float hx, float hy, float hz, float headingDeg, const std::string& facade) {
    float a = headingDeg * kPi / 180.0f;
    Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
    auto p = [&](int x, int y, int z) {
        return centre + right * (x ? hx : -hx) + Vec3{0, y ? hy : -hy, 0} + fwd * (z ? hz : -hz);
    };
    // A façade picture is 4 windows of 3 units across and 8 floors of 3.2 units up.
    const float v = 2 * hy / 3.2f / 8;
    auto wall = [&](Vec3 bl, Vec3 tl, Vec3 tr, Vec3 br, Vec3 out, float width, float f) {
        float u = std::max(1.0f, std::round(width / 3.0f)) / 4;
        cm.quad(bl, tl, tr, br, {0, v}, {0, 0}, {u, 0}, {u, v}, out, Paint{shade({0xFFFFFF}, f), facade});
    };
    wall(p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1), right * -1, 2 * hz, 0.9f);
    wall(p(1, 0, 1), p(1, 1, 1), p(1, 1, 0), p(1, 0, 0), right, 2 * hz, 0.85f);
    wall(p(1, 0, 0), p(1, 1, 0), p(0, 1, 0), p(0, 0, 0), fwd * -1, 2 * hx, 1.0f);
    wall(p(0, 0, 1), p(0, 1, 1), p(1, 1, 1), p(1, 0, 1), fwd, 2 * hx, 0.8f);
    cm.quad(p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1), {0, 1, 0}, {0x1A1A20});
}

// A tree in the verge behind the barrier: two crossed cut-outs, seen from every side.
void roadsideTree(CourseMesh& cm, int j, Rng& rng, const CourseFeatures& features,
                  const std::vector<SightLine>& keepClear, std::vector<BuildingBox>* boxes) {
    const RoadLayout& r = cm.road;
    if (rng.unit() < 0.5) return;
    int side = rng.between(0, 1);
    float dist = r.halfWidth + rng.range(2.2f, 4.0f), height = rng.range(7.0f, 10.0f);
    for (int o : features.overpasses)
        if (std::abs(o - j) <= 2) return;
    size_t i = static_cast<size_t>(j);
    float hd = r.heading[i];
    float a = hd * kPi / 180.0f;
    Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
    Vec3 c = lerp(r.centre[i], r.centre[i + 1], 0.5f) + right * (side ? dist : -dist);
    const float half = height / 4;  // the picture is twice as tall as it is wide
    // Not over the road on a bend, and not where the countdown camera looks at the car.
    if (clearance(r, c, j) < r.halfWidth + half * 0.5f) return;
    if (inSight(keepClear, c, half, half, hd)) return;
    const float foot = c.y - 1.0f;  // the trunk's foot hides behind the barrier
    const Paint leaves{{0xFFFFFF}, tex::kTree};
    for (Vec3 across : {right, fwd}) {
        Vec3 l = c - across * half, rr = c + across * half;
        l.y = rr.y = foot;
        Vec3 normal{across.z, 0, -across.x};
        cm.twoSided(l, up(l, height), up(rr, height), rr, {0, 1}, {0, 0}, {1, 0}, {1, 1}, normal, leaves);
    }
    if (boxes) boxes->push_back({{c.x, foot + height / 2, c.z}, {half, height / 2, half}, hd});
}

void buildings(CourseMesh& cm, int j, Rng& rng, const CourseFeatures& features,
               const std::vector<SightLine>& keepClear, std::vector<BuildingBox>* boxes) {
    const RoadLayout& r = cm.road;
    if (features.inTunnel(j)) return;
    if (j % 2) {
        roadsideTree(cm, j, rng, features, keepClear, boxes);
        return;
    }
    size_t i = static_cast<size_t>(j);
    for (int side = 0; side < 2; ++side) {
        if (rng.unit() < 0.25) continue;
        float hd = r.heading[i];
        float a = hd * kPi / 180.0f;
        Vec3 rightDir{std::cos(a), 0, -std::sin(a)};
        float hx = rng.range(5, 14), hz = rng.range(5, 14), height = rng.range(12, 90);
        float dist = r.halfWidth + 8 + std::max(hx, hz) + rng.range(0, 60);
        Vec3 c = r.centre[i] + rightDir * (side ? dist : -dist);
        if (clearance(r, c, j) < r.halfWidth + 6 + std::sqrt(hx * hx + hz * hz)) continue;
        // Nothing between the countdown camera and the car.
        if (inSight(keepClear, c, hx, hz, hd)) continue;
        float base = r.centre[i].y - 30;
        int style = rng.between(0, tex::kFacadeCount - 1);
        cityBlock(cm, {c.x, base + height / 2, c.z}, hx, height / 2, hz, hd, tex::facade(style));
        if (boxes) boxes->push_back({{c.x, base + height / 2, c.z}, {hx, height / 2, hz}, hd});
        // Now and then a neon sign on the wall that faces the road, above the road's level.
        Vec3 fwd{std::sin(a), 0, std::cos(a)};
        Vec3 facing = rightDir * (side ? -1.0f : 1.0f);
        float above = height - 30;
        if (rng.unit() < 0.4 && above > 9 && hz > 4) {
            const float w = 3.0f, hh = 1.5f;
            float y = r.centre[i].y + rng.range(4.0f, std::min(16.0f, above - hh - 1));
            Vec3 at = c + facing * (hx + 0.15f) + fwd * rng.range(-(hz - 3.5f), hz - 3.5f);
            Vec3 toRight{-facing.z, 0, facing.x};  // as seen from the road
            Vec3 l = at - toRight * w, rr = at + toRight * w;
            l.y = rr.y = y - hh;
            cm.quad(l, up(l, 2 * hh), up(rr, 2 * hh), rr, {0, 1}, {0, 0}, {1, 0}, {1, 1}, facing,
                    Paint{{0xFFFFFF}, tex::neon(rng.between(0, tex::kNeonCount - 1))});
        }
        // Red beacon on tall towers.
        if (height > 60) {
            cm.orientedBox({c.x, base + height + 0.6f, c.z}, 0.6f, 0.6f, 0.6f, hd, {0xFF3020});
            if (boxes) boxes->push_back({{c.x, base + height + 0.6f, c.z}, {0.6f, 0.6f, 0.6f}, hd});
        }
    }
}

}  // namespace

bool BuildingBox::contains(Vec3 p) const {
    float a = headingDeg * kPi / 180.0f;
    Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
    Vec3 d = p - centre;
    return std::fabs(dot(d, right)) <= half.x && std::fabs(d.y) <= half.y && std::fabs(dot(d, fwd)) <= half.z;
}

std::vector<SightLine> countdownSightLines(const RoadLayout& road) {
    std::vector<SightLine> lines;
    const int last = road.edgeCount() - 1;
    for (int start : road.course->playerStarts) {
        for (int j = std::max(0, start); j <= std::min(last, start + kCountdownRoll); ++j) {
            size_t i = static_cast<size_t>(j);
            Vec3 car = road.centre[i];
            float a = road.heading[i] * kPi / 180.0f;
            // 7 units behind the car, then the swoop's offsets along the world axes.
            Vec3 behind = car + Vec3{std::sin(a), 0, std::cos(a)} * -7.0f;
            for (int step = 0; step <= 360; step += kSwoopStepSample) {
                float c = static_cast<float>(step);
                lines.push_back({behind + Vec3{-c / 8, 0, -c / 4}, car});
            }
        }
    }
    return lines;
}

std::vector<BuildingBox> buildingBoxes(const RoadLayout& road, int /*detail: both sets stand the same city*/) {
    // The city group's pieces built as sceneryPieces builds them, keeping only the boxes.
    std::vector<BuildingBox> boxes;
    const CourseSpec& course = *road.course;
    const int faces = road.edgeCount() - 1;
    const CourseFeatures features = courseFeatures(road);
    const std::vector<SightLine> keepClear = countdownSightLines(road);
    const PieceGroupSpec& group = course.groups[2];
    auto parts = assignSections(group, faces);
    Rng rng(static_cast<uint64_t>(course.seed) * 101 + 2);
    for (size_t p = 0; p < group.names.size(); ++p) {
        CourseMesh cm{road, {}};
        for (int j : parts[p]) buildings(cm, j, rng, features, keepClear, &boxes);
    }
    return boxes;
}

bool CourseFeatures::inTunnel(int face) const {
    for (const auto& [first, last] : tunnels)
        if (face >= first && face <= last) return true;
    return false;
}

CourseFeatures courseFeatures(const RoadLayout& road) {
    const CourseSpec& c = *road.course;
    CourseFeatures f;
    Rng rng(static_cast<uint64_t>(c.seed) * 19 + 1);
    // A01 stays open under the sky its fixed cameras look through; A08, the longest, has two.
    int count = c.id == "A01" ? 0 : c.id == "A08" ? 2 : 1;
    const int lo = 60, hi = c.finish - 60;
    for (int t = 0; t < count && hi > lo; ++t) {
        int len = rng.between(14, 24);
        int first = lo + (hi - lo - len) * (2 * t + 1) / (2 * count) + rng.between(-20, 20);
        first = std::clamp(first, lo, hi - len);
        f.tunnels.push_back({first, first + len - 1});
    }
    for (int j = 50 + rng.between(0, 30); j < road.edgeCount() - 10; j += rng.between(60, 110)) {
        bool near = false;
        for (const auto& [first, last] : f.tunnels) near = near || (j >= first - 6 && j <= last + 6);
        if (!near) f.overpasses.push_back(j);
    }
    return f;
}

std::vector<std::vector<int>> assignSections(const PieceGroupSpec& g, int faceCount) {
    const int n = static_cast<int>(g.names.size());
    std::vector<std::vector<int>> out(static_cast<size_t>(n));
    if (n == 0) return out;
    if (g.always) {
        for (int j = 0; j < faceCount; ++j) out[static_cast<size_t>(std::min(n - 1, j * n / faceCount))].push_back(j);
        return out;
    }
    for (int j = 0; j < faceCount; ++j) {
        int best = -1;
        // Shown at least kLookAhead sections before and until two after: the latest such window.
        for (int i = 0; i < n; ++i) {
            size_t s = static_cast<size_t>(i);
            if (g.showFrom[s] <= std::max(0, j - kLookAhead) && g.hideAfter[s] >= j + 2) {
                size_t b = static_cast<size_t>(best);
                if (best < 0 || g.showFrom[s] > g.showFrom[b] ||
                    (g.showFrom[s] == g.showFrom[b] && g.hideAfter[s] < g.hideAfter[b]))
                    best = i;
            }
        }
        // Otherwise the window that shows it earliest while the player is on it.
        if (best < 0) {
            for (int i = 0; i < n; ++i) {
                size_t s = static_cast<size_t>(i);
                if (g.showFrom[s] <= j && g.hideAfter[s] >= j &&
                    (best < 0 || g.showFrom[s] < g.showFrom[static_cast<size_t>(best)]))
                    best = i;
            }
        }
        // Past every window: the one that stays longest.
        if (best < 0) {
            for (int i = 0; i < n; ++i)
                if (best < 0 || g.hideAfter[static_cast<size_t>(i)] > g.hideAfter[static_cast<size_t>(best)]) best = i;
        }
        out[static_cast<size_t>(best)].push_back(j);
    }
    return out;
}

std::vector<std::pair<std::string, XFile>> sceneryPieces(const RoadLayout& road, int detail) {
    std::vector<std::pair<std::string, XFile>> files;
    const CourseSpec& course = *road.course;
    const int faces = road.edgeCount() - 1;
    const CourseFeatures features = courseFeatures(road);
    const std::vector<SightLine> keepClear = countdownSightLines(road);
    for (int g = 0; g < 3; ++g) {
        const PieceGroupSpec& group = course.groups[g];
        auto parts = assignSections(group, faces);
        Rng rng(static_cast<uint64_t>(course.seed) * 101 + static_cast<uint64_t>(g));
        for (size_t p = 0; p < group.names.size(); ++p) {
            CourseMesh cm{road, {}};
            for (int j : parts[p]) {
                if (g == 0) roadSurface(cm, j, detail, features);
                if (g == 1) walls(cm, j, detail, features);
                if (g == 2) buildings(cm, j, rng, features, keepClear, nullptr);
            }
            if (cm.mb.empty()) {
                // A piece with nothing of its own still has to load: a marker post where its
                // window opens.
                int j = std::clamp(group.showFrom[p], 0, faces - 1);
                Vec3 at = road.right[static_cast<size_t>(j)];
                cm.orientedBox(up(at, 1.0f), 0.2f, 1.0f, 0.2f, road.heading[static_cast<size_t>(j)], kPole);
            }
            XFrame frame;
            std::string base = group.names[p].substr(0, group.names[p].find('.'));
            frame.name = "Frame0_" + base;
            frame.meshes.push_back(cm.mb.take());
            XFile file;
            file.frames.push_back(std::move(frame));
            files.emplace_back(group.names[p], std::move(file));
        }
    }
    return files;
}

XFile skyModel(const RoadLayout& /*road*/, int /*detail: the sky's picture is larger in that set*/) {
    // The race draws the sky 2560 units in front of the camera, stretched four times in x
    // and shifted by 44 units per degree of heading: the strip below covers a full turn
    // (about -4400 .. 400 in model x) with some to spare. The picture (stars, the city's
    // glow, the far skyline) repeats four times along it, from 1000 high down to 200 below
    // the horizon; plain colours above and below match its edges.
    MeshBuilder mb;
    const float x0 = -4800, x1 = 800, z = 2;
    const float top = 1000, bottom = -200, repeats = 4;
    mb.panel(x0, top, x1, 1800, z, {0x050618});
    mb.face({{x0, top, z}, {x1, top, z}, {x1, bottom, z}, {x0, bottom, z}}, {{0, 0}, {repeats, 0}, {repeats, 1}, {0, 1}},
            Paint{{0xFFFFFF}, tex::kSky});
    mb.panel(x0, -1600, x1, bottom, z, {0x0A0A12});
    for (float mx : {-3300.0f, -1100.0f}) {
        // A round moon: a polygon, wound to face the camera.
        std::vector<Vec3> rim;
        for (int i = 0; i < 16; ++i) {
            float a = -static_cast<float>(i) * 2 * kPi / 16;
            rim.push_back({mx + 10 * std::cos(a), 560 + 40 * std::sin(a), z - 1});
        }
        mb.face({rim[0], rim[1], rim[2], rim[3], rim[4], rim[5], rim[6], rim[7], rim[8], rim[9], rim[10], rim[11],
                 rim[12], rim[13], rim[14], rim[15]},
                {0xF0E8C8});
    }
    XFrame frame;
    frame.name = "Frame0_sky";
    frame.meshes.push_back(mb.take());
    XFile file;
    file.frames.push_back(std::move(frame));
    return file;
}

}  // namespace mediagen
