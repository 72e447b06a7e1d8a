// The scanner of `.x` text files. It looks for a fixed set of keywords and reads numbers by
// skipping everything that is not part of one, so it accepts whatever separators a file uses.
// The game's own files put a mesh's parts in one order and nothing else in a frame; files of
// other exporters are read too: a mesh's and a material's parts in any order, objects the
// game has no use for skipped whole, keywords in any letter case (as the format defines
// template names and reserved words), comments ending at either line end. Binary and
// compressed files are turned into text first. Every read checks the end of the buffer, and
// every loop either advances or stops there, so any input ends.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/xfile.h"
#include "render/xfile_forms.h"

namespace {

LoadNameTable nameTable;
std::vector<MaterialSlot> materialTable;
bool nameTableFullShown = false;
int keyTimeMinimum = 0;

inline bool isSeparator(unsigned char c) { return c <= 0x20 || c == ';' || c == ','; }
inline bool isNumberByte(unsigned char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }
inline unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

class Reader {
public:
    Reader(rm::Engine& engine, std::vector<char>& buffer)
        : engine_(engine), begin_(buffer.data()), p_(buffer.data()),
          end_(buffer.data() + buffer.size()) {}

    XLoadResult run(rm::Frame* parent);

private:
    // ---- scanner rules ----
    bool atEnd() const { return p_ >= end_; }
    unsigned char peek() const { return static_cast<unsigned char>(*p_); }
    void skipSeparators() {
        while (p_ < end_ && isSeparator(peek())) ++p_;
    }
    void skipToken() {
        while (p_ < end_ && peek() > 0x20) ++p_;
    }
    // Template names and reserved words are matched without regard to case.
    bool keyword(const char* text) const {
        size_t n = std::strlen(text);
        if (static_cast<size_t>(end_ - p_) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (lowerAscii(static_cast<unsigned char>(p_[i])) != lowerAscii(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    }
    void toOpen() {
        while (p_ < end_ && *p_ != '{') ++p_;
    }
    void pastOpen() {
        toOpen();
        if (p_ < end_) ++p_;
    }
    void pastClose() {
        while (p_ < end_ && *p_ != '}') ++p_;
        if (p_ < end_) ++p_;
    }
    // From a '{', past its matching '}' (or to the end).
    void pastBlock() {
        int depth = 0;
        for (; p_ < end_; ++p_) {
            if (*p_ == '{') {
                ++depth;
            } else if (*p_ == '}' && --depth <= 0) {
                ++p_;
                return;
            }
        }
    }
    // A word of a template name or an object name: up to a blank or a brace.
    void skipWord() {
        while (p_ < end_ && peek() > 0x20 && *p_ != '{' && *p_ != '}' && *p_ != ';' && *p_ != ',') ++p_;
    }
    // An object the reader has no use for ("Name [name] { ... }" or a reference "{ name }"),
    // skipped whole with whatever it holds; anything else is skipped as one word.
    void skipObject() {
        if (p_ < end_ && *p_ == '{') {
            pastBlock();
            return;
        }
        const char* start = p_;
        skipWord();
        const char* afterWord = p_;
        skipSeparators();
        if (p_ < end_ && *p_ != '{' && *p_ != '}') {
            skipWord();
            skipSeparators();
        }
        if (p_ < end_ && *p_ == '{') {
            pastBlock();
            return;
        }
        p_ = afterWord > start ? afterWord : start + 1;
    }
    std::string readName() {
        while (p_ < end_ && (*p_ == '{' || peek() <= 0x20 || *p_ == '"')) ++p_;
        std::string name;
        while (p_ < end_ && *p_ != '}' && peek() > 0x20 && *p_ != '"') {
            if (name.size() < static_cast<size_t>(kMaxObjectNameLength)) name.push_back(*p_);
            ++p_;
        }
        return name;
    }
    // Collects a number's characters (at most 19) and returns how many; -1 at the end of
    // the buffer.
    int collect(char* out, bool allowDot) {
        while (p_ < end_ && !isNumberByte(peek())) ++p_;
        if (p_ >= end_) {
            out[0] = 0;
            return -1;
        }
        int n = 0;
        while (p_ < end_ && n < 19) {
            char c = *p_;
            if (c == '.' && !allowDot) break;
            if (!isNumberByte(static_cast<unsigned char>(c))) break;
            out[n++] = c;
            ++p_;
        }
        // A lone '.' where an integer is wanted: step over it so reading goes on.
        if (n == 0 && p_ < end_) ++p_;
        out[n] = 0;
        return n;
    }
    int readInt() {
        // The common case first: a short run of digits (with a sign) that ends the number,
        // read in place. Anything else takes the general path from the same position.
        while (p_ < end_ && !isNumberByte(peek())) ++p_;
        const char* q = p_;
        const bool negative = q < end_ && *q == '-';
        if (negative) ++q;
        const char* digits = q;
        int value = 0;
        while (q < end_ && q - digits < 9 && *q >= '0' && *q <= '9') value = value * 10 + (*q++ - '0');
        if (q > digits && (q == end_ || *q == '.' || !isNumberByte(static_cast<unsigned char>(*q)))) {
            p_ = q;
            return negative ? -value : value;
        }
        char text[20];
        int n = collect(text, false);
        if (n < 0) {
            exhausted_ = true;
            return 0;
        }
        long long v = 0;
        auto [end, error] = std::from_chars(text, text + n, v);
        (void)end;
        if (error == std::errc::result_out_of_range) v = text[0] == '-' ? INT32_MIN : INT32_MAX;
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
    float readFloat() {
        // The common case first: [-]digits[.digits] ending the number, with at most 24 bits
        // of digits once the fraction's trailing zeros are dropped and at most ten fraction
        // digits. Both numbers are then exact floats and one division rounds correctly: the
        // same float as the general path's. Anything else takes the general path.
        while (p_ < end_ && !isNumberByte(peek())) ++p_;
        const char* q = p_;
        const bool negative = q < end_ && *q == '-';
        if (negative) ++q;
        const char* digits = q;
        uint32_t mantissa = 0;
        int scale = 0, zeros = 0;
        bool fits = true;
        while (q < end_ && *q >= '0' && *q <= '9') {
            mantissa = mantissa * 10 + static_cast<uint32_t>(*q++ - '0');
            if (mantissa > (1u << 24)) fits = false;
            if (!fits) break;
        }
        const bool whole = fits && q > digits;
        if (whole && q < end_ && *q == '.') {
            ++q;
            while (q < end_ && *q >= '0' && *q <= '9' && fits) {
                if (*q == '0') {
                    ++zeros;
                } else {
                    for (int z = 0; z <= zeros && fits; ++z) {
                        mantissa *= 10;
                        fits = mantissa <= (1u << 24);
                    }
                    mantissa += static_cast<uint32_t>(*q - '0');
                    fits = fits && mantissa <= (1u << 24);
                    scale += zeros + 1;
                    zeros = 0;
                }
                ++q;
            }
        }
        if (whole && fits && scale <= 10 && q - p_ <= 19 &&
            (q == end_ || !isNumberByte(static_cast<unsigned char>(*q)))) {
            static const float kPowers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
            p_ = q;
            const float v = static_cast<float>(mantissa) / kPowers[scale];
            return negative ? -v : v;
        }
        char text[20];
        int n = collect(text, true);
        if (n < 0) {
            exhausted_ = true;
            return 0;
        }
        float v = 0;
        auto [end, error] = std::from_chars(text, text + n, v);
        (void)end;
        if (error != std::errc()) return 0.0f;
        return std::isfinite(v) ? v : 0.0f;
    }
    // A count read from the file, never more than the bytes left (each item takes at least
    // one byte), so a lying count cannot ask for absurd memory.
    int readCount() {
        int n = readInt();
        if (n < 0) return 0;
        return static_cast<int>(std::min<ptrdiff_t>(n, end_ - p_));
    }
    // A count and that many x;y;z; vectors (those after the end of the text are zero).
    std::vector<rm::Vector> readVectors() {
        std::vector<rm::Vector> vectors(static_cast<size_t>(readCount()));
        for (auto& v : vectors) {
            v.x = readFloat();
            v.y = readFloat();
            v.z = readFloat();
            if (exhausted_) break;
        }
        return vectors;
    }
    // A count and that many index lists, each its own count and indices; with `withCounts`
    // each list's count is kept before its indices.
    void readIndexLists(std::vector<int>& out, bool withCounts) {
        int lists = readCount();
        for (int l = 0; l < lists && !exhausted_; ++l) {
            int n = readCount();
            if (withCounts) out.push_back(n);
            for (int k = 0; k < n && !exhausted_; ++k) out.push_back(readInt());
        }
    }

    // Moves to the next object of a body: false, past the body's '}', at its end (or at the
    // buffer's).
    bool nextInBody() {
        skipSeparators();
        if (p_ >= end_) return false;
        if (*p_ == '}') {
            ++p_;
            return false;
        }
        return true;
    }
    // The rest of a material's body, whatever it holds, past its '}'.
    void skipMaterialBody() {
        while (nextInBody()) skipObject();
    }

    // ---- objects ----
    std::shared_ptr<rm::Frame> readFrame(rm::Frame* parent);
    std::shared_ptr<rm::MeshBuilder> readMesh();
    int readMaterial();  // slot index or -1
    void readMaterialList(std::vector<int>& slots, std::vector<int>& faceIndices);
    std::shared_ptr<rm::AnimationSet> readAnimationSet();
    void readAnimation(bool build, rm::AnimationSet* set);
    void makeLight(rm::Frame& frame, const std::string& name);

    rm::Engine& engine_;
    const char* begin_;
    const char* p_;
    const char* end_;
    bool exhausted_ = false;
    int depth_ = 0;
};

// A key given as a whole matrix (scale, then rotation, then the position in the last row)
// as a scale, a rotation and a position key at the same time.
void addMatrixKey(rm::Animation& animation, float time, const rm::Matrix4& key) {
    float scale[3];
    rm::Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        rm::Vector row = key.row(i);
        scale[i] = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
        if (scale[i] > 0) row = rm::Vector{row.x / scale[i], row.y / scale[i], row.z / scale[i]};
        r.setRow(i, row);
    }
    const float (&m)[4][4] = r.m;
    const float m00 = m[0][0], m11 = m[1][1], m22 = m[2][2];
    rm::Quaternion q;
    // The inverse of Matrix4::fromQuaternion, from its largest diagonal term.
    if (m00 + m11 + m22 > 0) {
        float s = 0.5f * std::sqrt(1 + m00 + m11 + m22);
        q = {s, {(m[1][2] - m[2][1]) / (4 * s), (m[2][0] - m[0][2]) / (4 * s), (m[0][1] - m[1][0]) / (4 * s)}};
    } else if (m00 >= m11 && m00 >= m22) {
        float x = 0.5f * std::sqrt(std::max(0.0f, 1 + m00 - m11 - m22));
        if (x > 0) q = {(m[1][2] - m[2][1]) / (4 * x), {x, (m[0][1] + m[1][0]) / (4 * x), (m[2][0] + m[0][2]) / (4 * x)}};
    } else if (m11 >= m22) {
        float y = 0.5f * std::sqrt(std::max(0.0f, 1 - m00 + m11 - m22));
        if (y > 0) q = {(m[2][0] - m[0][2]) / (4 * y), {(m[0][1] + m[1][0]) / (4 * y), y, (m[1][2] + m[2][1]) / (4 * y)}};
    } else {
        float z = 0.5f * std::sqrt(std::max(0.0f, 1 - m00 - m11 + m22));
        if (z > 0) q = {(m[0][1] - m[1][0]) / (4 * z), {(m[2][0] + m[0][2]) / (4 * z), (m[1][2] + m[2][1]) / (4 * z), z}};
    }
    animation.AddScaleKey(time, scale[0], scale[1], scale[2]);
    animation.AddRotateKey(time, q);
    const rm::Vector position = key.row(3);
    animation.AddPositionKey(time, position.x, position.y, position.z);
}

// ---- name table ----

void registerFrame(const std::string& name, const std::shared_ptr<rm::Frame>& frame) {
    LoadNameEntry e;
    e.kind = LoadNameEntry::Frame;
    e.frame = frame;
    xlSetObjName(name.c_str(), e);
}

void registerSlot(const std::string& name, int slot) {
    LoadNameEntry e;
    e.kind = LoadNameEntry::Material;
    e.slot = slot;
    xlSetObjName(name.c_str(), e);
}

std::shared_ptr<rm::Frame> Reader::readFrame(rm::Frame* parent) {
    p_ += 6;  // "Frame "
    skipSeparators();
    std::string name;
    if (p_ < end_ && *p_ != '{') {
        name = readName();
        toOpen();
    }
    if (p_ < end_) ++p_;
    auto frame = engine_.CreateFrame(parent);
    if (!name.empty()) {
        frame->SetName(name);
        registerFrame(name, frame);
    }
    // Nesting is bounded so that a hostile file cannot exhaust the stack.
    ++depth_;
    while (nextInBody()) {
        if (keyword("Frame ")) {
            if (depth_ < 256) {
                readFrame(frame.get());
            } else {
                p_ += 6;
            }
            continue;
        }
        if (keyword("Mesh ")) {
            if (auto mesh = readMesh()) frame->AddVisual(mesh);
            continue;
        }
        if (keyword("FrameTransformMatrix")) {
            // The game's files put it first; other exporters anywhere in the frame.
            pastOpen();
            rm::Matrix4 m;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) m.m[r][c] = readFloat();
            pastClose();
            frame->AddTransform(rm::Combine::Before, m);
            continue;
        }
        skipObject();  // anything else a frame may hold is not for this reader
    }
    --depth_;
    if (name.compare(0, 5, "Light") == 0) makeLight(*frame, name);
    return frame;
}

void Reader::makeLight(rm::Frame& frame, const std::string& name) {
    if (name.size() < 21) return;  // too short to carry type and colour
    rm::LightType type;
    switch (name[8]) {
        case 'A': type = rm::LightType::Ambient; break;
        case 'P': type = rm::LightType::Point; break;
        case 'S': type = rm::LightType::Spot; break;
        case 'D': type = rm::LightType::Directional; break;
        case 'R': type = rm::LightType::ParallelPoint; break;
        default: return;
    }
    auto component = [&](size_t at) {
        int n = 0;
        for (size_t i = at; i < at + 3; ++i) {
            char c = name[i];
            n = n * 10 + ((c >= '0' && c <= '9') ? c - '0' : 0);
        }
        return static_cast<float>(n + 1) / 256.0f;
    };
    auto light = engine_.CreateLightRGB(type, component(10), component(14), component(18));
    if (type == rm::LightType::Spot) {
        light->SetUmbra(1.2f);
        light->SetPenumbra(1.5f);
    }
    frame.AddLight(light);
}

int Reader::readMaterial() {
    skipToken();  // the keyword (or whatever stands before an inline material)
    skipSeparators();
    std::string name;
    if (p_ < end_ && *p_ != '{') name = readName();
    float colour[4], power, specular[3], emissive[3];
    for (float& f : colour) f = readFloat();
    power = readFloat();
    for (float& f : specular) f = readFloat();
    for (float& f : emissive) f = readFloat();
    skipSeparators();
    if (!name.empty()) {
        const LoadNameEntry* existing = xlFindObj(name.c_str());
        if (existing && existing->kind == LoadNameEntry::Material) {
            skipMaterialBody();
            return existing->slot;
        }
    }
    // The texture name (some exporters spell it "TextureFileName"), among whatever else the
    // material holds.
    std::string textureName;
    bool named = false;
    while (nextInBody()) {
        if (!named && keyword("TextureFilename")) {
            pastOpen();
            textureName = readName();
            pastClose();
            named = true;
            continue;
        }
        skipObject();
    }
    std::shared_ptr<rm::Texture> texture;
    if (named) {
        texture = engine_.LoadTexture(textureName);
        if (texture && !textureName.empty() && textureName[0] == '0') {
            texture->SetDecalTransparency(true);
            texture->SetDecalTransparentColor(0);
        }
    }
    if (materialTable.size() >= static_cast<size_t>(kMaxLoadMaterials)) return -1;
    MaterialSlot slot;
    slot.material = engine_.CreateMaterial(power);
    slot.material->SetSpecular(specular[0], specular[1], specular[2]);
    slot.material->SetEmissive(emissive[0], emissive[1], emissive[2]);
    slot.texture = texture;
    auto byte = [](float f) {
        float v = std::trunc(f * 255.0f);
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f));
    };
    slot.color = byte(colour[3]) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
    int index = static_cast<int>(materialTable.size());
    materialTable.push_back(std::move(slot));
    if (!name.empty())
        registerSlot(name, index);
    else if (!textureName.empty())
        registerSlot(textureName, index);
    return index;
}

void Reader::readMaterialList(std::vector<int>& slots, std::vector<int>& faceIndices) {
    pastOpen();
    int materialCount = readCount();
    int indexCount = readCount();
    faceIndices.reserve(static_cast<size_t>(indexCount));
    for (int i = 0; i < indexCount && !exhausted_; ++i) faceIndices.push_back(readInt());
    for (int i = 0; i < materialCount && !exhausted_; ++i) {
        skipSeparators();
        if (p_ >= end_) break;
        int slot = -1;
        if (*p_ == '{') {
            std::string name = readName();
            pastClose();
            const LoadNameEntry* found = xlFindObj(name.c_str());
            if (found && found->kind == LoadNameEntry::Material) slot = found->slot;
        } else if (*p_ == '}') {
            break;  // fewer materials than announced
        } else {
            slot = readMaterial();
        }
        if (slots.size() < static_cast<size_t>(kMaxLoadMaterials)) slots.push_back(slot);
    }
    pastClose();
}

std::shared_ptr<rm::MeshBuilder> Reader::readMesh() {
    p_ += 5;  // "Mesh "
    skipSeparators();
    std::string name;
    if (p_ < end_ && *p_ != '{') name = readName();

    std::vector<rm::Vector> vertices = readVectors();
    const int vertexCount = static_cast<int>(vertices.size());
    // Faces as [n, i1 .. in] and a final 0.
    std::vector<int> faceList;
    readIndexLists(faceList, true);
    faceList.push_back(0);

    std::vector<int> slots, faceMaterials;
    std::vector<rm::Vector> normals;
    std::vector<int> normalIndices;
    std::vector<float> uvs;
    // The game's files hold the material list, the normals and the texture coordinates in
    // that order; other exporters put them in any order and add parts the game has no use
    // for (vertex colours, duplication indices, skin weights), which are skipped whole.
    bool haveMaterials = false, haveNormals = false, haveCoordinates = false;
    while (nextInBody()) {
        if (!haveMaterials && keyword("MeshMaterialList")) {
            readMaterialList(slots, faceMaterials);
            haveMaterials = true;
        } else if (!haveNormals && keyword("MeshNormals")) {
            pastOpen();
            normals = readVectors();
            readIndexLists(normalIndices, false);
            pastClose();
            haveNormals = true;
        } else if (!haveCoordinates && keyword("MeshTextureCoords")) {
            pastOpen();
            int count = readCount();
            uvs.reserve(static_cast<size_t>(count) * 2);
            for (int i = 0; i < count && !exhausted_; ++i) {
                uvs.push_back(readFloat());
                uvs.push_back(readFloat());
            }
            pastClose();
            haveCoordinates = true;
        } else {
            skipObject();
        }
    }
    bool anyTexture = false;
    for (int s : slots)
        if (s >= 0 && materialTable[static_cast<size_t>(s)].texture) anyTexture = true;
    if (!anyTexture) uvs.clear();

    if (!name.empty()) {
        auto existing = std::dynamic_pointer_cast<rm::MeshBuilder>(engine_.GetNamedObject(name));
        if (existing) return existing;
    }
    auto mesh = engine_.CreateMeshBuilder();
    mesh->SetPerspective(true);

    // Face data: n, then n pairs (vertex, normal), then 0.
    std::vector<int> faceData;
    faceData.reserve(faceList.size() * 2);
    size_t nextNormal = 0;
    bool withNormals = !normals.empty();
    for (size_t i = 0; i < faceList.size() && faceList[i] != 0;) {
        int n = faceList[i++];
        faceData.push_back(n);
        for (int k = 0; k < n && i < faceList.size(); ++k) {
            faceData.push_back(faceList[i++]);
            int normal = 0;
            if (withNormals && nextNormal < normalIndices.size()) normal = normalIndices[nextNormal++];
            faceData.push_back(normal);
        }
    }
    faceData.push_back(0);
    const rm::Vector zero{};
    int added = withNormals ? mesh->AddFaces(vertexCount, vertices.data(), static_cast<int>(normals.size()),
                                             normals.data(), faceData.data(), faceData.size())
                            : mesh->AddFaces(vertexCount, vertices.data(), 1, &zero, faceData.data(),
                                             faceData.size());
    if (added < 0) return nullptr;

    size_t cursor = 0;
    for (int f = 0; f < mesh->GetFaceCount() && !faceMaterials.empty(); ++f) {
        int entry = faceMaterials[cursor];
        if (entry >= 0 && static_cast<size_t>(entry) < slots.size() && slots[static_cast<size_t>(entry)] >= 0) {
            const MaterialSlot& slot = materialTable[static_cast<size_t>(slots[static_cast<size_t>(entry)])];
            rm::Face& face = mesh->GetFace(f);
            if (slot.material) face.SetColor(slot.color);
            if (slot.texture) face.SetTexture(slot.texture);
        }
        if (cursor + 1 < faceMaterials.size()) ++cursor;
    }
    for (size_t i = 0; i * 2 + 1 < uvs.size(); ++i)
        mesh->SetTextureCoordinates(static_cast<int>(i), uvs[i * 2], uvs[i * 2 + 1]);
    if (!name.empty()) mesh->SetName(name);
    return mesh;
}

void Reader::readAnimation(bool build, rm::AnimationSet* set) {
    p_ += 10;  // "Animation "
    skipSeparators();
    if (p_ < end_ && *p_ != '{') readName();
    pastOpen();
    std::shared_ptr<rm::Animation> animation = build ? engine_.CreateAnimation() : nullptr;
    // The reference to the animated frame, "{ name }": first in the game's files, anywhere
    // in the body in others.
    std::string frameName;
    while (nextInBody()) {
        if (*p_ == '{') {
            frameName = readName();
            pastClose();
            continue;
        }
        if (keyword("AnimationKey")) {
            pastOpen();
            int type = readInt();
            int count = readCount();
            for (int k = 0; k < count && !exhausted_; ++k) {
                int time = readInt();
                readInt();  // value count
                if (!build) {
                    keyTimeMinimum = std::min(keyTimeMinimum, time);
                } else {
                    time = static_cast<int>(std::clamp<long long>(
                        static_cast<long long>(time) - keyTimeMinimum, INT32_MIN, INT32_MAX));
                }
                float t = static_cast<float>(time);
                if (type == 0) {
                    rm::Quaternion q;
                    q.s = readFloat();
                    q.v.x = readFloat();
                    q.v.y = readFloat();
                    q.v.z = readFloat();
                    if (animation) animation->AddRotateKey(t, q);
                } else if (type == 1 || type == 2) {
                    float x = readFloat(), y = readFloat(), z = readFloat();
                    if (animation && type == 1) animation->AddScaleKey(t, x, y, z);
                    if (animation && type == 2) animation->AddPositionKey(t, x, y, z);
                } else if (type == 3 || type == 4) {
                    // Whole matrices, as many exporters write keys; the game's own files
                    // never do. Taken apart into the three kinds the animation plays.
                    rm::Matrix4 m;
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c) m.m[r][c] = readFloat();
                    if (animation) addMatrixKey(*animation, t, m);
                }
            }
            pastClose();
            continue;
        }
        if (keyword("AnimationOptions")) {
            pastOpen();
            readInt();
            readInt();
            pastClose();
            continue;
        }
        skipObject();
    }
    if (!animation) return;
    const LoadNameEntry* target = xlFindObj(frameName.c_str());
    if (target && target->kind == LoadNameEntry::Frame) animation->SetFrame(target->frame.lock());
    animation->SetOptions(rm::kAnimationClosed | rm::kAnimationLinearPosition |
                          rm::kAnimationScaleAndRotation | rm::kAnimationPosition);
    set->AddAnimation(animation);
}

