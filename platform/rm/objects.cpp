// Engine objects other than frames: names, textures, mesh builders, animations, the engine.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "platform/files/files.h"
#include "platform/rm/rm.h"

namespace platform::rm {

// Engine-wide names: every named object, in the order names were given.
class NameRegistry {
public:
    // Names need not be unique: each object with a name is appended to its list, and find returns
    // the earliest one still registered.
    void add(const std::string& name, Object* object) { byName_[name].push_back(object); }
    void remove(const std::string& name, Object* object) {
        auto it = byName_.find(name);
        if (it == byName_.end()) return;
        auto& list = it->second;
        // Removes every entry of that pointer under the name.
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
        // Empty lists are dropped, so a lookup of the name finds nothing.
        if (list.empty()) byName_.erase(it);
    }
    Object* find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() || it->second.empty() ? nullptr : it->second.front();
    }

private:
    std::unordered_map<std::string, std::vector<Object*>> byName_;
};

Object::Object(std::shared_ptr<NameRegistry> registry) : registry_(std::move(registry)) {
    // One counter serves every engine in the process, so ids start at 1 and never repeat.
    static std::atomic<uint64_t> counter{1};
    id_ = counter++;
}

Object::~Object() {
    // Unregistering here keeps the registry free of pointers to destroyed objects.
    if (registry_ && !name_.empty()) registry_->remove(name_, this);
}

void Object::SetName(const std::string& name) {
    // Renaming to the same name re-appends the object at the end of its list; an empty name is
    // removed and never registered.
    if (registry_ && !name_.empty()) registry_->remove(name_, this);
    name_ = name;
    if (registry_ && !name_.empty()) registry_->add(name_, this);
}

namespace {
uint64_t nextVersion() {
    // Shared by all textures, so two textures never hold the same version.
    static std::atomic<uint64_t> counter{1};
    return counter++;
}
}  // namespace

Texture::Texture(std::shared_ptr<NameRegistry> registry, int width, int height,
                 std::vector<uint32_t> pixels)
    : Object(std::move(registry)), width_(width), height_(height), pixels_(std::move(pixels)),
      version_(nextVersion()) {
    // Negative sizes count as 0. The pixels are padded with 0xFF000000u, or cut, to exactly width
    // * height; keyed_ is not built here.
    size_t want = static_cast<size_t>(std::max(0, width_)) * static_cast<size_t>(std::max(0, height_));
    pixels_.resize(want, 0xFF000000u);
}

void Texture::SetDecalTransparency(bool on) {
    // Every model that names a shared cut-out sets it again: only a change counts.
    if (on == decal_) return;
    decal_ = on;
    changed();
}

void Texture::SetDecalTransparentColor(uint32_t rgb) {
    if (rgb == keyColour_) return;
    keyColour_ = rgb;
    changed();
}

void Texture::changed() {
    // Each change gets a new version. keyed_ is rebuilt only while decal transparency is on and
    // stays empty otherwise.
    version_ = nextVersion();
    keyed_.clear();
    if (!decal_) return;
    const int w = width_, h = height_;
    keyed_.resize(pixels_.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            uint32_t t = pixels_[at];
            if (!isTransparentTexel(t)) {
                // Visible texels are copied with the alpha byte forced to 0xFF.
                keyed_[at] = t | 0xFF000000u;
                continue;
            }
            // The mean of the visible neighbours (the picture repeats round its edges).
            unsigned r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Neighbours wrap round the edges: at x 0, dx -1 reads column w - 1.
                    int nx = (x + dx + w) % w, ny = (y + dy + h) % h;
                    uint32_t s = pixels_[static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)];
                    if (isTransparentTexel(s)) continue;
                    r += (s >> 16) & 0xFF;
                    g += (s >> 8) & 0xFF;
                    b += s & 0xFF;
                    ++n;
                }
            // A transparent texel takes the mean colour of its visible neighbours with alpha 0,
            // for example red 200 and 100 giving 150, or 0 when none is visible.
            keyed_[at] = n ? ((r / n) << 16 | (g / n) << 8 | (b / n)) : 0u;
        }
}

