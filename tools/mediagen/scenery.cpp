#include "tools/mediagen/scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mediagen/geometry.h"
#include "tools/mediagen/rng.h"

namespace mediagen {

namespace {

constexpr float kPi = 3.14159265f;
// How many sections ahead a piece should already be showing.
constexpr int kLookAhead = 40;

const Colour kAsphalt{0x2E2E34};
const Colour kAsphaltDark{0x28282D};
const Colour kLaneMark{0xD8D8D0};
const Colour kEdgeMark{0xD0A838};
const Colour kWall{0x6C6C74};
const Colour kWallTop{0x909098};
const Colour kPole{0x505058};
const Colour kLamp{0xFFE8A0};
const Colour kSign{0x1E6E3C};
const Colour kSignText{0xF0F0F0};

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
    // A box of half sizes (hx, hy, hz) around a centre, turned to a heading.
    void orientedBox(Vec3 centre, float hx, float hy, float hz, float headingDeg, Colour colour,
                     int faces = 63) {
        float a = headingDeg * kPi / 180.0f;
        Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
        auto p = [&](int x, int y, int z) {
            return centre + right * (x ? hx : -hx) + Vec3{0, y ? hy : -hy, 0} + fwd * (z ? hz : -hz);
        };
        if (faces & 1) quad(p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1), right * -1, shade(colour, 0.8f));
        if (faces & 2) quad(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1), right, shade(colour, 0.75f));
        if (faces & 8) quad(p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1), {0, 1, 0}, colour);
        if (faces & 4) quad(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1), {0, -1, 0}, shade(colour, 0.5f));
        if (faces & 16) quad(p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0), fwd * -1, shade(colour, 0.9f));
        if (faces & 32) quad(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1), fwd, shade(colour, 0.65f));
    }
};

void roadSurface(CourseMesh& cm, int j) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    Vec3 A = r.left[i], B = r.right[i], A2 = r.left[i + 1], B2 = r.right[i + 1];
    cm.quad(A, A2, B2, B, {0, 1, 0}, (j / 4) % 2 ? kAsphalt : kAsphaltDark);
    const float lift = 0.03f;
    auto strip = [&](float u0, float u1, float v0, float v1, Colour c) {
        auto at = [&](float u, float v) {
            return up(lerp(lerp(A, B, u), lerp(A2, B2, u), v), lift);
        };
        cm.quad(at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0), {0, 1, 0}, c);
    };
    const float w = 2 * r.halfWidth;
    // Yellow edge lines, and dashed lane lines that split the road into three lanes.
    strip(0.4f / w, 0.6f / w, 0, 1, kEdgeMark);
    strip(1 - 0.6f / w, 1 - 0.4f / w, 0, 1, kEdgeMark);
    if (j % 2 == 0) {
        for (float u : {1.0f / 3, 2.0f / 3}) strip(u - 0.08f / w, u + 0.08f / w, 0.1f, 0.75f, kLaneMark);
    }
}

const Colour kTunnel{0x4A4A50};
const Colour kTunnelLight{0xFFC860};
const Colour kConcrete{0x5A5A60};

// Inside a tunnel: tall walls, a roof with a row of lights, and portals at the ends.
void tunnel(CourseMesh& cm, int j, const CourseFeatures& features) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    const float h = 6.5f;
    Vec3 A = r.left[i], B = r.right[i], A2 = r.left[i + 1], B2 = r.right[i + 1];
    cm.quad(A, up(A, h), up(A2, h), A2, B - A, kTunnel);
    cm.quad(B, up(B, h), up(B2, h), B2, A - B, kTunnel);
    cm.quad(up(A, h), up(A2, h), up(B2, h), up(B, h), {0, -1, 0}, shade(kTunnel, 0.7f));
    // A band of light along the wall and a lamp in the roof.
    cm.quad(up(A, 3.0f) + (B - A) * 0.01f, up(A, 3.3f) + (B - A) * 0.01f, up(A2, 3.3f) + (B2 - A2) * 0.01f,
            up(A2, 3.0f) + (B2 - A2) * 0.01f, B - A, kTunnelLight);
    auto roof = [&](float u, float v) { return up(lerp(lerp(A, B, u), lerp(A2, B2, u), v), h - 0.02f); };
    cm.quad(roof(0.45f, 0.3f), roof(0.45f, 0.7f), roof(0.55f, 0.7f), roof(0.55f, 0.3f), {0, -1, 0}, kTunnelLight);
    for (const auto& [first, last] : features.tunnels) {
        if (j != first && j != last) continue;
        // The portal: the hill face around the opening, facing the way in (or out).
        bool entry = j == first;
        Vec3 L = entry ? A : A2, R = entry ? B : B2;
        Vec3 along = entry ? A - A2 : A2 - A;
        Vec3 side = (R - L) * (1.0f / (2 * r.halfWidth));
        Vec3 L2 = L - side * 30.0f, R2 = R + side * 30.0f;
        cm.quad(up(L2, h), up(L2, 28), up(R2, 28), up(R2, h), along, kConcrete);
        cm.quad(up(L2, -20), up(L2, h), up(L, h), up(L, -20), along, kConcrete);
        cm.quad(up(R, -20), up(R, h), up(R2, h), up(R2, -20), along, kConcrete);
    }
}

