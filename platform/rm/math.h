// Vector, matrix and quaternion math of the retained-mode scene, with its conventions:
// row vectors (v' = v * M, translation in the last row), left-handed axes, and a positive
// rotation about +y turning +z toward +x.
#pragma once

#include <cmath>

namespace platform::rm {

struct Vector {
    float x = 0, y = 0, z = 0;
};

inline Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector operator*(Vector a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vector a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero.
Vector normalize(Vector a);

// (s, v): a rotation by theta about axis a is (cos(theta/2), sin(theta/2) * a).
struct Quaternion {
    float s = 1;
    Vector v;
};

// Spherical interpolation along the shorter arc; t in 0..1.
Quaternion slerp(Quaternion a, Quaternion b, float t);

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 identity() { return {}; }
    static Matrix4 translation(Vector t);
    static Matrix4 scale(Vector s);
    // Rotation by theta radians about `axis` (normalised here).
    static Matrix4 rotation(Vector axis, float theta);
    static Matrix4 fromQuaternion(Quaternion q);
    // Rotation whose rows are the given axes (x, y, z) and whose translation is zero.
    static Matrix4 fromAxes(Vector x, Vector y, Vector z);

    Vector row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    void setRow(int r, Vector v) {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
    }
};

// a * b: applies a first, then b.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
// General inverse; a singular matrix gives the identity.
Matrix4 inverse(const Matrix4& a);
// Point (w = 1) and direction (w = 0) through a matrix.
Vector transformPoint(Vector p, const Matrix4& m);
Vector transformDirection(Vector d, const Matrix4& m);

}  // namespace platform::rm
