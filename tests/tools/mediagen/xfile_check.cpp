/*
 * Checks a text-format DirectX model in one pass of recursive descent and records its frames,
 * meshes, material count and animation key times in a CheckedModel. Checker reads the text by
 * reference and moves one position through it; each parsing method skips separators, consumes its
 * own block and returns at the closing brace. Only the first error is kept, and fail moves the
 * position to the end of the text, so every loop stops after it. Frame and material names go into
 * one set, so material references and animated frames must be declared earlier in the file.
 */
#include "xfile_check.h"

#include <cctype>
#include <set>

// A linear search that reports whether any recorded frame has this name.
bool CheckedModel::hasFrame(const std::string& name) const {
    for (const CheckedFrame& f : frames)
        if (f.name == name) return true;
    return false;
}

namespace {

class Checker {
public:
    // Only a reference is kept, so the text must outlive the Checker; checkXFile keeps it alive
    // for the whole run.
    explicit Checker(const std::string& text) : s_(text) {}

    CheckedModel run() {
        // This scans the whole text, so a '#' inside a texture file name fails too.
        if (s_.find('#') != std::string::npos || s_.find("//") != std::string::npos)
            fail("a '#' or \"//\" would blank the rest of the line as a comment");
        // Text shorter than 16 bytes also fails this comparison.
        if (s_.compare(0, 16, "xof 0302txt 0032") != 0) fail("missing the text header");
        pos_ = 16;
        while (!failed()) {
            skipSep();
            if (pos_ >= s_.size()) break;
            if (keyword("Frame ")) frame("");
            else if (keyword("Mesh ")) m_.topLevelMeshes.push_back(mesh());
            else if (keyword("Material ")) material();
            else if (keyword("AnimationSet ")) animationSet();
            else fail("unexpected text at top level: " + s_.substr(pos_, 20));
        }
        // These limits are checked after the parse as well, against whatever was counted before
        // any error.
        if (m_.materials > 256) fail("more than 256 materials in one file");
        if (m_.registeredNames > 5000) fail("more than 5000 names in one file");
        return m_;
    }

private:
    const std::string& s_;
    size_t pos_ = 0;
    CheckedModel m_;
    std::set<std::string> names_;  // registered frames and materials

    bool failed() const { return !m_.errors.empty(); }
    void fail(const std::string& e) {
        // The byte offset reported is where parsing stood before the position is moved to the end.
        if (m_.errors.empty()) m_.errors.push_back(e + " (at byte " + std::to_string(pos_) + ")");
        pos_ = s_.size();
    }
    // Every byte up to 0x20, along with ';' and ',', counts as a separator, so punctuation
    // placement is not checked.
    static bool sep(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == ';' || c == ','; }
    void skipSep() {
        while (pos_ < s_.size() && sep(s_[pos_])) ++pos_;
    }
    // No separators are skipped here; callers call skipSep first. The trailing space in "Frame "
    // keeps "FrameTransformMatrix" from matching.
    bool keyword(const std::string& k) {
        if (s_.compare(pos_, k.size(), k) != 0) return false;
        pos_ += k.size();
        return true;
    }
    // Nothing is consumed; after a match the caller advances by the literal's length, for example
    // 20 for "FrameTransformMatrix".
    bool peek(const std::string& k) {
        skipSep();
        return s_.compare(pos_, k.size(), k) == 0;
    }
    void expect(char c) {
        skipSep();
        if (pos_ >= s_.size() || s_[pos_] != c) return fail(std::string("expected '") + c + "'");
        ++pos_;
    }
    // Stops at a separator or a brace, and returns an empty string when one of them comes first.
    std::string word() {
        skipSep();
        size_t start = pos_;
        while (pos_ < s_.size() && !sep(s_[pos_]) && s_[pos_] != '{' && s_[pos_] != '}') ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // A name before '{', or none when the brace comes first.
    std::string optionalName() {
        skipSep();
        if (pos_ < s_.size() && s_[pos_] == '{') return "";
        std::string n = word();
        if (n.find('"') != std::string::npos) fail("a quote in a name");
        return n;
    }
    // Empty names are skipped; the counter grows on every registration, even when the set already
    // holds the name.
    void registerName(const std::string& n) {
        if (n.empty()) return;
        if (n.size() > 30) fail("name longer than 30 characters: " + n);
        names_.insert(n);
        ++m_.registeredNames;
    }
    // Only digits, '.' and '-' up to 19 characters pass, so exponent forms such as 1e-07 fail; on
    // failure "0" is returned to the caller.
    std::string number() {
        std::string w = word();
        if (w.empty() || w.size() > 19) {
            fail("bad number \"" + w + "\"");
            return "0";
        }
        for (char c : w)
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
                fail("bad number \"" + w + "\"");
                return "0";
            }
        return w;
    }
    int integer() {
        std::string w = number();
        if (w.find('.') != std::string::npos) fail("expected an integer, found " + w);
        return failed() ? 0 : std::stoi(w);
    }
    float real() {
        std::string w = number();
        return failed() ? 0.0f : std::stof(w);
    }

    // The frame is found by index rather than by reference, because nested frame calls push onto
    // m_.frames and may move its elements.
    void frame(const std::string& parent) {
        std::string name = optionalName();
        expect('{');
        registerName(name);
        CheckedFrame f;
        f.name = name;
        f.parent = parent;
        size_t index = m_.frames.size();
        m_.frames.push_back(f);
        // A transform is accepted only before any child frame or mesh: 16 reals in braces.
        if (peek("FrameTransformMatrix")) {
            pos_ += 20;
            expect('{');
            for (int i = 0; i < 16; ++i) real();
            expect('}');
        }
        while (!failed()) {
            skipSep();
            if (keyword("Frame ")) frame(name);
            else if (keyword("Mesh ")) {
                int mesh = this->mesh();
                m_.frames[index].meshes.push_back(mesh);
            } else if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return;
            } else fail("a frame holds only a transform, frames and meshes");
        }
    }