// A bridge crossing over the road on two pillars outside the walls.
void overpass(CourseMesh& cm, int j) {
    const RoadLayout& r = cm.road;
    size_t i = static_cast<size_t>(j);
    float hd = r.heading[i];
    float a = hd * kPi / 180.0f;
    Vec3 rightDir{std::cos(a), 0, -std::sin(a)};
    Vec3 c = lerp(r.centre[i], r.centre[i + 1], 0.5f);
    cm.orientedBox(up(c, 10.0f), 60.0f, 0.7f, 4.5f, hd, kConcrete);
    cm.orientedBox(up(c, 11.2f), 60.0f, 0.5f, 0.15f, hd, {0x707078}, 63 - 4);
    for (float side : {-1.0f, 1.0f}) {
        Vec3 p = c + rightDir * (side * (r.halfWidth + 3.0f));
        cm.orientedBox(up(p, -10.0f), 1.0f, 19.3f, 1.2f, hd, shade(kConcrete, 0.8f), 63 - 4);
    }
    // Lamps along its edge.
    for (int k = -5; k <= 5; ++k) {
        Vec3 p = c + rightDir * (static_cast<float>(k) * 11.0f);
        cm.orientedBox(up(p, 10.2f), 0.3f, 0.12f, 4.55f, hd, kLamp, 16 | 32);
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
    for (int side = 0; side < 2; ++side) {
        Vec3 p0 = side ? r.right[i] : r.left[i];
        Vec3 p1 = side ? r.right[i + 1] : r.left[i + 1];
        Vec3 inward = (side ? r.left[i] - r.right[i] : r.right[i] - r.left[i]) * (1.0f / (2 * r.halfWidth));
        Vec3 off = inward * -0.3f;
        cm.quad(p0, up(p0, h), up(p1, h), p1, inward, kWall);
        cm.quad(p0 + off, up(p0 + off, h), up(p1 + off, h), p1 + off, inward * -1, shade(kWall, 0.6f));
        cm.quad(up(p0, h), up(p1, h), up(p1 + off, h), up(p0 + off, h), {0, 1, 0}, kWallTop);
    }
    // Lamps every few sections, alternating sides; the high-detail set has twice as many.
    int every = detail >= 2 ? 3 : 6;
    if (j % every == 0) {
        int side = (j / every) % 2;
        Vec3 base = side ? r.right[i] : r.left[i];
        Vec3 inward = (side ? r.left[i] - r.right[i] : r.right[i] - r.left[i]) * (1.0f / (2 * r.halfWidth));
        Vec3 foot = base + inward * -0.6f;
        float hd = r.heading[i];
        cm.orientedBox(up(foot, 4.0f), 0.12f, 4.0f, 0.12f, hd, kPole, 63 - 4);
        Vec3 armEnd = foot + inward * 2.6f;
        cm.orientedBox(up(lerp(foot, armEnd, 0.5f), 7.9f), 1.4f, 0.08f, 0.1f, hd + 90, kPole);
        cm.orientedBox(up(armEnd, 7.75f), 0.35f, 0.08f, 0.25f, hd, kLamp);
    }
    // A sign gantry now and then.
    if (j % 60 == 30) {
        Vec3 l = r.left[i], rr = r.right[i];
        float hd = r.heading[i];
        cm.orientedBox(up(l, 3.5f), 0.15f, 3.5f, 0.15f, hd, kPole);
        cm.orientedBox(up(rr, 3.5f), 0.15f, 3.5f, 0.15f, hd, kPole);
        cm.orientedBox(up(lerp(l, rr, 0.5f), 6.9f), r.halfWidth, 0.12f, 0.12f, hd, kPole);
        cm.orientedBox(up(lerp(l, rr, 0.7f), 6.0f), 2.2f, 0.9f, 0.05f, hd, kSign);
        // Two bars stand for the sign's lettering.
        float a = hd * kPi / 180.0f;
        Vec3 back{-std::sin(a) * 0.07f, 0, -std::cos(a) * 0.07f};
        for (float dy : {0.3f, -0.2f}) cm.orientedBox(up(lerp(l, rr, 0.7f), 6.0f + dy) + back, 1.6f, 0.09f, 0.01f, hd, kSignText, 16);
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

void buildings(CourseMesh& cm, int j, int detail, Rng& rng, const CourseFeatures& features,
               const std::vector<SightLine>& keepClear, std::vector<BuildingBox>* boxes) {
    const RoadLayout& r = cm.road;
    if (j % 2 || features.inTunnel(j)) return;
    size_t i = static_cast<size_t>(j);
    static const Colour facades[] = {{0x202430}, {0x2A2A2E}, {0x1C2228}, {0x302A26}, {0x242C34}};
    static const Colour lights[] = {{0xFFE49A}, {0xF8F4E8}, {0x9AD8FF}, {0xFFC070}};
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
        bool inSight = false;
        for (const SightLine& line : keepClear) {
            if (crossesBox(line, c, hx, hz, hd)) {
                inSight = true;
                break;
            }
        }
        if (inSight) continue;
        float base = r.centre[i].y - 30;
        Colour f = facades[rng.between(0, 4)];
        cm.orientedBox({c.x, base + height / 2 + 0, c.z}, hx, height / 2, hz, hd, f, 63 - 4);
        if (boxes) boxes->push_back({{c.x, base + height / 2, c.z}, {hx, height / 2, hz}, hd});
        // Lit windows on the side that faces the road.
        Vec3 fwd{std::sin(a), 0, std::cos(a)};
        Vec3 facing = rightDir * (side ? -1.0f : 1.0f);
        Vec3 wallCentre = c + facing * (hx + 0.05f);
        int rows = std::min(detail >= 2 ? 14 : 7, static_cast<int>(height / 6));
        int cols = detail >= 2 ? 4 : 3;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                if (rng.unit() < 0.45) continue;
                float y = base + height - 4 - static_cast<float>(row) * (height - 6) / static_cast<float>(std::max(1, rows));
                float t = (static_cast<float>(col) + 0.5f) / static_cast<float>(cols) * 2 - 1;
                Vec3 p = wallCentre + fwd * (t * hz * 0.8f);
                Vec3 half = fwd * (hz * 0.8f / static_cast<float>(cols) * 0.55f);
                Colour lc = lights[rng.between(0, 3)];
                cm.quad(up(p - half, y), up(p - half, y + 1.6f), up(p + half, y + 1.6f), up(p + half, y), facing, lc);
            }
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

std::vector<BuildingBox> buildingBoxes(const RoadLayout& road, int detail) {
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
        for (int j : parts[p]) buildings(cm, j, detail, rng, features, keepClear, &boxes);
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
                if (g == 0) roadSurface(cm, j);
                if (g == 1) walls(cm, j, detail, features);
                if (g == 2) buildings(cm, j, detail, rng, features, keepClear, nullptr);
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

XFile skyModel(const RoadLayout& road, int detail) {
    // The race draws the sky 2560 units in front of the camera, stretched four times in x
    // and shifted by 44 units per degree of heading: the strip below covers a full turn
    // (about -4400 .. 400 in model x) with some to spare.
    MeshBuilder mb;
    const float x0 = -4800, x1 = 800, z = 0;
    const Colour bands[] = {{0x2A1E34}, {0x1E1830}, {0x141228}, {0x0C0C1E}, {0x060614}};
    const float edges[] = {-1600, -60, 120, 320, 600, 1800};
    for (int b = 0; b < 5; ++b) mb.panel(x0, edges[b], x1, edges[b + 1], z + 2, bands[b]);
    Rng rng(static_cast<uint64_t>(road.course->seed) * 13 + 5);
    // Stars, a moon and a distant skyline.
    int stars = detail >= 2 ? 700 : 350;
    // The race stretches the sky four times in x, so shapes are drawn a quarter as wide.
    for (int s = 0; s < stars; ++s) {
        float x = rng.range(x0, x1), y = rng.range(150, 1500), r = rng.range(2.0f, 5.0f);
        Colour c = rng.unit() < 0.2 ? Colour{0xB0C8FF} : Colour{0xE8E8F0};
        mb.panel(x - r / 4, y - r, x + r / 4, y + r, z + 1, c);
    }
    for (float mx : {-3300.0f, -1100.0f}) {
        // A round moon: a polygon, wound to face the camera.
        std::vector<Vec3> rim;
        for (int i = 0; i < 16; ++i) {
            float a = -static_cast<float>(i) * 2 * kPi / 16;
            rim.push_back({mx + 10 * std::cos(a), 560 + 40 * std::sin(a), z + 1});
        }
        mb.face({rim[0], rim[1], rim[2], rim[3], rim[4], rim[5], rim[6], rim[7], rim[8], rim[9], rim[10], rim[11],
                 rim[12], rim[13], rim[14], rim[15]},
                {0xF0E8C8});
    }
    float x = x0;
    while (x < x1) {
        float w = rng.range(20, 70), h = rng.range(20, 220);
        mb.panel(x, -200, x + w, h - 60, z, {0x0A0A12});
        if (rng.unit() < 0.3) mb.panel(x + w * 0.4f, h - 60, x + w * 0.6f, h - 40, z - 1, {0xC02820});
        x += w + rng.range(0, 30);
    }
    XFrame frame;
    frame.name = "Frame0_sky";
    frame.meshes.push_back(mb.take());
    XFile file;
    file.frames.push_back(std::move(frame));
    return file;
}

}  // namespace mediagen
