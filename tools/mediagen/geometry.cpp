/*
 * Implements MeshBuilder, which appends faces to one XMesh. Each face gets fresh vertices and an
 * entry in faceMaterials, and once any textured face exists every vertex also gets texture
 * coordinates. Materials are shared through byName_, a map from a name built from colour, alpha
 * and texture stem to the material's index. quadFacing reverses corner order against an outward
 * direction so the header's winding rule holds; box, skinnedBox and panel build on it or on face.
 * shade scales a colour channel by channel.
 */
#include "tools/mediagen/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace mediagen {

// A plain colour is a Paint with no texture.
int MeshBuilder::material(Colour c) { return material(Paint{c, {}}); }

int MeshBuilder::material(const Paint& paint) {
    const Colour& c = paint.colour;
    char colourName[24];
    // Six hex digits of rgb then two of alpha: 0xFF8000 at alpha 255 gives "FF8000FF", named
    // "mFF8000FF" without a texture.
    std::snprintf(colourName, sizeof colourName, "%06X%02X", c.rgb & 0xFFFFFF, c.alpha & 0xFF);
    // Textured materials carry the texture's stem in their name: the reader shares a
    // material by name, texture and all.
    std::string name = paint.texture.empty()
                           ? "m" + std::string(colourName)
                           : "t" + paint.texture.substr(0, paint.texture.find('.')) + "_" + colourName;
    // A name seen before returns its first material, so textures sharing a stem and colour share
    // one material.
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    XMaterial m;
    m.name = name;
    m.r = static_cast<float>((c.rgb >> 16) & 0xFF) / 255.0f;
    m.g = static_cast<float>((c.rgb >> 8) & 0xFF) / 255.0f;
    m.b = static_cast<float>(c.rgb & 0xFF) / 255.0f;
    m.a = static_cast<float>(c.alpha) / 255.0f;
    m.texture = paint.texture;
    // The index is the material's position in materials, which faceMaterials refers to.
    int index = static_cast<int>(mesh_.materials.size());
    mesh_.materials.push_back(m);
    byName_[name] = index;
    return index;
}

void MeshBuilder::padUv() {
    // Only meshes that already hold texture coordinates are padded, so untextured meshes carry
    // none and textured ones keep one coordinate per vertex.
    if (!mesh_.uv.empty()) mesh_.uv.resize(mesh_.vertices.size(), {0, 0});
}

void MeshBuilder::face(std::initializer_list<Vec3> corners, Colour c) {
    std::vector<int> f;
    for (const Vec3& v : corners) {
        f.push_back(static_cast<int>(mesh_.vertices.size()));
        mesh_.vertices.push_back(v);
    }
    padUv();
    mesh_.faces.push_back(std::move(f));
    mesh_.faceMaterials.push_back(material(c));
}

void MeshBuilder::face(const std::vector<Vec3>& corners, const std::vector<Uv>& uvs, const Paint& paint) {
    // Texture coordinates are kept for every vertex once any face has them.
    mesh_.uv.resize(mesh_.vertices.size(), {0, 0});
    std::vector<int> f;
    for (size_t i = 0; i < corners.size(); ++i) {
        f.push_back(static_cast<int>(mesh_.vertices.size()));
        mesh_.vertices.push_back(corners[i]);
        // Corners beyond the given coordinates get (0, 0).
        Uv t = i < uvs.size() ? uvs[i] : Uv{};
        mesh_.uv.push_back({t.u, t.v});
    }
    mesh_.faces.push_back(std::move(f));
    mesh_.faceMaterials.push_back(material(paint));
}

void MeshBuilder::quadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Colour colour) {
    // A normal against outward is corrected by listing the corners as d, c, b, a; a dot of exactly
    // zero (a flat quad or one edge-on to outward) keeps the given order.
    if (dot(cross(b - a, c - a), outward) < 0)
        face({d, c, b, a}, colour);
    else
        face({a, b, c, d}, colour);
}