// faceData holds a count n followed by n pairs of (vertex, normal), repeated until a 0 or the end
// of faceDataLength. Indices are local to this call's arrays. The result is the number of faces
// added, or -1.
int MeshBuilder::AddFaces(int vertexCount, const Vector* vertices, int normalCount,
                          const Vector* normals, const int* faceData, size_t faceDataLength) {
    if (vertexCount < 0 || normalCount < 0 || (vertexCount > 0 && !vertices) ||
        (normalCount > 0 && !normals) || !faceData)
        return -1;
    // Check every face first so that a bad one adds nothing. The faces are counted before
    // they are built, so that the list is made once at its size (large meshes have hundreds
    // of thousands of faces).
    size_t faceCount = 0;
    // This pre-count stops at the first non-positive count and is used only to reserve space.
    for (size_t at = 0; at < faceDataLength && faceData[at] > 0; at += 1 + 2 * static_cast<size_t>(faceData[at]))
        ++faceCount;
    std::vector<Face> added;
    added.reserve(faceCount);
    size_t i = 0;
    const int vertexBase = static_cast<int>(vertices_.size());
    const int normalBase = static_cast<int>(normals_.size());
    while (i < faceDataLength && faceData[i] != 0) {
        int n = faceData[i++];
        // A face needs at least 3 corners, and 2n values must remain. Example: {3, 0,0, 1,0, 2,0,
        // 0} is one triangle. A negative count also fails here.
        if (n < 3 || static_cast<size_t>(n) * 2 > faceDataLength - i) return -1;
        Face face;
        face.vertexIndices.reserve(static_cast<size_t>(n));
        face.normalIndices.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            int v = faceData[i++], nn = faceData[i++];
            if (v < 0 || v >= vertexCount) return -1;
            if (normalCount > 0 && (nn < 0 || nn >= normalCount)) return -1;
            // Indices are offset by the vertices and normals already in the builder.
            face.vertexIndices.push_back(vertexBase + v);
            // Without normals, each corner's normal index is -1.
            face.normalIndices.push_back(normalCount > 0 ? normalBase + nn : -1);
        }
        added.push_back(std::move(face));
    }
    // The arrays are appended only after every face has passed, so a -1 return leaves the builder
    // unchanged.
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    normals_.insert(normals_.end(), normals, normals + normalCount);
    // Two texture coordinates per vertex; those of the new vertices start at 0.
    uvs_.resize(vertices_.size() * 2, 0.0f);
    int count = static_cast<int>(added.size());
    if (faces_.empty()) {
        // When the list is empty, the checked faces are moved in whole instead of being appended
        // one by one.
        faces_ = std::move(added);
    } else {
        faces_.reserve(faces_.size() + added.size());
        for (auto& face : added) faces_.push_back(std::move(face));
    }
    return count;
}

bool MeshBuilder::SetTextureCoordinates(int i, float u, float v) {
    // i is a builder-wide vertex index, covering vertices added by every AddFaces call.
    if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) return false;
    uvs_[static_cast<size_t>(i) * 2] = u;
    uvs_[static_cast<size_t>(i) * 2 + 1] = v;
    return true;
}

bool MeshBuilder::GetTextureCoordinates(int i, float& u, float& v) const {
    if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) return false;
    u = uvs_[static_cast<size_t>(i) * 2];
    v = uvs_[static_cast<size_t>(i) * 2 + 1];
    return true;
}

void MeshBuilder::SetColor(uint32_t argb) {
    // Recolours only the faces that exist now; faces added later keep their own colour.
    for (auto& face : faces_) face.color = argb;
}

// ---- animations ------------------------------------------------------------------------

namespace {

template <typename Key>
void insertSorted(std::vector<Key>& keys, Key key) {
    // upper_bound puts a key after any keys with the same time, so they stay in the order they
    // were added.
    auto it = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Key& k) { return t < k.time; });
    keys.insert(it, key);
}

// Index i with keys[i].time <= t < keys[i+1].time and the fraction between them.
template <typename Key>
void locate(const std::vector<Key>& keys, float t, size_t& i, float& f) {
    // Times before the first key clamp to it, and times after the last clamp to the last key, both
    // with f 0. The keys must not be empty; each caller checks this first.
    if (t <= keys.front().time) {
        i = 0;
        f = 0;
        return;
    }
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        f = 0;
        return;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const Key& k) { return time < k.time; });
    // Example: keys at 0, 1 and 3 with t = 2 give i = 1 and f = (2 - 1) / 2 = 0.5.
    i = static_cast<size_t>(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    // Keys with equal times give a zero span, and f is 0.
    f = span > 0 ? (t - keys[i].time) / span : 0.0f;
}

