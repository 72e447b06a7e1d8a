/*
 * Writes an XFile tree as DirectX .x text and supplies the number formatting and rotation helpers
 * the model builders use. writeXFile writes the header and then every top-level frame, mesh and
 * animation set through one Writer. Its out string collects the text, and its set of written
 * material names lasts for the whole file. So a named material is written in full once, and later
 * meshes only refer to it. Frames write their child frames before their own meshes, and depth is
 * the indentation, one space per level.
 */
#include "tools/mediagen/xfile_writer.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace mediagen {

std::string formatNumber(float v) {
    // Infinities and NaN are written as 0.
    if (!std::isfinite(v)) v = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Trailing zeros and then a bare dot are stripped: 1.5 prints as "1.500000" and becomes "1.5".
    // A tiny negative like -0.0000001 prints as "-0.000000", shrinks to "-0" and ends as "0".
    if (s == "-0" || s.empty()) s = "0";
    return s;
}

namespace {

class Writer {
public:
    std::string out;

    void line(int depth, const std::string& text) {
        out.append(static_cast<size_t>(depth), ' ');
        out += text;
        out += '\n';
    }

    void material(int depth, const XMaterial& m) {
        // A name already written in this file becomes a reference: the reader would skip a
        // second declaration anyway, and references keep the file small.
        if (!m.name.empty() && written_.count(m.name)) {
            line(depth, "{" + m.name + "}");
            return;
        }
        if (!m.name.empty()) written_.insert(m.name);
        // Unnamed materials are always written in full and never recorded, so they are never
        // shared.
        line(depth, m.name.empty() ? "Material {" : "Material " + m.name + " {");
        line(depth + 1, formatNumber(m.r) + ";" + formatNumber(m.g) + ";" + formatNumber(m.b) + ";" +
                            formatNumber(m.a) + ";;");
        line(depth + 1, formatNumber(m.power) + ";");
        // Specular and emissive colours are always written as black.
        line(depth + 1, "0;0;0;;");
        line(depth + 1, "0;0;0;;");
        if (!m.texture.empty()) line(depth + 1, "TextureFilename { \"" + m.texture + "\"; }");
        line(depth, "}");
    }

    void mesh(int depth, const XMesh& m) {
        line(depth, "Mesh {");
        // Each list is preceded by its count, its items are separated by ";," and the last one
        // ends with ";;".
        line(depth + 1, std::to_string(m.vertices.size()) + ";");
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const Vec3& v = m.vertices[i];
            line(depth + 1, formatNumber(v.x) + ";" + formatNumber(v.y) + ";" + formatNumber(v.z) +
                                (i + 1 < m.vertices.size() ? ";," : ";;"));
        }
        line(depth + 1, std::to_string(m.faces.size()) + ";");
        for (size_t f = 0; f < m.faces.size(); ++f) {
            // A face is its index count and then its indices, so triangle 0,1,2 followed by more
            // faces is written "3;0,1,2;,".
            std::string s = std::to_string(m.faces[f].size()) + ";";
            for (size_t k = 0; k < m.faces[f].size(); ++k)
                s += std::to_string(m.faces[f][k]) + (k + 1 < m.faces[f].size() ? "," : "");
            s += f + 1 < m.faces.size() ? ";," : ";;";
            line(depth + 1, s);
        }
        line(depth + 1, "MeshMaterialList {");
        line(depth + 2, std::to_string(m.materials.size()) + ";");
        line(depth + 2, std::to_string(m.faceMaterials.size()) + ";");
        std::string idx;
        for (size_t i = 0; i < m.faceMaterials.size(); ++i) {
            idx += std::to_string(m.faceMaterials[i]);
            idx += i + 1 < m.faceMaterials.size() ? "," : ";;";
            // The material index list is broken into lines once a line passes 100 characters, and
            // the final line is always flushed.
            if (idx.size() > 100 || i + 1 == m.faceMaterials.size()) {
                line(depth + 2, idx);
                idx.clear();
            }
        }
        for (const XMaterial& mat : m.materials) material(depth + 2, mat);
        line(depth + 1, "}");
        if (!m.uv.empty()) {
            line(depth + 1, "MeshTextureCoords {");
            // The coordinate count comes from uv itself, not from the vertex count.
            line(depth + 2, std::to_string(m.uv.size()) + ";");
            for (size_t i = 0; i < m.uv.size(); ++i)
                line(depth + 2, formatNumber(m.uv[i][0]) + ";" + formatNumber(m.uv[i][1]) +
                                    (i + 1 < m.uv.size() ? ";," : ";;"));
            line(depth + 1, "}");
        }
        line(depth, "}");
    }