    // Reads the vertex count and three reals for each vertex, then faces of 3 to 23 corners whose
    // indices must lie among the vertices.
    int mesh() {
        std::string name = optionalName();
        if (!name.empty()) fail("named mesh: the engine would share it with any other of that name");
        expect('{');
        CheckedMesh m;
        m.vertexCount = integer();
        for (int i = 0; i < m.vertexCount * 3 && !failed(); ++i) m.vertices.push_back(real());
        int faces = integer();
        for (int f = 0; f < faces && !failed(); ++f) {
            int n = integer();
            if (n < 3 || n > 23) fail("a face of " + std::to_string(n) + " corners");
            std::vector<int> face;
            for (int k = 0; k < n && !failed(); ++k) {
                int i = integer();
                if (i < 0 || i >= m.vertexCount) fail("face index outside the vertices");
                face.push_back(i);
            }
            m.faces.push_back(face);
        }
        // The material list is required; 16 is the length of "MeshMaterialList".
        if (!peek("MeshMaterialList")) fail("mesh without a material list");
        pos_ += 16;
        expect('{');
        int count = integer(), indices = integer();
        m.materialCount = count;
        if (count < 1 || count > 256) fail("material list of " + std::to_string(count));
        // The number of per-face material indices must be between 1 and the face count.
        if (indices < 1 || indices > faces) fail("face material index count out of range");
        for (int i = 0; i < indices && !failed(); ++i) {
            int v = integer();
            if (v < 0 || v >= count) fail("face material index past the list");
        }
        // Each entry is either a braced name that must already be registered or an inline
        // Material, which then gets registered itself.
        for (int i = 0; i < count && !failed(); ++i) {
            skipSep();
            if (pos_ < s_.size() && s_[pos_] == '{') {
                ++pos_;
                std::string ref = word();
                expect('}');
                if (!names_.count(ref)) fail("reference to an unknown material " + ref);
            } else if (keyword("Material ")) {
                material();
            } else fail("material list entry is neither a reference nor a material");
        }
        expect('}');
        if (peek("MeshNormals")) fail("normals are not written by our models");
        if (peek("MeshTextureCoords")) {
            // 17 is the length of "MeshTextureCoords"; two reals follow for each vertex.
            pos_ += 17;
            expect('{');
            int n = integer();
            if (n != m.vertexCount) fail("texture coordinates do not match the vertices");
            for (int i = 0; i < 2 * n && !failed(); ++i) real();
            expect('}');
        }
        expect('}');
        m_.meshes.push_back(m);
        // The frame stores this index into m_.meshes.
        return static_cast<int>(m_.meshes.size()) - 1;
    }

    void material() {
        std::string name = optionalName();
        expect('{');
        // A material body opens with eleven reals before an optional texture name.
        for (int i = 0; i < 11; ++i) real();
        if (peek("TextureFilename")) {
            pos_ += 15;
            expect('{');
            skipSep();
            if (pos_ >= s_.size() || s_[pos_] != '"') fail("texture name without quotes");
            // Only the quotes are checked; the text between them is skipped.
            size_t end = s_.find('"', pos_ + 1);
            if (end == std::string::npos) fail("unterminated texture name");
            else pos_ = end + 1;
            expect('}');
        }
        expect('}');
        // The name is registered only after this check, and the set also holds frame names, so a
        // material sharing a frame's name fails too.
        if (!name.empty() && names_.count(name)) fail("material declared twice: " + name);
        registerName(name);
        ++m_.materials;
    }

    // A set holds named animations; each opens with a braced frame name that must already be
    // registered, then keys and options.
    void animationSet() {
        std::string name = optionalName();
        if (name.empty()) fail("an animation set needs a name");
        expect('{');
        std::vector<CheckedAnimation> set;
        while (!failed()) {
            skipSep();
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                break;
            }
            if (!keyword("Animation ")) {
                fail("an animation set holds only animations");
                break;
            }
            if (optionalName().empty()) fail("an animation needs a name");
            expect('{');
            // The second brace opens the frame reference inside the animation's body.
            expect('{');
            CheckedAnimation a;
            a.frame = word();
            expect('}');
            if (!names_.count(a.frame)) fail("animation of an unknown frame " + a.frame);
            while (!failed()) {
                skipSep();
                if (pos_ < s_.size() && s_[pos_] == '}') {
                    ++pos_;
                    break;
                }
                if (keyword("AnimationKey")) {
                    expect('{');
                    int type = integer(), keys = integer();
                    // Type 0 needs four values per key and types 1 and 2 need three; each key's
                    // time goes into keyTimes under its type.
                    if (type < 0 || type > 2) fail("unknown key type");
                    for (int k = 0; k < keys && !failed(); ++k) {
                        int time = integer();
                        int values = integer();
                        if (values != (type == 0 ? 4 : 3)) fail("wrong value count in a key");
                        for (int v = 0; v < values; ++v) real();
                        a.keyTimes[type].push_back(time);
                    }
                    expect('}');
                } else if (keyword("AnimationOptions")) {
                    expect('{');
                    // Both option values are read and ignored.
                    integer();
                    integer();
                    expect('}');
                } else fail("an animation holds only keys and options");
            }
            set.push_back(a);
        }
        m_.animationSets.push_back(set);
    }
};

}  // namespace

// A temporary Checker over the text does the whole parse.
CheckedModel checkXFile(const std::string& text) { return Checker(text).run(); }