Vector lerpKeys(const std::vector<Animation::VectorKey>& keys, float t) {
    size_t i;
    float f;
    locate(keys, t, i, f);
    if (f == 0 || i + 1 >= keys.size()) return keys[i].value;
    return keys[i].value + (keys[i + 1].value - keys[i].value) * f;
}

}  // namespace

void Animation::AddRotateKey(float time, Quaternion q) { insertSorted(rotate_, RotateKey{time, q}); }
void Animation::AddPositionKey(float time, float x, float y, float z) {
    insertSorted(position_, VectorKey{time, {x, y, z}});
}
void Animation::AddScaleKey(float time, float x, float y, float z) {
    insertSorted(scale_, VectorKey{time, {x, y, z}});
}

void Animation::SetTime(float time) {
    // Only a weak link to the frame is held; once the frame is gone, this does nothing.
    auto frame = frame_.lock();
    if (!frame) return;
    if (rotate_.empty() && position_.empty() && scale_.empty()) return;
    // The span runs from the earliest to the latest key across all three tracks.
    float first = 1e30f, last = -1e30f;
    auto span = [&](float t) {
        first = std::min(first, t);
        last = std::max(last, t);
    };
    for (auto& k : rotate_) span(k.time);
    for (auto& k : position_) span(k.time);
    for (auto& k : scale_) span(k.time);
    float t = time;
    // NaN or an infinite time falls back to the first key's time.
    if (!std::isfinite(t)) t = first;
    if ((options_ & kAnimationClosed) && last > first) {
        float length = last - first;
        // Closed animations wrap into the span. Example: first 1, last 5 and time 11 give fmod(10,
        // 4) + 1 = 3; time -1 gives -2 + 4 + 1 = 3.
        t = std::fmod(t - first, length);
        if (t < 0) t += length;
        t += first;
    }

    Matrix4 current = frame->GetTransform();
    Matrix4 m;
    // With this option, scale and rotation are rebuilt from their keys, and a track without keys
    // gives the identity; without it, the frame's current 3x3 part is kept.
    if (options_ & kAnimationScaleAndRotation) {
        Matrix4 s, r;
        if (!scale_.empty()) s = Matrix4::scale(lerpKeys(scale_, t));
        if (!rotate_.empty()) {
            size_t i;
            float f;
            locate(rotate_, t, i, f);
            Quaternion q = rotate_[i].value;
            if (f > 0 && i + 1 < rotate_.size()) q = slerp(q, rotate_[i + 1].value, f);
            r = Matrix4::fromQuaternion(q);
        }
        // Scale is applied first, then rotation.
        m = s * r;
    } else {
        m = current;
    }
    Vector position = current.row(3);
    // Without the position option or position keys, the frame's current translation is kept.
    if ((options_ & kAnimationPosition) && !position_.empty()) position = lerpKeys(position_, t);
    m.setRow(3, position);
    // Resets column 3, which a kept current matrix may carry.
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    m.m[3][3] = 1;
    frame->SetTransform(m);
}

void AnimationSet::SetTime(float time) {
    time_ = time;
    // Stores the time, then sets every animation in the set to it in turn.
    for (auto& animation : animations_) animation->SetTime(time);
}

// ---- engine ------------------------------------------------------------------------------

Engine::Engine() : registry_(std::make_shared<NameRegistry>()) {}
Engine::~Engine() = default;

std::shared_ptr<Frame> Engine::CreateFrame(Frame* parent) {
    auto frame = std::make_shared<Frame>(registry_);
    // The parent is optional; without one, the frame starts as a root.
    if (parent) parent->AddChild(frame);
    return frame;
}

std::shared_ptr<MeshBuilder> Engine::CreateMeshBuilder() {
    return std::make_shared<MeshBuilder>(registry_);
}

std::shared_ptr<Material> Engine::CreateMaterial(float power) {
    return std::make_shared<Material>(registry_, power);
}

std::shared_ptr<Light> Engine::CreateLightRGB(LightType type, float r, float g, float b) {
    return std::make_shared<Light>(registry_, type, r, g, b);
}

std::shared_ptr<Animation> Engine::CreateAnimation() { return std::make_shared<Animation>(registry_); }

