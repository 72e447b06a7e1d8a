// The retained-mode 3D scene: frames in a hierarchy with their transforms, mesh builders
// with faces, textures, materials, lights, keyframe animations, and a viewport that renders
// a frame and its descendants through a device into a pixel buffer.
//
// Conventions (as the game's code expects them):
// - row vectors, v' = v * M, translation in the last row; left-handed axes;
// - a positive rotation about +y turns +z toward +x;
// - a frame's world transform is local * parent's world;
// - "before" combines new * existing (the new transform applies first, in the frame's own
//   space), "after" combines existing * new, "replace" sets the transform;
// - a reference frame of nullptr means the frame's parent (the scene for a root frame).
// Objects are shared: a parent keeps its children and visuals alive, and so does whoever
// holds a std::shared_ptr. Nothing here needs a GPU: drawing goes through a `Rasterizer`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rm/math.h"
#include "platform/window/window.h"

namespace platform::rm {

enum class Combine { Replace, Before, After };
// The rotation a LookAt may not use: Z keeps the frame from rolling, Y from turning about its
// own vertical axis, X from pitching. None turns freely (like Z, with the reference's up).
enum class Constraint { None, X, Y, Z };
enum class ZBufferMode { FromParent, Enable, Disable };
enum class SortMode { FromParent, None, FrontToBack, BackToFront };
enum class LightType { Ambient, Point, Spot, Directional, ParallelPoint };
enum class TextureQuality { Nearest, Linear };

// Render quality flags: fill (solid 0x100... kept as the familiar numbers).
constexpr uint32_t kQualityUnlitFlat = 128;
constexpr uint32_t kLightMask = 0x38;
constexpr uint32_t kRenderModeBlendedTransparency = 1;

// Animation options.
constexpr uint32_t kAnimationOpen = 0x01;
constexpr uint32_t kAnimationClosed = 0x02;
constexpr uint32_t kAnimationLinearPosition = 0x04;
constexpr uint32_t kAnimationSplinePosition = 0x08;
constexpr uint32_t kAnimationScaleAndRotation = 0x10;
constexpr uint32_t kAnimationPosition = 0x20;

class NameRegistry;
class Engine;

// Base of every engine object: an optional name that `Engine::GetNamedObject` can find.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void SetName(const std::string& name);
    const std::string& GetName() const { return name_; }
    // The object's own number, given when it is made and never given again: it tells the
    // object from one made later at the same address.
    uint64_t id() const { return id_; }

protected:
    explicit Object(std::shared_ptr<NameRegistry> registry);

private:
    std::shared_ptr<NameRegistry> registry_;
    std::string name_;
    uint64_t id_;
};

// 32-bit ARGB pixels, top row first. Decal transparency makes texels of the transparent
// colour (RGB compared, alpha ignored) invisible.
class Texture final : public Object {
public:
    Texture(std::shared_ptr<NameRegistry> registry, int width, int height,
            std::vector<uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // What the rasterizers sample: the pixels, or with decal transparency the pixels with
    // keyed texels at alpha 0 in their visible neighbours' colour (others at alpha 255), so
    // filtering never pulls the key colour into edges. Made when the texture changes, never
    // while a frame is drawn.
    const std::vector<uint32_t>& texels() const { return decal_ ? keyed_ : pixels_; }
    // Changes whenever pixels or transparency change, so renderers can cache uploads.
    uint64_t version() const { return version_; }

    void SetDecalTransparency(bool on);
    bool GetDecalTransparency() const { return decal_; }
    void SetDecalTransparentColor(uint32_t rgb);
    uint32_t GetDecalTransparentColor() const { return keyColour_; }
    bool isTransparentTexel(uint32_t argb) const {
        return decal_ && (argb & 0xFFFFFFu) == (keyColour_ & 0xFFFFFFu);
    }

private:
    void changed();

    int width_, height_;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> keyed_;
    bool decal_ = false;
    uint32_t keyColour_ = 0;
    uint64_t version_;
};

// Materials are kept for what files say; with lighting off they change nothing on screen.
class Material final : public Object {
public:
    Material(std::shared_ptr<NameRegistry> registry, float power)
        : Object(std::move(registry)), power_(power) {}
    void SetSpecular(float r, float g, float b) { specular_ = {r, g, b}; }
    void SetEmissive(float r, float g, float b) { emissive_ = {r, g, b}; }

private:
    float power_;
    Vector specular_, emissive_;
};

class Light final : public Object {
public:
    Light(std::shared_ptr<NameRegistry> registry, LightType type, float r, float g, float b)
        : Object(std::move(registry)), type_(type), colour_{r, g, b} {}
    LightType GetType() const { return type_; }
    Vector GetColor() const { return colour_; }
    void SetUmbra(float radians) { umbra_ = radians; }
    void SetPenumbra(float radians) { penumbra_ = radians; }
    float GetUmbra() const { return umbra_; }
    float GetPenumbra() const { return penumbra_; }

private:
    LightType type_;
    Vector colour_;
    float umbra_ = 0.4f, penumbra_ = 0.5f;
};

// One n-gon of a mesh builder: its corners (vertex and normal indices), its own colour and
// texture.
struct Face {
    std::vector<int> vertexIndices;
    std::vector<int> normalIndices;
    uint32_t color = 0xFFFFFFFFu;  // ARGB
    std::shared_ptr<Texture> texture;