std::shared_ptr<rm::AnimationSet> Reader::readAnimationSet() {
    p_ += 13;  // "AnimationSet "
    skipSeparators();
    if (p_ < end_ && *p_ != '{') readName();
    pastOpen();
    auto set = engine_.CreateAnimationSet();
    const char* body = p_;
    for (int pass = 0; pass < 2; ++pass) {
        p_ = body;
        exhausted_ = false;
        while (nextInBody()) {
            if (keyword("Animation ")) {
                readAnimation(pass == 1, set.get());
                continue;
            }
            skipObject();
        }
    }
    return set;
}

XLoadResult Reader::run(rm::Frame* parent) {
    XLoadResult result;
    size_t length = static_cast<size_t>(end_ - begin_);
    // Comments run from "//" or '#' to the end of the line, a carriage return or a line feed.
    // Most files have none: the two marks are looked for with memchr.
    char* text = const_cast<char*>(begin_);
    if (length > 2) {
        const size_t limit = length - 2;
        auto next = [&](size_t from, char c) {
            const void* at = std::memchr(text + from, c, limit - from);
            return at ? static_cast<size_t>(static_cast<const char*>(at) - text) : limit;
        };
        size_t hash = next(0, '#'), slash = next(0, '/');
        for (size_t i = std::min(hash, slash); i < limit; i = std::min(hash, slash)) {
            if (text[i] == '#' || text[i + 1] == '/') {
                while (i < limit && text[i] != '\r' && text[i] != '\n') text[i++] = ' ';
            } else {
                ++i;  // a single '/'
            }
            if (hash < i) hash = next(i, '#');
            if (slash < i) slash = next(i, '/');
        }
    }
    auto root = engine_.CreateFrame(parent);
    root->SetPosition(parent, 0, 0, -100000);
    while (length > 0 && p_ < end_ - 1) {
        skipSeparators();
        if (p_ >= end_) break;
        exhausted_ = false;
        if (keyword("template ")) {
            pastOpen();
            pastClose();
        } else if (keyword("Frame ")) {
            readFrame(root.get());
        } else if (keyword("Material ")) {
            readMaterial();
        } else if (keyword("Mesh ")) {
            if (auto mesh = readMesh()) {
                root->AddVisual(mesh);
                result.visual = mesh;
            }
        } else if (keyword("AnimationSet ")) {
            result.animationSet = readAnimationSet();
            result.animationSets.push_back(result.animationSet);
        } else {
            skipToken();
        }
    }
    result.success = true;
    result.rootFrame = root;
    return result;
}

}  // namespace

