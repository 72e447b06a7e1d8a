/*
 * Implements the scene's vector, quaternion and matrix routines under the header's row-vector
 * convention. normalize and fromQuaternion return zero or the identity for zero or non-finite
 * lengths instead of dividing by them. The matrix builders start from the identity and set only
 * the entries they need. operator* is a plain 4x4 product, so a * b applies a first. inverse works
 * in double and gives the identity for a matrix too close to singular. transformPoint adds row 3,
 * and transformDirection leaves it out.
 */
#include "platform/rm/math.h"

namespace platform::rm {

Vector normalize(Vector a) {
    float len = length(a);
    // A non-finite length, such as one that overflowed, also gives the zero vector.
    if (len <= 0.0f || !std::isfinite(len)) return {};
    return a * (1.0f / len);
}

Quaternion slerp(Quaternion a, Quaternion b, float t) {
    float cosine = a.s * b.s + dot(a.v, b.v);
    // q and -q are the same rotation; negating b when the dot product is negative takes the
    // shorter arc. Example: a cosine of -0.8 becomes 0.8.
    if (cosine < 0) {
        cosine = -cosine;
        b.s = -b.s;
        b.v = b.v * -1.0f;
    }
    float wa = 1 - t, wb = t;
    // When the quaternions are nearly parallel, the sine is tiny, so plain linear weights are used
    // instead; the result is renormalised below either way.
    if (cosine < 0.9995f) {
        float angle = std::acos(cosine);
        float sine = std::sin(angle);
        wa = std::sin((1 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    Quaternion r{a.s * wa + b.s * wb, a.v * wa + b.v * wb};
    // Renormalising keeps the result a unit quaternion, which the linear fallback alone would not.
    float len = std::sqrt(r.s * r.s + dot(r.v, r.v));
    if (len > 0) {
        r.s /= len;
        r.v = r.v * (1.0f / len);
    }
    return r;
}

Matrix4 Matrix4::translation(Vector t) {
    Matrix4 r;
    r.setRow(3, t);
    return r;
}

Matrix4 Matrix4::scale(Vector s) {
    Matrix4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

// Example: with axis (0,1,0) and theta pi/2, row 2 becomes (1,0,0), so +z turns toward +x as the
// header states.
Matrix4 Matrix4::rotation(Vector axis, float theta) {
    Vector a = normalize(axis);
    float c = std::cos(theta), s = std::sin(theta), t = 1 - c;
    Matrix4 r;
    r.m[0][0] = c + t * a.x * a.x;
    r.m[0][1] = t * a.x * a.y + s * a.z;
    r.m[0][2] = t * a.x * a.z - s * a.y;
    r.m[1][0] = t * a.x * a.y - s * a.z;
    r.m[1][1] = c + t * a.y * a.y;
    r.m[1][2] = t * a.y * a.z + s * a.x;
    r.m[2][0] = t * a.x * a.z + s * a.y;
    r.m[2][1] = t * a.y * a.z - s * a.x;
    r.m[2][2] = c + t * a.z * a.z;
    return r;
}

Matrix4 Matrix4::fromQuaternion(Quaternion q) {
    float len = std::sqrt(q.s * q.s + dot(q.v, q.v));
    // The quaternion is normalised first, so a quaternion of any non-zero length gives a pure
    // rotation.
    if (len <= 0 || !std::isfinite(len)) return {};
    float s = q.s / len, x = q.v.x / len, y = q.v.y / len, z = q.v.z / len;
    Matrix4 r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y + s * z);
    r.m[0][2] = 2 * (x * z - s * y);
    r.m[1][0] = 2 * (x * y - s * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z + s * x);
    r.m[2][0] = 2 * (x * z + s * y);
    r.m[2][1] = 2 * (y * z - s * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4 Matrix4::fromAxes(Vector x, Vector y, Vector z) {
    Matrix4 r;
    r.setRow(0, x);
    r.setRow(1, y);
    r.setRow(2, z);
    return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            // Entry (i, j) is row i of a times column j of b.
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Matrix4 inverse(const Matrix4& a) {
    // Gauss-Jordan with partial pivoting, in double for stable results on deep hierarchies.
    double w[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            w[i][j] = a.m[i][j];
            w[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(w[r][col]) > std::fabs(w[pivot][col])) pivot = r;
        // A pivot below 1e-12 counts as singular, and the result is the identity.
        if (std::fabs(w[pivot][col]) < 1e-12) return {};
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(w[pivot][j], w[col][j]);
        double inv = 1.0 / w[col][col];
        for (int j = 0; j < 8; ++j) w[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = w[r][col];
            if (f == 0.0) continue;
            for (int j = 0; j < 8; ++j) w[r][j] -= f * w[col][j];
        }
    }
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(w[i][j + 4]);
    return r;
}

Vector transformPoint(Vector p, const Matrix4& m) {
    // Column 3 is never read, so there is no perspective division.
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vector transformDirection(Vector d, const Matrix4& m) {
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
            d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

}  // namespace platform::rm