    void SetColor(uint32_t argb) { color = argb; }
    void SetTexture(std::shared_ptr<Texture> t) { texture = std::move(t); }
};

class MeshBuilder final : public Object {
public:
    explicit MeshBuilder(std::shared_ptr<NameRegistry> registry) : Object(std::move(registry)) {}

    // Adds vertices, normals and faces. `faceData` holds per face a count n and n pairs of
    // (vertex index, normal index) relative to the vertices and normals passed here, and
    // ends with 0; it is read at most up to `faceDataLength` entries. Returns the number of
    // faces added, or -1 (nothing added) when an index is out of range or a face has fewer
    // than 3 corners.
    int AddFaces(int vertexCount, const Vector* vertices, int normalCount, const Vector* normals,
                 const int* faceData, size_t faceDataLength);
    // Texture coordinate of vertex i; false when i is not a vertex.
    bool SetTextureCoordinates(int i, float u, float v);
    bool GetTextureCoordinates(int i, float& u, float& v) const;
    void SetPerspective(bool on) { perspective_ = on; }
    bool GetPerspective() const { return perspective_; }
    // Colour of every face.
    void SetColor(uint32_t argb);
    void SetQuality(uint32_t quality) { quality_ = quality; }
    uint32_t GetQuality() const { return quality_; }

    int GetFaceCount() const { return static_cast<int>(faces_.size()); }
    Face& GetFace(int i) { return faces_.at(static_cast<size_t>(i)); }
    const Face& GetFace(int i) const { return faces_.at(static_cast<size_t>(i)); }
    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    Vector GetVertex(int i) const { return vertices_.at(static_cast<size_t>(i)); }
    int GetNormalCount() const { return static_cast<int>(normals_.size()); }
    Vector GetNormal(int i) const { return normals_.at(static_cast<size_t>(i)); }

    const std::vector<Vector>& vertices() const { return vertices_; }
    const std::vector<Face>& faces() const { return faces_; }
    const std::vector<float>& uvs() const { return uvs_; }  // u, v per vertex

private:
    std::vector<Vector> vertices_;
    std::vector<Vector> normals_;
    std::vector<float> uvs_;
    std::vector<Face> faces_;
    bool perspective_ = false;
    uint32_t quality_ = 0;
};

class Frame final : public Object {
public:
    explicit Frame(std::shared_ptr<NameRegistry> registry) : Object(std::move(registry)) {}
    ~Frame() override;

    // Hierarchy. AddChild takes the child from its old parent; its local transform is kept.
    void AddChild(const std::shared_ptr<Frame>& child);
    bool DeleteChild(Frame* child);
    // A copy, for callers that change the hierarchy while they walk it.
    std::vector<std::shared_ptr<Frame>> GetChildren() const { return children_; }
    // The children as they are, for walks that only read (drawing, searching): no copy.
    const std::vector<std::shared_ptr<Frame>>& children() const { return children_; }
    Frame* GetParent() const { return parent_; }

