#include "tools/mediagen/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace mediagen {

int MeshBuilder::material(Colour c) {
    uint64_t key = (static_cast<uint64_t>(c.rgb) << 8) | static_cast<uint64_t>(c.alpha & 0xFF);
    auto it = byColour_.find(key);
    if (it != byColour_.end()) return it->second;
    XMaterial m;
    char name[24];
    std::snprintf(name, sizeof name, "m%06X%02X", c.rgb & 0xFFFFFF, c.alpha & 0xFF);
    m.name = name;
    m.r = static_cast<float>((c.rgb >> 16) & 0xFF) / 255.0f;
    m.g = static_cast<float>((c.rgb >> 8) & 0xFF) / 255.0f;
    m.b = static_cast<float>(c.rgb & 0xFF) / 255.0f;
    m.a = static_cast<float>(c.alpha) / 255.0f;
    int index = static_cast<int>(mesh_.materials.size());
    mesh_.materials.push_back(m);
    byColour_[key] = index;
    return index;
}

void MeshBuilder::face(std::initializer_list<Vec3> corners, Colour c) {
    std::vector<int> f;
    for (const Vec3& v : corners) {
        f.push_back(static_cast<int>(mesh_.vertices.size()));
        mesh_.vertices.push_back(v);
    }
    mesh_.faces.push_back(std::move(f));
    mesh_.faceMaterials.push_back(material(c));
}

void MeshBuilder::quadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Colour colour) {
    if (dot(cross(b - a, c - a), outward) < 0)
        face({d, c, b, a}, colour);
    else
        face({a, b, c, d}, colour);
}

void MeshBuilder::box(Vec3 lo, Vec3 hi, Colour colour, int faces) {
    auto p = [&](int x, int y, int z) {
        return Vec3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z};
    };
    // Sides are shaded a little differently so that flat, unlit faces still read as a solid.
    if (faces & 1) quadFacing(p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1), {-1, 0, 0}, shade(colour, 0.8f));
    if (faces & 2) quadFacing(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1), {1, 0, 0}, shade(colour, 0.8f));
    if (faces & 4) quadFacing(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1), {0, -1, 0}, shade(colour, 0.5f));
    if (faces & 8) quadFacing(p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1), {0, 1, 0}, colour);
    if (faces & 16) quadFacing(p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0), {0, 0, -1}, shade(colour, 0.9f));
    if (faces & 32) quadFacing(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1), {0, 0, 1}, shade(colour, 0.7f));
}

void MeshBuilder::panel(float x0, float y0, float x1, float y1, float z, Colour colour) {
    face({{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}}, colour);
}

void MeshBuilder::cylinderX(Vec3 centre, float r, float x0, float x1, int sides, Colour side,
                            Colour cap, Colour mark) {
    std::vector<Vec3> ring0, ring1;
    for (int i = 0; i < sides; ++i) {
        float a = 2.0f * 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        float y = centre.y + r * std::cos(a), z = centre.z + r * std::sin(a);
        ring0.push_back({x0, y, z});
        ring1.push_back({x1, y, z});
    }
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        Vec3 mid = (ring0[static_cast<size_t>(i)] + ring1[static_cast<size_t>(j)]) * 0.5f;
        Vec3 out = mid - Vec3{mid.x, centre.y, centre.z};
        quadFacing(ring0[static_cast<size_t>(i)], ring1[static_cast<size_t>(i)], ring1[static_cast<size_t>(j)],
                   ring0[static_cast<size_t>(j)], out, i == 0 ? mark : side);
    }
    // Caps: one polygon each, and a spoke mark so that turning is visible.
    std::vector<int> capLo, capHi;
    XMesh& m = mesh_;
    for (int i = 0; i < sides; ++i) {
        capLo.push_back(static_cast<int>(m.vertices.size()));
        m.vertices.push_back(ring0[static_cast<size_t>(sides - 1 - i)]);
    }
    for (int i = 0; i < sides; ++i) {
        capHi.push_back(static_cast<int>(m.vertices.size()));
        m.vertices.push_back(ring1[static_cast<size_t>(i)]);
    }
    // Orient each cap so that it faces away from the wheel's middle.
    auto orient = [&](std::vector<int>& f, float outX) {
        Vec3 a = m.vertices[static_cast<size_t>(f[0])], b = m.vertices[static_cast<size_t>(f[1])],
             c = m.vertices[static_cast<size_t>(f[2])];
        if (dot(cross(b - a, c - a), Vec3{outX, 0, 0}) < 0) std::reverse(f.begin(), f.end());
    };
    orient(capLo, x0 < x1 ? -1.0f : 1.0f);
    orient(capHi, x0 < x1 ? 1.0f : -1.0f);
    m.faces.push_back(capLo);
    m.faceMaterials.push_back(material(cap));
    m.faces.push_back(capHi);
    m.faceMaterials.push_back(material(cap));
    float w = r * 0.25f;
    for (float x : {x0, x1}) {
        float dir = (x == (x0 < x1 ? x0 : x1)) ? -1.0f : 1.0f;
        float px = x + dir * 0.005f;
        quadFacing({px, centre.y - w, centre.z - r * 0.8f}, {px, centre.y + w, centre.z - r * 0.8f},
                   {px, centre.y + w, centre.z + r * 0.8f}, {px, centre.y - w, centre.z + r * 0.8f},
                   {dir, 0, 0}, mark);
    }
}

Colour shade(Colour c, float f) {
    auto ch = [&](int shift) {
        int v = static_cast<int>(static_cast<float>((c.rgb >> shift) & 0xFF) * f + 0.5f);
        return static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    };
    return {ch(16) | ch(8) | ch(0), c.alpha};
}

}  // namespace mediagen