int xlSetObjName(const char* name, const LoadNameEntry& object) {
    if (nameTable.count >= kMaxLoadNames) {
        // One message for the load, however many names do not fit.
        if (!nameTableFullShown) platform::Service<NameTableFullHandler>::get().nameTableFull();
        nameTableFullShown = true;
        return 0;
    }
    LoadNameEntry e = object;
    std::memset(e.name, 0, sizeof e.name);
    std::strncpy(e.name, name ? name : "", kMaxLoadNameLength);
    nameTable.entries.push_back(e);
    ++nameTable.count;
    return 1;
}

const LoadNameEntry* xlFindObj(const char* name) {
    if (!name) return nullptr;
    for (const auto& e : nameTable.entries)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

const LoadNameTable& loadNameTable() { return nameTable; }
const std::vector<MaterialSlot>& loadMaterialTable() { return materialTable; }
int loadKeyTimeMinimum() { return keyTimeMinimum; }

std::string xRefusalMessage(const char* path, XRefusal refusal) {
    const char* reason = nullptr;
    switch (refusal) {
        case XRefusal::None: return {};
        case XRefusal::UnknownFormat: reason = "不支持的文件格式"; break;
        case XRefusal::DamagedCompressed: reason = "压缩数据已损坏"; break;
        case XRefusal::DamagedBinary: reason = "二进制数据已损坏"; break;
    }
    return std::string("无法读取模型文件 ") + (path ? path : "") + "：" + reason + "。";
}

XLoadResult loadXBuffer(rm::Engine& engine, std::vector<char> buffer, rm::Frame* parent) {
    nameTable = LoadNameTable{};
    nameTable.entries.reserve(64);
    materialTable.clear();
    nameTableFullShown = false;
    keyTimeMinimum = 0;
    // Binary and compressed files become text first; the header tells which they are.
    const xforms::Header header = xforms::readHeader(buffer);
    XRefusal refusal = XRefusal::None;
    if (header.form == xforms::Form::Unknown) {
        refusal = XRefusal::UnknownFormat;
    } else if (header.form != xforms::Form::Text) {
        std::vector<char> inflated;
        const bool compressed =
            header.form == xforms::Form::CompressedText || header.form == xforms::Form::CompressedBinary;
        if (compressed && !xforms::inflateBlocks(buffer.data() + 16, buffer.size() - 16, inflated)) {
            refusal = XRefusal::DamagedCompressed;
        } else if (header.form == xforms::Form::CompressedText) {
            buffer = std::move(inflated);
        } else {
            const std::vector<char>& tokens = compressed ? inflated : buffer;
            const size_t skip = compressed ? 0 : 16;
            std::vector<char> text;
            if (xforms::binaryToText(tokens.data() + skip, tokens.size() - skip, header.floatBytes, text))
                buffer = std::move(text);
            else
                refusal = XRefusal::DamagedBinary;
        }
    }
    if (refusal != XRefusal::None) {
        XLoadResult refused;
        refused.refusal = refusal;
        return refused;
    }
    Reader reader(engine, buffer);
    XLoadResult result = reader.run(parent);
    // The material handles go; faces keep their own references to textures.
    for (auto& slot : materialTable) {
        slot.material.reset();
        slot.texture.reset();
    }
    return result;
}