void MeshBuilder::quadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ta, Uv tb, Uv tc, Uv td, Vec3 outward,
                             const Paint& paint) {
    // The coordinates are reversed along with the corners, so each stays on its own corner.
    if (dot(cross(b - a, c - a), outward) < 0)
        face({d, c, b, a}, {td, tc, tb, ta}, paint);
    else
        face({a, b, c, d}, {ta, tb, tc, td}, paint);
}

void MeshBuilder::box(Vec3 lo, Vec3 hi, Colour colour, int faces) {
    // Each 0/1 flag picks lo or hi on its axis.
    auto p = [&](int x, int y, int z) {
        return Vec3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z};
    };
    // Sides are shaded a little differently so that flat, unlit faces still read as a solid.
    if (faces & 1) quadFacing(p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1), {-1, 0, 0}, shade(colour, 0.8f));
    if (faces & 2) quadFacing(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1), {1, 0, 0}, shade(colour, 0.8f));
    if (faces & 4) quadFacing(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1), {0, -1, 0}, shade(colour, 0.5f));
    // The top keeps the full colour; the bottom (0.5) is darkest and the front (0.7) next.
    if (faces & 8) quadFacing(p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1), {0, 1, 0}, colour);
    if (faces & 16) quadFacing(p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0), {0, 0, -1}, shade(colour, 0.9f));
    if (faces & 32) quadFacing(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1), {0, 0, 1}, shade(colour, 0.7f));
}

void MeshBuilder::skinnedBox(Vec3 lo, Vec3 hi, const BoxSkin& skin, int faces) {
    auto p = [&](int x, int y, int z) {
        return Vec3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z};
    };
    // White paint shows the texture's own colours.
    const Paint paint{{0xFFFFFF}, skin.texture};
    // s runs along the part, t down it; corners listed with their (s, t).
    auto part = [&](const tex::AtlasRect* r, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ta, Uv tb, Uv tc, Uv td, Vec3 out,
                    float shadeBy) {
        // A face with no picture part falls back to the plain colour, shaded as box shades it.
        if (!r) {
            quadFacing(a, b, c, d, out, shade(skin.plain, shadeBy));
            return;
        }
        auto at = [&](Uv st) { return partUv(*r, st.u, st.v); };
        quadFacing(a, b, c, d, at(ta), at(tb), at(tc), at(td), out, paint);
    };
    // Bottom and top corners of each face: (s, t) with t 0 at the top.
    if (faces & 2)
        part(skin.side, p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1), {0, 1}, {0, 0}, {1, 0}, {1, 1}, {1, 0, 0}, 0.8f);
    if (faces & 1)
        part(skin.side, p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1), {1, 1}, {1, 0}, {0, 0}, {0, 1}, {-1, 0, 0}, 0.8f);
    if (faces & 32)
        part(skin.front, p(0, 0, 1), p(0, 1, 1), p(1, 1, 1), p(1, 0, 1), {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0, 0, 1}, 0.7f);
    if (faces & 16)
        part(skin.rear, p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0), {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 0, -1}, 0.9f);
    if (faces & 8)
        part(skin.top, p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1), {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1, 0}, 1.0f);
    // The bottom is never textured.
    if (faces & 4) quadFacing(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1), {0, -1, 0}, shade(skin.plain, 0.5f));
}

void MeshBuilder::panel(float x0, float y0, float x1, float y1, float z, Colour colour) {
    // With x1 > x0 and y1 > y0, (b - a) x (c - a) is (0, 0, -(x1 - x0)(y1 - y0)), pointing at -z;
    // swapped bounds turn the face around.
    face({{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}}, colour);
}

Colour shade(Colour c, float f) {
    auto ch = [&](int shift) {
        // Rounds to nearest and clamps: 200 at 0.8 is 160.5, which gives 160, and 200 at 1.5
        // clamps to 255.
        int v = static_cast<int>(static_cast<float>((c.rgb >> shift) & 0xFF) * f + 0.5f);
        return static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    };
    return {ch(16) | ch(8) | ch(0), c.alpha};
}

}  // namespace mediagen