    void frame(int depth, const XFrame& f) {
        line(depth, f.name.empty() ? "Frame {" : "Frame " + f.name + " {");
        if (f.hasMatrix) {
            line(depth + 1, "FrameTransformMatrix {");
            std::string s;
            // All 16 values go out in array order, so the translation in the last row comes as the
            // final four numbers.
            for (int i = 0; i < 16; ++i) s += formatNumber(f.matrix[static_cast<size_t>(i)]) + (i < 15 ? "," : ";;");
            line(depth + 2, s);
            line(depth + 1, "}");
        }
        // Child frames come before this frame's own meshes.
        for (const XFrame& c : f.children) frame(depth + 1, c);
        for (const XMesh& m : f.meshes) mesh(depth + 1, m);
        line(depth, "}");
    }

    // type is the key kind used here: 1 for scale and 2 for position. Each key is written
    // "time;3;x,y,z;;" and separated from the next by a comma.
    void vectorKeys(int depth, int type, const std::vector<std::pair<int, Vec3>>& keys) {
        line(depth, "AnimationKey {");
        line(depth + 1, std::to_string(type) + ";");
        line(depth + 1, std::to_string(keys.size()) + ";");
        for (size_t i = 0; i < keys.size(); ++i) {
            const Vec3& v = keys[i].second;
            line(depth + 1, std::to_string(keys[i].first) + ";3;" + formatNumber(v.x) + "," +
                                formatNumber(v.y) + "," + formatNumber(v.z) +
                                (i + 1 < keys.size() ? ";;," : ";;;"));
        }
        line(depth, "}");
    }

    void animationSet(int depth, const XAnimationSet& set) {
        // Sets and animations always carry a name: the reader takes the first word after
        // the keyword as one.
        line(depth, "AnimationSet " + (set.name.empty() ? std::string("Set") : set.name) + " {");
        int n = 0;
        for (const XAnimation& a : set.animations) {
            // Fallback names number animations by their position among all animations in the set,
            // so an unnamed second animation becomes "Anim1".
            std::string name = a.name.empty() ? "Anim" + std::to_string(n) : a.name;
            ++n;
            line(depth + 1, "Animation " + name + " {");
            // The animated frame is written as a reference in braces, ahead of the keys.
            line(depth + 2, "{" + a.frame + "}");
            if (!a.rotationKeys.empty()) {
                line(depth + 2, "AnimationKey {");
                // Rotation keys are type 0 with four values per key, in the order s, x, y, z.
                line(depth + 3, "0;");
                line(depth + 3, std::to_string(a.rotationKeys.size()) + ";");
                for (size_t i = 0; i < a.rotationKeys.size(); ++i) {
                    const auto& q = a.rotationKeys[i].second;
                    line(depth + 3, std::to_string(a.rotationKeys[i].first) + ";4;" + formatNumber(q[0]) +
                                        "," + formatNumber(q[1]) + "," + formatNumber(q[2]) + "," +
                                        formatNumber(q[3]) + (i + 1 < a.rotationKeys.size() ? ";;," : ";;;"));
                }
                line(depth + 2, "}");
            }
            if (!a.scaleKeys.empty()) vectorKeys(depth + 2, 1, a.scaleKeys);
            if (!a.positionKeys.empty()) vectorKeys(depth + 2, 2, a.positionKeys);
            line(depth + 2, "AnimationOptions {");
            line(depth + 3, "1;");
            line(depth + 3, "0;");
            line(depth + 2, "}");
            line(depth + 1, "}");
        }
        line(depth, "}");
    }

private:
    std::set<std::string> written_;
};

}  // namespace

std::string writeXFile(const XFile& file) {
    Writer w;
    // This is the .x header for text format version 3.2 with 32-bit floats.
    w.out = "xof 0302txt 0032\n";
    for (const XFrame& f : file.frames) w.frame(0, f);
    for (const XMesh& m : file.meshes) w.mesh(0, m);
    for (const XAnimationSet& s : file.animationSets) w.animationSet(0, s);
    return w.out;
}

std::array<float, 16> translationMatrix(Vec3 t) {
    // With row vectors, the point (0,0,0,1) times this matrix gives t.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
}

std::array<float, 16> yRotationMatrix(float degrees, Vec3 t) {
    // For 90 degrees, c = 0 and s = 1, so the z row is (1,0,0,0) and +z turns into +x.
    float a = degrees * 3.14159265f / 180.0f;
    float c = std::cos(a), s = std::sin(a);
    // Row vectors: (0,0,1) times this matrix is (sin a, 0, cos a).
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, t.x, t.y, t.z, 1};
}

std::array<float, 4> axisQuaternion(Vec3 axis, float degrees) {
    // The half angle is used: 90 degrees about (0,1,0) gives about (0.7071, 0, 0.7071, 0).
    float half = degrees * 3.14159265f / 360.0f;
    float s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

std::array<float, 4> combineQuaternions(const std::array<float, 4>& first,
                                        const std::array<float, 4>& second) {
    // second * first (Hamilton product): applies `first`, then `second`.
    const auto& a = second;
    const auto& b = first;
    // For example, two quarter turns about y, each (0.7071,0,0.7071,0), give s = 0.5 − 0.5 = 0 and
    // y = 0.5 + 0.5 = 1. The result (0,0,1,0) is a half turn about y.
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

}  // namespace mediagen