    // Visuals (mesh builders) and lights.
    void AddVisual(const std::shared_ptr<MeshBuilder>& visual);
    bool DeleteVisual(const MeshBuilder* visual);
    const std::vector<std::shared_ptr<MeshBuilder>>& GetVisuals() const { return visuals_; }
    void AddLight(const std::shared_ptr<Light>& light) { lights_.push_back(light); }
    const std::vector<std::shared_ptr<Light>>& GetLights() const { return lights_; }

    // Placement relative to a reference frame.
    void SetPosition(const Frame* reference, float x, float y, float z);
    Vector GetPosition(const Frame* reference) const;
    // Turns the frame so that its z axis points along `dir` and its y axis as close to `up`
    // as possible (both in the reference's space); the position is kept, scale is dropped.
    void SetOrientation(const Frame* reference, float dx, float dy, float dz, float ux, float uy,
                        float uz);
    void GetOrientation(const Frame* reference, Vector& dir, Vector& up) const;
    void AddRotation(Combine combine, float x, float y, float z, float theta);
    void AddScale(Combine combine, float sx, float sy, float sz);
    void AddTranslation(Combine combine, float x, float y, float z);
    void AddTransform(Combine combine, const Matrix4& m);
    // Points the frame's z axis at `target`'s origin, seen in the reference's space.
    void LookAt(const Frame* target, const Frame* reference, Constraint constraint);

    const Matrix4& GetTransform() const { return local_; }
    void SetTransform(const Matrix4& m) { local_ = m; }
    Matrix4 GetWorldTransform() const;

    // Motion applied by Move: a rotation about an axis and a velocity, per unit of delta.
    void SetRotation(const Frame* reference, float x, float y, float z, float theta);
    void SetVelocity(const Frame* reference, float x, float y, float z);
    void Move(float delta);

    void SetZbufferMode(ZBufferMode mode) { zMode_ = mode; }
    ZBufferMode GetZbufferMode() const { return zMode_; }
    void SetSortMode(SortMode mode) { sortMode_ = mode; }
    SortMode GetSortMode() const { return sortMode_; }
    void SetSceneBackground(uint32_t rgb) { background_ = rgb; }
    uint32_t GetSceneBackground() const { return background_; }

private:
    // The reference's world transform; nullptr stands for the parent.
    Matrix4 referenceWorld(const Frame* reference) const;
    Matrix4 parentWorld() const;

    Frame* parent_ = nullptr;
    std::vector<std::shared_ptr<Frame>> children_;
    std::vector<std::shared_ptr<MeshBuilder>> visuals_;
    std::vector<std::shared_ptr<Light>> lights_;
    Matrix4 local_;
    ZBufferMode zMode_ = ZBufferMode::FromParent;
    SortMode sortMode_ = SortMode::FromParent;
    uint32_t background_ = 0;
    // Motion for Move.
    Vector rotationAxis_{0, 1, 0};
    float rotationTheta_ = 0;
    const Frame* rotationReference_ = nullptr;
    Vector velocity_;
    const Frame* velocityReference_ = nullptr;
};

// Keys of one frame over time. Position and scale are interpolated linearly, rotations
// spherically; a closed animation repeats over the span of its keys, an open one holds the
// first and last keys outside it.
class Animation final : public Object {
public:
    explicit Animation(std::shared_ptr<NameRegistry> registry) : Object(std::move(registry)) {}

    void AddRotateKey(float time, Quaternion q);
    void AddPositionKey(float time, float x, float y, float z);
    void AddScaleKey(float time, float x, float y, float z);
    void SetOptions(uint32_t options) { options_ = options; }
    uint32_t GetOptions() const { return options_; }
    void SetFrame(const std::shared_ptr<Frame>& frame) { frame_ = frame; }
    std::shared_ptr<Frame> GetFrame() const { return frame_.lock(); }
    // Gives the frame its transform at `time`.
    void SetTime(float time);

