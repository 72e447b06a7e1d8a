// Models in the DirectX ".x" text layout our reader accepts: top-level materials, frames
// (optional transform first, then child frames and meshes), meshes (vertices, faces, material
// list with inline materials or references, optional texture coordinates) and animation sets
// whose animations name their frame first and then hold keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct XMaterial {
    std::string name;  // materials are shared by name within one file
    float r = 1, g = 1, b = 1, a = 1;
    float power = 0;
    std::string texture;  // a name starting with '0' makes its black transparent
};

struct XMesh {
    std::vector<Vec3> vertices;
    std::vector<std::vector<int>> faces;
    std::vector<int> faceMaterials;  // one index per face into `materials`
    std::vector<XMaterial> materials;
    std::vector<std::array<float, 2>> uv;  // per vertex, written only when non-empty
};

struct XFrame {
    std::string name;
    bool hasMatrix = false;
    std::array<float, 16> matrix{};  // row vectors: translation in the last row
    std::vector<XFrame> children;
    std::vector<XMesh> meshes;
};

// Keys of one animated frame. Rotation keys are unit quaternions (s, x, y, z); times are
// integer animation-set times.
struct XAnimation {
    std::string name;
    std::string frame;
    std::vector<std::pair<int, std::array<float, 4>>> rotationKeys;
    std::vector<std::pair<int, Vec3>> scaleKeys;
    std::vector<std::pair<int, Vec3>> positionKeys;
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimation> animations;
};

struct XFile {
    std::vector<XFrame> frames;
    std::vector<XMesh> meshes;  // top-level meshes (the road model is one)
    std::vector<XAnimationSet> animationSets;
};

// The file's text. Numbers are written in plain decimal (the reader knows no exponents).
std::string writeXFile(const XFile& file);

// A number as the writer spells it: plain decimal, at most six decimals, no "-0".
std::string formatNumber(float v);

// Matrices and rotations in the engine's convention: row vectors, left-handed axes, and a
// positive angle about y turns +z toward +x.
std::array<float, 16> translationMatrix(Vec3 t);
std::array<float, 16> yRotationMatrix(float degrees, Vec3 t);
// The quaternion (s, x, y, z) = (cos a/2, axis sin a/2) of a rotation by `degrees` about a unit axis.
std::array<float, 4> axisQuaternion(Vec3 axis, float degrees);
// The rotation `first` followed by `second`.
std::array<float, 4> combineQuaternions(const std::array<float, 4>& first,
                                        const std::array<float, 4>& second);

}  // namespace mediagen
