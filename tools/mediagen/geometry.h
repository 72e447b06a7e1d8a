// Building meshes face by face. Faces are wound clockwise as seen from the side they face
// (the engine's front faces): for a face a, b, c, ... the cross product (b - a) x (c - a)
// points out of the visible side.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/mediagen/texture_names.h"
#include "tools/mediagen/xfile_writer.h"

namespace mediagen {

// A colour 0xRRGGBB with an alpha of 0..255.
struct Colour {
    uint32_t rgb = 0xFFFFFF;
    int alpha = 255;
};

// A texture coordinate: u across the picture, v down it (1 is one picture; more repeats).
struct Uv {
    float u = 0, v = 0;
};

// What a face shows: its colour, and a texture multiplied by it when one is named (white
// shows the texture as it is).
struct Paint {
    Colour colour;
    std::string texture;
};

// A point of a part of a picture as a texture coordinate.
inline Uv partUv(const tex::AtlasRect& part, float s, float t) {
    tex::AtlasPoint p = tex::inPart(part, s, t);
    return {p.u, p.v};
}

// A box whose faces show parts of one picture: the x faces a part running along z (seen
// from outside, its left end at the box's rear on +x and at its front on -x), the front
// (+z) and rear (-z) as seen from outside, the top with the front up. A face without a
// part shows `plain`, shaded as box() shades it.
struct BoxSkin {
    std::string texture;
    const tex::AtlasRect* side = nullptr;
    const tex::AtlasRect* front = nullptr;
    const tex::AtlasRect* rear = nullptr;
    const tex::AtlasRect* top = nullptr;
    Colour plain;
};

class MeshBuilder {
public:
    // Index of the material of this colour (and texture) in the mesh, adding it on first
    // use. Materials are named after their colour and texture, so meshes of one file share
    // them.
    int material(Colour c);
    int material(const Paint& paint);

    // A face with the given corners in order; no vertex sharing.
    void face(std::initializer_list<Vec3> corners, Colour c);
    // A textured face: one texture coordinate per corner.
    void face(const std::vector<Vec3>& corners, const std::vector<Uv>& uvs, const Paint& paint);
    // A quad turned so that it faces `outward`.
    void quadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Colour colour);
    // The same with texture coordinates at its corners (they turn with it).
    void quadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Uv ta, Uv tb, Uv tc, Uv td, Vec3 outward,
                    const Paint& paint);
    // A box between two corners; `faces` bits: 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z.
    void box(Vec3 lo, Vec3 hi, Colour colour, int faces = 63);
    void skinnedBox(Vec3 lo, Vec3 hi, const BoxSkin& skin, int faces = 63);
    // A flat rectangle in the x-y plane at depth z facing -z (toward a camera looking +z).
    void panel(float x0, float y0, float x1, float y1, float z, Colour colour);
    bool empty() const { return mesh_.faces.empty(); }
    const XMesh& mesh() const { return mesh_; }
    XMesh take() { return std::move(mesh_); }

private:
    // Pads the texture coordinates to the vertices (untextured corners get 0, 0).
    void padUv();

    XMesh mesh_;
    std::map<std::string, int> byName_;
};

// Scales a colour's brightness (0..1+), keeping alpha.
Colour shade(Colour c, float f);

}  // namespace mediagen