    struct VectorKey {
        float time;
        Vector value;
    };
    struct RotateKey {
        float time;
        Quaternion value;
    };
    const std::vector<RotateKey>& rotateKeys() const { return rotate_; }
    const std::vector<VectorKey>& positionKeys() const { return position_; }
    const std::vector<VectorKey>& scaleKeys() const { return scale_; }

private:
    std::vector<RotateKey> rotate_;
    std::vector<VectorKey> position_;
    std::vector<VectorKey> scale_;
    uint32_t options_ = kAnimationClosed | kAnimationLinearPosition;
    std::weak_ptr<Frame> frame_;
};

class AnimationSet final : public Object {
public:
    explicit AnimationSet(std::shared_ptr<NameRegistry> registry) : Object(std::move(registry)) {}
    void AddAnimation(const std::shared_ptr<Animation>& animation) {
        animations_.push_back(animation);
    }
    void SetTime(float time);
    const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }

private:
    std::vector<std::shared_ptr<Animation>> animations_;
    float time_ = 0;
};

// Where a device's frames land: a pixel buffer in one of the screen formats.
struct RenderTarget {
    void* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // bytes per row
    PixelFormat format = PixelFormat::Xrgb8888;
};

// A device's picture when it is sharper or wider than its target: the target's whole
// rectangle stands for `area` of a width x height picture (same height, so the vertical view
// is the target's), and viewports reach out to the picture's sides.
struct PictureLayout {
    int width = 0, height = 0;
    int areaX = 0, areaWidth = 0;
};

// A corner after projection: clip coordinates (GL conventions: x, y, z in -w..w, y up) and
// its texture coordinate.
struct RasterVertex {
    float x, y, z, w;
    float u, v;
};

struct RasterTriangle {
    RasterVertex v[3];
    uint32_t color;           // ARGB, modulates the texture
    const Texture* texture;   // or none
    float depth;              // view-space depth of the face, for sorting
};

// The drawing back end of a device (OpenGL, or the software one).
class Rasterizer {
public:
    virtual ~Rasterizer() = default;
    // Prepares a colour and depth target of this size; false when that is impossible.
    virtual bool begin(int width, int height) = 0;
    // Clears colour (0x00RRGGBB) and depth inside a rectangle (top-left origin).
    virtual void clear(const Rect& rect, uint32_t rgb) = 0;
    // Draws triangles into the viewport rectangle. Blended ones are drawn with alpha
    // blending and no depth writes; textures are filtered linearly or nearest.
    virtual void draw(const Rect& viewport, const RasterTriangle* triangles, size_t count,
                      bool blended, bool linearFiltering) = 0;
    // Copies a rectangle of the finished picture into the same place of the target.
    virtual void readBack(const Rect& rect, const RenderTarget& target) = 0;
    // The whole finished picture, 0x00RRGGBB, top row first.
    virtual void readPicture(std::vector<uint32_t>& out) = 0;
    virtual std::string name() const = 0;

    // Pictures kept on the graphics card. A rasterizer that has them (the OpenGL one) holds
    // `keptPictures()` pictures of the size `begin` gave; clears and draws go to the one
    // `drawInto` chose (the first after `begin`), and readPicture and readBack read that one.
    // A finished picture stays there until it is drawn into again: it can be read back or
    // shown in the game's window later. 0: only the one picture, read back after every frame.
    virtual int keptPictures() const { return 0; }
    virtual void drawInto(int index) { (void)index; }
    // Picture `index` as readPicture gives the current one.
    virtual void readKept(int index, std::vector<uint32_t>& out) {
        (void)index;
        readPicture(out);
    }
    // Shows picture `index` in the game's window, scaled with its aspect kept (filtered when
    // `linear`), waiting for the display's vertical blank when `vsync`. False, and nothing
    // shown, when the window cannot take pictures from here.
    virtual bool showKept(int index, bool linear, bool vsync) {
        (void)index;
        (void)linear;
        (void)vsync;
        return false;
    }
};

