// Building meshes face by face. Faces are wound clockwise as seen from the side they face
// (the engine's front faces): for a face a, b, c, ... the cross product (b - a) x (c - a)
// points out of the visible side.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/mediagen/xfile_writer.h"

namespace mediagen {

// A colour 0xRRGGBB with an alpha of 0..255.
struct Colour {
    uint32_t rgb = 0xFFFFFF;
    int alpha = 255;
};

class MeshBuilder {
public:
    // Index of the material of this colour in the mesh, adding it on first use. Materials
    // are named after their colour, so meshes of one file share them.
    int material(Colour c);

    // A face with the given corners in order; no vertex sharing.
    void face(std::initializer_list<Vec3> corners, Colour c);
    // A quad turned so that it faces `outward`.
    void quadFacing(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Colour colour);
    // A box between two corners; `faces` bits: 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z.
    void box(Vec3 lo, Vec3 hi, Colour colour, int faces = 63);
    // A flat rectangle in the x-y plane at depth z facing -z (toward a camera looking +z).
    void panel(float x0, float y0, float x1, float y1, float z, Colour colour);
    // A prism around the x axis (a wheel): `sides` sides of radius r, from x0 to x1.
    void cylinderX(Vec3 centre, float r, float x0, float x1, int sides, Colour side, Colour cap,
                   Colour mark);

    bool empty() const { return mesh_.faces.empty(); }
    const XMesh& mesh() const { return mesh_; }
    XMesh take() { return std::move(mesh_); }

private:
    XMesh mesh_;
    std::map<uint64_t, int> byColour_;
};

// Scales a colour's brightness (0..1+), keeping alpha.
Colour shade(Colour c, float f);

}  // namespace mediagen
