#include "tools/mediagen/roads.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/rng.h"

namespace mediagen {

namespace {

constexpr float kPi = 3.14159265f;

struct Waypoint {
    float x, z;
    int section;
};

// A01's fixed replay cameras stand beside this line, so its shape is drawn by hand.
std::vector<Waypoint> a01Waypoints() {
    return {{0, 0, 0},         {0, 500, 30},      {105, 795, 50},    {285, 1240, 74},
            {790, 1650, 105},  {1580, 2180, 150}, {2390, 2770, 204}, {3230, 3150, 255},
            {3850, 3560, 285}, {3960, 3930, 300}, {3770, 4600, 330}, {3700, 5300, 370},
            {3930, 6000, 410}, {4330, 6650, 440}, {4500, 7200, 467}};
}

// The fractional part of seed * factor: a per-course number that is no round fraction.
float fractionOf(int seed, float factor) {
    double v = static_cast<double>(seed) * static_cast<double>(factor);
    return static_cast<float>(v - std::floor(v));
}

// Road coordinates stay off round values. A car creeping from standstill moves in steps
// of a power of two, and a point exactly on a section edge belongs to neither section: an
// edge at a whole coordinate can catch such a car's corner exactly, and the same creeping
// step then hits it again every time. So every road is shifted by a per-course offset with
// no short binary fraction (A09 continues A07 and shares its seed, so also its offset).
Vec3 roadOffset(const CourseSpec& course) {
    return {0.1f + 0.8f * fractionOf(course.roadSeed, 0.6180339887f), 0,
            0.1f + 0.8f * fractionOf(course.roadSeed, 0.4142135624f)};
}

// Other courses: long straights and long curves swinging left and right, always moving on
// in +z so that the road never crosses itself and starts at its lowest z. The heading eases
// from one value to the next, never turning more than about 3.3 degrees a section.
std::vector<Vec3> generatedCentre(const CourseSpec& course, int edges) {
    Rng rng(static_cast<uint64_t>(course.roadSeed));
    const float step = 17.0f + 0.1f * fractionOf(course.roadSeed, 0.7320508f);
    std::vector<float> heading(static_cast<size_t>(edges), 0.0f);
    float current = 0;
    int s = 36;  // a straight starting grid
    while (s < edges) {
        int n = rng.between(24, 60);
        float target;
        do {
            target = rng.range(-66.0f, 66.0f);
        } while (std::fabs(target - current) < 25.0f);
        if (rng.unit() < 0.2) target = current * 0.3f;  // now and then a long straight
        float change = std::fabs(target - current);
        int ease = std::min(n, std::max(static_cast<int>(change / 2.2f) + 1, n / 2));
        for (int k = 0; k < n && s + k < edges; ++k) {
            float t = std::min(1.0f, static_cast<float>(k + 1) / static_cast<float>(ease));
            heading[static_cast<size_t>(s + k)] = current + (target - current) * t * t * (3 - 2 * t);
        }
        current = target;
        s += n;
    }
    std::vector<Vec3> centre(static_cast<size_t>(edges));
    for (int k = 1; k < edges; ++k) {
        // Each step follows the mean heading of its two ends.
        float h = (heading[static_cast<size_t>(k - 1)] + heading[static_cast<size_t>(k)]) * 0.5f * kPi / 180.0f;
        centre[static_cast<size_t>(k)] = centre[static_cast<size_t>(k - 1)] + Vec3{std::sin(h), 0, std::cos(h)} * step;
    }
    return centre;
}

Vec3 catmullRom(const std::vector<Waypoint>& w, size_t i, float t) {
    auto at = [&](long k) {
        k = std::clamp<long>(k, 0, static_cast<long>(w.size()) - 1);
        return Vec3{w[static_cast<size_t>(k)].x, 0, w[static_cast<size_t>(k)].z};
    };
    long k = static_cast<long>(i);
    Vec3 p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    if (k == 0) p0 = p1 - (p2 - p1);
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

}  // namespace

float headingBetween(Vec3 a, Vec3 b) {
    float h = std::atan2(b.x - a.x, b.z - a.z) * 180.0f / kPi;
    if (h < 0) h += 360.0f;
    if (h >= 360.0f) h -= 360.0f;
    return h;
}

Vec3 toModel(const CourseSpec& course, Vec3 world) {
    return {world.x / course.scale[0], world.y / course.scale[1], world.z / course.scale[2]};
}

RoadLayout buildRoad(const CourseSpec& course) {
    RoadLayout road;
    road.course = &course;
    const int edges = course.finish + kSectionsAfterFinish;
    if (course.id == "A01") {
        std::vector<Waypoint> w = a01Waypoints();
        // Stretch the last waypoint's section to the road's end.
        w.back().section = edges - 1;
        // Resample every waypoint span evenly by arc length into its sections.
        for (size_t i = 0; i + 1 < w.size(); ++i) {
            const int samples = 256;
            std::vector<Vec3> dense;
            std::vector<float> length = {0};
            for (int j = 0; j <= samples; ++j) {
                dense.push_back(catmullRom(w, i, static_cast<float>(j) / samples));
                if (j > 0) {
                    Vec3 d = dense[static_cast<size_t>(j)] - dense[static_cast<size_t>(j - 1)];
                    length.push_back(length.back() + std::sqrt(d.x * d.x + d.z * d.z));
                }
            }
            int n = w[i + 1].section - w[i].section;
            for (int k = 0; k < n; ++k) {
                float target = length.back() * static_cast<float>(k) / static_cast<float>(n);
                size_t j = static_cast<size_t>(std::lower_bound(length.begin(), length.end(), target) - length.begin());
                if (j == 0) {
                    road.centre.push_back(dense[0]);
                    continue;
                }
                float f = (target - length[j - 1]) / std::max(1e-6f, length[j] - length[j - 1]);
                road.centre.push_back(dense[j - 1] + (dense[j] - dense[j - 1]) * f);
            }
        }
        road.centre.push_back({w.back().x, 0, w.back().z});
    } else {
        road.centre = generatedCentre(course, edges);
    }
    const Vec3 offset = roadOffset(course);
    for (Vec3& p : road.centre) p = p + offset;

    // Climbs and dips: two slow waves, flat over the starting grid.
    Rng rng(static_cast<uint64_t>(course.roadSeed) * 31 + 7);
    float amp1 = rng.range(6, 12), amp2 = rng.range(2, 5);
    float len1 = rng.range(140, 200), len2 = rng.range(55, 85);
    float ph1 = rng.range(0, 2 * kPi), ph2 = rng.range(0, 2 * kPi);
    auto wave = [&](float s) {
        return amp1 * std::sin(2 * kPi * s / len1 + ph1) + amp2 * std::sin(2 * kPi * s / len2 + ph2);
    };
    for (int k = 0; k < edges; ++k) {
        float s = static_cast<float>(k);
        float ramp = std::clamp((s - 40.0f) / 40.0f, 0.0f, 1.0f);
        ramp = ramp * ramp * (3 - 2 * ramp);
        road.centre[static_cast<size_t>(k)].y = (wave(s) - wave(40.0f)) * ramp;
    }

    road.halfWidth = 5.5f;
    road.heading.resize(static_cast<size_t>(edges));
    road.left.resize(static_cast<size_t>(edges));
    road.right.resize(static_cast<size_t>(edges));
    for (int k = 0; k < edges; ++k) {
        size_t i = static_cast<size_t>(k);
        Vec3 prev = road.centre[i > 0 ? i - 1 : 0];
        Vec3 next = road.centre[std::min(i + 1, static_cast<size_t>(edges - 1))];
        float h = headingBetween(prev, next);
        road.heading[i] = h;
        float a = h * kPi / 180.0f;
        Vec3 rightDir{std::cos(a), 0, -std::sin(a)};
        road.left[i] = road.centre[i] - rightDir * road.halfWidth;
        road.right[i] = road.centre[i] + rightDir * road.halfWidth;
    }
    // The first edge is turned a touch, so that its two corners carry different z values:
    // the sectioning tells the start edge's corners by their z.
    road.right[0].z += 0.25f;
    return road;
}

std::vector<IntendedSection> intendedSections(const RoadLayout& road) {
    std::vector<IntendedSection> table;
    for (int k = 0; k < road.edgeCount(); ++k) {
        size_t i = static_cast<size_t>(k);
        IntendedSection s;
        s.idA = 2 * k;
        s.idB = 2 * k + 1;
        s.a = road.left[i];
        s.b = road.right[i];
        if (k + 1 < road.edgeCount()) {
            s.headingLeft = headingBetween(road.left[i], road.left[i + 1]);
            s.headingRight = headingBetween(road.right[i], road.right[i + 1]);
        }
        table.push_back(s);
    }
    return table;
}

XFile roadModel(const RoadLayout& road) {
    XMesh mesh;
    for (int k = 0; k < road.edgeCount(); ++k) {
        mesh.vertices.push_back(toModel(*road.course, road.left[static_cast<size_t>(k)]));
        mesh.vertices.push_back(toModel(*road.course, road.right[static_cast<size_t>(k)]));
    }
    for (int k = 0; k + 1 < road.edgeCount(); ++k) {
        mesh.faces.push_back({2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1});
    }
    XMaterial m;
    m.name = "road";
    m.r = m.g = m.b = 0.25f;
    mesh.materials.push_back(m);
    mesh.faceMaterials.push_back(0);
    XFile file;
    file.meshes.push_back(std::move(mesh));
    return file;
}

}  // namespace mediagen