// A finished frame a device kept on the graphics card (Device::Update with SetKeepOnCard, or
// a picture between steps): the picture that holds it, the part of the target it covers and
// which drawing of that picture it is. While it is held, the device draws no other frame
// into that picture (unless every picture is held: then into the one drawn longest ago,
// and the frame kept there is lost); let go, the picture is free again.
struct KeptFrame {
    int index = -1;
    Rect dirty{};
    bool hasDirty = false;
    uint64_t drawing = 0;
};

class Device;

// One visual as a step drew it: its transform into the camera's space. The frame and the
// mesh are known by their ids; the mesh is not kept alive.
struct KeptVisual {
    uint64_t frame, mesh;
    std::weak_ptr<const MeshBuilder> visual;
    Matrix4 toView;
    bool narrow;  // drawn without the wide view
};

// The transform a fraction t of the way from a to b: scales and positions blended, the
// rotation turned along the shorter arc (mirrors and flattened ones are blended as numbers).
Matrix4 interpolateTransform(const Matrix4& a, const Matrix4& b, float t);

class Viewport final : public Object {
public:
    Viewport(std::shared_ptr<NameRegistry> registry, Device& device, std::shared_ptr<Frame> camera,
             int x, int y, int width, int height);

    void SetFront(float front) { front_ = front; }
    void SetBack(float back) { back_ = back; }
    float GetFront() const { return front_; }
    float GetBack() const { return back_; }
    // Half the width of the view at distance 1 along the larger side of the viewport.
    void SetField(float field) { field_ = field; }
    void SetCamera(std::shared_ptr<Frame> camera) { camera_ = std::move(camera); }
    Rect rect() const { return {x_, y_, width_, height_}; }

    // Clears the viewport's rectangle to the scene background of the camera's root frame.
    bool Clear();
    // Draws `frame` and its descendants as seen from the camera.
    bool Render(const Frame& frame);

    // The triangles Render would draw (for tests and for the device).
    void project(const Frame& frame, std::vector<RasterTriangle>& opaque,
                 std::vector<RasterTriangle>& blended) const;

    // Smooth motion. While on, each Clear starts a step and every Render of it keeps what it
    // drew; RenderBetween then draws the last step's visuals a fraction t (0..1) of the way
    // from where the step before had them, as Render would (the device's UpdatePicture or
    // UpdateBetween finishes it). A visual is the same in both steps when its frame and mesh
    // are the same objects (by id: one made at a released one's address is another); the
    // n-th drawing of one in the last step goes with its n-th in the step before. Visuals the
    // step before did not draw are drawn where they are; those released since the last step
    // are left out. Turning it on or off forgets the steps.
    void SetKeepSteps(bool on);
    bool keepsSteps() const { return keepSteps_; }
    bool RenderBetween(float t);

private:
    // Which visual of the step before each visual of the last step is (-1: none).
    void matchSteps();

    Device& device_;
    std::shared_ptr<Frame> camera_;
    int x_, y_, width_, height_;
    float front_ = 1.0f, back_ = 100.0f, field_ = 0.5f;
    std::vector<RasterTriangle> opaque_, blended_;
    mutable std::vector<RasterVertex> corners_;
    bool keepSteps_ = false;
    mutable std::vector<KeptVisual> steps_[2];
    uint32_t background_[2] = {};
    int last_ = 0;
    bool matched_ = false;  // matches_ is for the last two steps
    std::vector<int> matches_;
    std::vector<uint32_t> order_[2];
};

class Device final : public Object {
public:
    Device(std::shared_ptr<NameRegistry> registry, std::unique_ptr<Rasterizer> rasterizer,
           const RenderTarget& target);
    ~Device() override;