std::shared_ptr<AnimationSet> Engine::CreateAnimationSet() {
    return std::make_shared<AnimationSet>(registry_);
}

std::shared_ptr<Texture> Engine::CreateTexture(int width, int height, std::vector<uint32_t> pixels) {
    // A non-positive size gives null; the Texture constructor pads or cuts the pixels to fit.
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_shared<Texture>(registry_, width, height, std::move(pixels));
}

std::shared_ptr<Device> Engine::CreateDevice(std::unique_ptr<Rasterizer> rasterizer,
                                             const RenderTarget& target) {
    if (!rasterizer) return nullptr;
    auto device = std::make_shared<Device>(registry_, std::move(rasterizer), target);
    // A device that did not get ready is discarded, and the caller gets null.
    if (!device->ready()) return nullptr;
    return device;
}

std::shared_ptr<Viewport> Engine::CreateViewport(Device& device, std::shared_ptr<Frame> camera,
                                                 int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || !camera) return nullptr;
    return std::make_shared<Viewport>(registry_, device, std::move(camera), x, y, width, height);
}

std::shared_ptr<Object> Engine::GetNamedObject(const std::string& name) const {
    if (name.empty()) return nullptr;
    Object* object = registry_->find(name);
    if (!object) return nullptr;
    // The registry holds raw pointers; locking gives null for an object that is no longer owned by
    // a shared_ptr.
    return object->weak_from_this().lock();
}

void Engine::SetSearchPath(const std::string& path) { searchPath_ = path; }

void Engine::AddSearchPath(const std::string& path) {
    // Folders are joined with ';', the separator that LoadTexture splits on.
    if (!searchPath_.empty()) searchPath_ += ';';
    searchPath_ += path;
}

// Tries the exact path first, with an empty folder meaning the current one, then a case-blind
// match for plain file names. Any failure gives an empty string.
std::string findFileNoCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) return {};
    std::error_code ec;
    fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::path exact = base / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    // Only a plain file name is looked up case-blind; names with folders must match.
    if (name.find('/') != std::string::npos) return {};
    std::u16string wideFolder, wideName, actual;
    std::string found;
    // A failure in any UTF-16 or UTF-8 conversion, or no matching entry, gives an empty string.
    if (!files::toUtf16(base.string(), wideFolder) || !files::toUtf16(name, wideName) ||
        !files::findEntryIgnoringCase(wideFolder, wideName, actual) || !files::toUtf8(actual, found))
        return {};
    fs::path path = base / found;
    // The matched entry must be a regular file.
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

std::shared_ptr<Texture> Engine::LoadTexture(const std::string& name) {
    if (name.empty()) return nullptr;
    // A callback, when set, replaces the search path, the loader and the cache.
    if (callback_) return callback_(name);
    if (!loader_) return nullptr;
    std::string file = name;
    for (auto& c : file)
        if (c == '\\') c = '/';
    std::vector<std::string> folders;
    size_t start = 0;
    // Splits the search path on ';' and skips empty parts, then appends "." last. Example: "a;;b"
    // gives a, b and ".".
    while (start <= searchPath_.size()) {
        size_t end = searchPath_.find(';', start);
        if (end == std::string::npos) end = searchPath_.size();
        if (end > start) folders.push_back(searchPath_.substr(start, end - start));
        start = end + 1;
    }
    folders.push_back(".");
    for (const auto& folder : folders) {
        std::string path = findFileNoCase(folder, file);
        if (path.empty()) continue;
        std::error_code ec;
        // The canonical path is the cache key, so the same file found through different folders
        // shares one texture; on error the raw path is used.
        std::string key = std::filesystem::weakly_canonical(path, ec).string();
        if (ec) key = path;
        auto cached = textureCache_.find(key);
        if (cached != textureCache_.end()) {
            // An expired entry falls through to a fresh load, whose texture overwrites it.
            if (auto texture = cached->second.lock()) return texture;
        }
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        // A failed load, or too few pixels, moves on to the next folder.
        if (!loader_(path, width, height, pixels) || width <= 0 || height <= 0 ||
            pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
            continue;
        auto texture = CreateTexture(width, height, std::move(pixels));
        textureCache_[key] = texture;
        return texture;
    }
    return nullptr;
}

}  // namespace platform::rm