    bool ready() const { return ready_; }
    Rasterizer& rasterizer() { return *rasterizer_; }
    void SetTarget(const RenderTarget& target);
    const RenderTarget& target() const { return target_; }
    // Draws into a picture of this layout, kept by the device (`picture`), instead of
    // straight into the target; a layout of width 0 goes back to drawing into the target.
    // The target still receives every frame, averaged down to its size.
    void SetPicture(const PictureLayout& layout);
    // Whether the device draws into a picture of its own.
    bool sharp() const { return sharp_; }
    const PictureLayout& pictureLayout() const { return layout_; }
    // The last finished picture of a sharp device (PictureLayout's size), 0x00RRGGBB.
    const std::vector<uint32_t>& picture() const { return picture_; }
    std::vector<uint32_t>& picture() { return picture_; }
    // A viewport's rectangle (target pixels) in the picture, reaching its sides.
    Rect viewportInPicture(const Rect& rect) const;
    // How much wider than the target's rectangle a viewport is drawn (1 unless wide).
    float widening(const Rect& rect) const;
    // Off: what is drawn now stays in the picture's 4:3 area, exactly where the plain view
    // puts it (the HUD, whose pieces may wait just outside the 4:3 view). On by default.
    void SetWideView(bool on) { wideView_ = on; }
    bool wideView() const { return wideView_; }

    void SetQuality(uint32_t quality) { quality_ = quality; }
    uint32_t GetQuality() const { return quality_; }
    void SetShades(int shades) { shades_ = shades; }
    int GetShades() const { return shades_; }
    void SetDither(bool on) { dither_ = on; }
    bool GetDither() const { return dither_; }
    void SetTextureQuality(TextureQuality quality) { textureQuality_ = quality; }
    TextureQuality GetTextureQuality() const { return textureQuality_; }
    void SetRenderMode(uint32_t mode) { renderMode_ = mode; }
    uint32_t GetRenderMode() const { return renderMode_; }
    void SetBufferCount(int count) { bufferCount_ = count; }

    // Finishes the frame: draws the transparent faces collected since the last update
    // (farthest first) and copies what was drawn into the target.
    bool Update();
    // Finishes a frame that is only shown (a picture between two steps): as Update, but the
    // picture goes into `out` (the picture's size, 0x00RRGGBB) and the target is left alone.
    bool UpdatePicture(std::vector<uint32_t>& out);

    // Keeping finished frames on the graphics card, where the rasterizer keeps pictures (at
    // least three: enough for a frame owed to each buffer of a flip chain and one being drawn)
    // and the device draws a picture of its own. While on, Update reads nothing back: the
    // frame stays in its picture, handed over by TakeKept, until SettleKept brings it into a
    // target or ShowKept shows it. Every frame is drawn into a picture no kept frame holds.
    void SetKeepOnCard(bool on) { keepOnCard_ = on; }
    bool keepsOnCard() const;
    // The frame the last Update kept on the card, once; none when it kept none (nothing was
    // drawn, or it does not keep frames).
    std::shared_ptr<const KeptFrame> TakeKept() { return std::move(kept_); }
    // Writes a kept frame into `target` as Update would have into its own (averaged down) and
    // gives the whole picture; false, and nothing written, when the picture has been drawn
    // into since.
    bool SettleKept(const KeptFrame& frame, std::vector<uint32_t>& picture, const RenderTarget& target);
    // Shows a kept frame in the game's window; false when it has been drawn over or cannot be
    // shown from the card.
    bool ShowKept(const KeptFrame& frame, bool linear, bool vsync);
    // The next clears and draws make a picture between two steps (never the target's),
    // finished by UpdatePicture (read back) or UpdateBetween (kept on the card; none when the
    // device keeps nothing there or nothing was drawn).
    void BeginBetween();
    std::shared_ptr<const KeptFrame> UpdateBetween();

    // Used by viewports.
    void clearRect(const Rect& rect, uint32_t rgb);
    void drawOpaque(const Rect& viewport, const std::vector<RasterTriangle>& triangles);
    void deferBlended(const Rect& viewport, const std::vector<RasterTriangle>& triangles);

private:
    void touch(const Rect& rect);
    void drawDeferred();
    // Chooses the picture the frame being drawn goes to, at its first clear or draw.
    void startDrawing();
    // A picture to draw into: one no kept frame holds, the one drawn longest ago first.
    int freePicture() const;
    std::shared_ptr<const KeptFrame> keep(const Rect& dirty, bool hasDirty);
    bool keptIntact(const KeptFrame& frame) const;
    bool beginPicture();
    int pictureX(int x) const;
    int pictureY(int y) const;

    std::unique_ptr<Rasterizer> rasterizer_;
    RenderTarget target_;
    PictureLayout layout_;
    bool sharp_ = false;
    bool wideView_ = true;
    std::vector<uint32_t> picture_;
    bool ready_ = false;
    uint32_t quality_ = kQualityUnlitFlat;
    int shades_ = 32;
    bool dither_ = true;
    TextureQuality textureQuality_ = TextureQuality::Nearest;
    uint32_t renderMode_ = 0;
    int bufferCount_ = 1;
    struct Deferred {
        Rect viewport;
        std::vector<RasterTriangle> triangles;
    };
    std::vector<Deferred> deferred_;
    size_t deferredUsed_ = 0;
    Rect dirty_{};
    bool hasDirty_ = false;
    // The rasterizer's pictures: the drawing each holds now, and the kept frame holding it.
    static constexpr int kKeptPicturesNeeded = 3;
    bool keepOnCard_ = false;
    bool drawing_ = false;  // a frame has started since the last Update
    int drawIndex_ = 0;
    std::vector<uint64_t> drawings_;
    std::vector<std::weak_ptr<const KeptFrame>> holders_;
    uint64_t nextDrawing_ = 0;
    std::shared_ptr<const KeptFrame> kept_;
};

// Reads an image file into ARGB pixels (top row first); false when it cannot.
using TextureLoader =
    std::function<bool(const std::string& path, int& width, int& height, std::vector<uint32_t>&)>;
// Gives the texture a file name stands for, from the program instead of a file; none when it
// has none.
using TextureCallback = std::function<std::shared_ptr<Texture>(const std::string& name)>;

// The factory of all objects, with the engine-wide name lookup and the texture search path.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::shared_ptr<Frame> CreateFrame(Frame* parent);
    std::shared_ptr<MeshBuilder> CreateMeshBuilder();
    std::shared_ptr<Material> CreateMaterial(float power);
    std::shared_ptr<Light> CreateLightRGB(LightType type, float r, float g, float b);
    std::shared_ptr<Animation> CreateAnimation();
    std::shared_ptr<AnimationSet> CreateAnimationSet();
    std::shared_ptr<Texture> CreateTexture(int width, int height, std::vector<uint32_t> pixels);
    std::shared_ptr<Device> CreateDevice(std::unique_ptr<Rasterizer> rasterizer,
                                         const RenderTarget& target);
    std::shared_ptr<Viewport> CreateViewport(Device& device, std::shared_ptr<Frame> camera, int x,
                                             int y, int width, int height);

    // The first live object with exactly this name, or none.
    std::shared_ptr<Object> GetNamedObject(const std::string& name) const;

    // Folders searched for textures, separated by ';', before the current folder.
    void SetSearchPath(const std::string& path);
    void AddSearchPath(const std::string& path);
    const std::string& GetSearchPath() const { return searchPath_; }
    void SetTextureLoader(TextureLoader loader) { loader_ = std::move(loader); }
    // With a callback, LoadTexture asks it instead of searching folders (tools that draw
    // models they hold in memory); the game never sets one.
    void SetLoadTextureCallback(TextureCallback callback) { callback_ = std::move(callback); }
    // Finds the file on the search path (names compared without regard to case when the
    // exact name is missing) and loads it; the same file gives the same texture while that
    // texture lives. None when it cannot be found or read.
    std::shared_ptr<Texture> LoadTexture(const std::string& name);

    void SetDefaultTextureColors(int colours) { textureColours_ = colours; }
    void SetDefaultTextureShades(int shades) { textureShades_ = shades; }
    int GetDefaultTextureColors() const { return textureColours_; }

private:
    std::shared_ptr<NameRegistry> registry_;
    std::string searchPath_;
    TextureLoader loader_;
    TextureCallback callback_;
    std::map<std::string, std::weak_ptr<Texture>> textureCache_;
    int textureColours_ = 16, textureShades_ = 8;
};

// Resolves `name` inside `folder`: the exact name if it is a file, otherwise the entry whose
// name matches without regard to ASCII case (the first in name order, as the virtual drive
// picks). Empty when there is none.
std::string findFileNoCase(const std::string& folder, const std::string& name);

}  // namespace platform::rm
