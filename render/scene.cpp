// The 3D scene and the model records.
#include "render/scene.h"

#include <cstring>
#include <cstdio>

#include "core/game_state.h"
#include "l10n/file_ops.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"
#include "render/display2d.h"
#include "render/display_options.h"
#include "render/surfaces.h"

// Filled by buildHeadingTable; setHeading reads entry `degrees` after wrapping it into 0..359, so
// every index it uses stays inside the table.
rm::Vector headingTable[360];

namespace {

// The single scene behind scene3d(); createScene, releaseScene3D and the draw calls all work on
// this one instance.
Scene3D theScene;

// Each pixel is ORed with 0xFF000000, so the texture comes out fully opaque whatever the file
// holds. Pixels are stored row by row at y * width + x. The image is freed only after every pixel
// has been copied.
bool readDibTexture(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels) {
    DibImage* image = loadDib(path.c_str());
    if (!image) return false;
    width = image->width;
    height = image->height;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | image->colourAt(x, y);
    freeDib(image);
    return true;
}

// The device draws for the back buffer, whose memory changes places with the primary's on
// every flip.
void targetBackBuffer(rm::Device& device) {
    if (Surface* back = backBufferSurface()) device.SetTarget(renderTargetOf(*back));
}

// A native picture follows the window's size (resized, or switched to full screen) from the
// next frame on; what the old pictures hold comes off the card first.
void followWindow(rm::Device& device) {
    // Only a native picture (renderScale 0) on a device that keeps frames on the card follows the
    // window; every other set-up keeps its layout.
    if (displayOptions.renderScale != 0 || !device.keepsOnCard()) return;
    const rm::PictureLayout want = pictureLayoutFor(displayOptions, nativePictureHeight(displayOptions));
    const rm::PictureLayout& now = device.pictureLayout();
    if (want.width == now.width && want.height == now.height && want.areaX == now.areaX &&
        want.areaWidth == now.areaWidth)
        return;
    // The screen is settled before the layout changes, so frames still held in the old pictures
    // come off the card first.
    platform::settleScreen();
    // A copy is needed: `now` refers into the device and changes with SetPicture.
    const rm::PictureLayout before = now;
    device.SetPicture(want);
    // A picture the card cannot hold: the race goes on at the size it had.
    if (!device.ready()) device.SetPicture(before);
}

// A frame the device keeps on the graphics card for the back buffer; holding it keeps the
// device from drawing into its picture.
class KeptOnCard final : public platform::CardPicture {
public:
    KeptOnCard(const std::shared_ptr<rm::Device>& device, std::shared_ptr<const rm::KeptFrame> frame)
        : device_(device), frame_(std::move(frame)) {}
    bool settle(std::vector<uint32_t>& picture, Surface& buffer) override {
        auto device = device_.lock();
        return device && device->SettleKept(*frame_, picture, renderTargetOf(buffer));
    }
    // Never waiting for the vertical blank: the race's next step is timed from its flip.
    bool show() override {
        auto device = device_.lock();
        return device && device->ShowKept(*frame_, game.smoothDisplayOption != 0, false);
    }

private:
    // A weak reference, so a frame handed to the platform does not keep the device alive. Once
    // releaseScene3D drops the device, settle and show return false.
    std::weak_ptr<rm::Device> device_;
    std::shared_ptr<const rm::KeptFrame> frame_;
};

}  // namespace

rm::Engine& engine3d() {
    // Built once on the first call and never deleted. The texture loader is installed before any
    // caller can load a model through the engine.
    static rm::Engine* engine = [] {
        auto* e = new rm::Engine();  // lives as long as the process: objects refer to it
        e->SetTextureLoader(readDibTexture);
        return e;
    }();
    return *engine;
}

Scene3D& scene3d() { return theScene; }

void attachDevice3D(std::shared_ptr<rm::Device> device) { theScene.device = std::move(device); }

rm::RenderTarget renderTargetOf(Surface& surface) {
    return {surface.memory.data(), surface.width, surface.height, surface.pitch, surface.format};
}

void releaseScene3D() {
    // Frames the device still holds for the screen come off it first.
    if (theScene.device) platform::settleScreen();
    theScene.light.reset();
    theScene.camera.reset();
    theScene.viewport.reset();
    theScene.device.reset();
    theScene.scene.reset();
}

namespace {

class NameTableFullMessage final : public NameTableFullHandler {
public:
    void nameTableFull() override { platform::windowSystem().messageBox("xlSetObjName", "元素数量超过5000个。"); }
};

}  // namespace

// The handler used when none has been registered: a message box, from an instance that lives for
// the whole process.
template <>
NameTableFullHandler& platform::Service<NameTableFullHandler>::fallback() {
    static NameTableFullMessage message;
    return message;
}

XLoadResult loadXFile(const char* path, rm::Frame* parent) {
    if (!path) return {};
    // Through the localization layer: game paths on the virtual drive, names matched
    // without regard to case.
    std::FILE* file = openGameFile(path);
    if (!file) return {};
    // The whole file is read into memory in 64 KiB chunks. A read error returns an empty result,
    // just as a file that cannot be opened does.
    std::vector<char> buffer;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) buffer.insert(buffer.end(), chunk, chunk + got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {};
    XLoadResult result = loadXBuffer(engine3d(), std::move(buffer), parent);
    // A file in a form that cannot be read says so once, instead of loading as nothing.
    if (result.refusal != XRefusal::None)
        platform::windowSystem().messageBox("loadXFile", xRefusalMessage(path, result.refusal).c_str());
    return result;
}

void buildHeadingTable() {
    rm::Engine& engine = engine3d();
    // This uses the live scene frame when there is one, and otherwise a temporary root. The probe
    // camera is removed from it again at the end.
    auto scene = theScene.scene ? theScene.scene : engine.CreateFrame(nullptr);
    auto camera = engine.CreateFrame(scene.get());
    for (int i = 0; i < 360; ++i) {
        // The orientation is reset on each pass, so entry i is one turn of i degrees (converted to
        // radians) from the forward direction, not the sum of earlier turns.
        camera->SetOrientation(scene.get(), 0, 0, 1, 0, 1, 0);
        camera->AddRotation(rm::Combine::Before, 0, 1, 0, static_cast<float>(i) * 0.017453292f);
        rm::Vector up;
        camera->GetOrientation(scene.get(), headingTable[i], up);
    }
    scene->DeleteChild(camera.get());
}

int createScene() {
    Scene3D& s = theScene;
    s.light.reset();
    // The old camera is taken out of the old scene before the handles go. A scene built earlier is
    // replaced, never kept.
    if (s.scene && s.camera) s.scene->DeleteChild(s.camera.get());
    s.camera.reset();
    s.scene.reset();
    s.viewport.reset();
    // With no device, everything has been cleared and the call returns 0.
    if (!s.device) return 0;
    rm::Engine& engine = engine3d();

    s.scene = engine.CreateFrame(nullptr);
    s.scene->SetName("シーンフレーム");
    // A z-buffered scene draws front to back. Without a z-buffer, sorting back to front must give
    // the right overlap.
    if (s.zBuffer) {
        s.scene->SetZbufferMode(rm::ZBufferMode::FromParent);
        s.scene->SetZbufferMode(rm::ZBufferMode::Enable);
        s.scene->SetSortMode(rm::SortMode::FrontToBack);
    } else {
        s.scene->SetZbufferMode(rm::ZBufferMode::Disable);
        s.scene->SetSortMode(rm::SortMode::BackToFront);
    }
    s.camera = engine.CreateFrame(s.scene.get());
    s.camera->SetName("カメラフレーム");
    s.camera->SetPosition(s.scene.get(), 0, 0, 0);
    // A light frame is made only when the quality asks for lighting, so `light` stays empty for
    // unlit qualities.
    if (s.quality & rm::kLightMask) {
        s.light = engine.CreateFrame(s.scene.get());
        s.light->SetName("ライトフレーム");
        s.light->SetPosition(s.scene.get(), 0, 0, 0);
    }
    const ViewRect& v = game.view;
    // If this fails, releaseScene3D also drops the device. A later createScene then returns 0
    // until attachDevice3D installs a new one.
    s.viewport = engine.CreateViewport(*s.device, s.camera, v.x, v.y, v.width - 1, v.height - 1);
    if (!s.viewport) {
        releaseScene3D();
        return 0;
    }
    s.viewport->SetBack(5000.0f);
    s.viewport->SetCamera(s.camera);
    // Keeping steps is asked for only on a sharp device with an in-between rate set.
    if (displayOptions.inBetweenRate != 0 && s.device->sharp()) s.viewport->SetKeepSteps(true);

    s.device->SetShades(8);
    engine.SetDefaultTextureColors(16);
    engine.SetDefaultTextureShades(8);
    s.device->SetQuality(s.quality);
    s.device->SetDither(false);
    // Smooth display picks linear texture filtering, and otherwise nearest.
    s.device->SetTextureQuality(game.smoothDisplayOption ? rm::TextureQuality::Linear
                                                         : rm::TextureQuality::Nearest);

    s.camera->SetPosition(s.scene.get(), 0, 0, 0);
    s.camera->SetOrientation(s.scene.get(), 0, 0, 1, 0, 1, 0);
    // The scene set-up: black background, no fog, clipping from 1 to 9999.
    s.scene->SetSceneBackground(0);
    s.viewport->SetFront(1.0f);
    s.viewport->SetBack(9999.0f);
    return 1;
}

void clearView() {
    if (!theScene.viewport) return;
    if (theScene.device) {
        // The layout follows the window before the target is set, so the clear and this frame's
        // renders use the new picture size.
        followWindow(*theScene.device);
        // The back buffer's memory moves with every flip, so the target is set again for each
        // frame.
        targetBackBuffer(*theScene.device);
    }
    theScene.viewport->Clear();
}

void renderModel(rm::Frame* frame) {
    if (!frame || !theScene.viewport) return;
    // A step of 1.0 applies the frame's pending motion, such as the Move queued by
    // createModelInstance, before it is drawn.
    frame->Move(1.0f);
    theScene.viewport->Render(*frame);
}

void updateDevice() {
    if (!theScene.device) return;
    rm::Device& d = *theScene.device;
    targetBackBuffer(d);
    d.Update();
    // A sharper or wider picture is shown in place of the back buffer's from its flip on. (A
    // frame with nothing drawn leaves the buffer what it holds.)
    if (d.keepsOnCard()) {
        const rm::PictureLayout& l = d.pictureLayout();
        if (auto kept = d.TakeKept())
            platform::takeCardPicture(std::make_unique<KeptOnCard>(theScene.device, std::move(kept)), l.width,
                                      l.height, l.areaX, l.areaWidth);
    } else if (d.sharp()) {
        const rm::PictureLayout& l = d.pictureLayout();
        platform::takeSharpPicture(d.picture(), l.width, l.height, l.areaX, l.areaWidth);
    }
}

void setTextureSearchPath(const char* folder) {
    if (!folder) return;
    // A folder on the virtual drive is searched as "." (the caller made it the working
    // folder); others are used as they are, with the system's separators.
    std::string path = textureSearchPath(folder);
    // Backslashes become forward slashes before the engine sees the path.
    for (auto& c : path)
        if (c == '\\') c = '/';
    engine3d().SetSearchPath(path);
}

namespace {

ModelObject* loadModel(const char* path, int kind) {
    if (!path || !theScene.scene) return nullptr;
    auto* model = new ModelObject();
    model->kind = kind;
    // At most 257 characters are copied. The 258th byte stays zero from the field's initializer,
    // so the path stays terminated even when it is longer.
    std::strncpy(model->sourcePath, path, 257);
    XLoadResult loaded = loadXFile(path, theScene.scene.get());
    // On a failed load the half-built record is deleted and no model is returned.
    if (!loaded.success) {
        delete model;
        return nullptr;
    }
    model->rootFrame = loaded.rootFrame;
    model->visual = loaded.visual;
    model->animationSet = loaded.animationSet;
    model->animationSets = loaded.animationSets;
    model->referenceFrame = theScene.scene;
    model->zBufferMode = rm::ZBufferMode::Enable;
    model->animationTime = 0;
    model->rootFrame->SetZbufferMode(rm::ZBufferMode::Enable);
    model->nameTable = loadNameTable();
    // Every named frame carries its table name (at most 30 characters) for findFrameByName.
    for (const auto& entry : model->nameTable.entries) {
        // Only frame entries whose frames still exist are named. Other kinds, and frames already
        // gone, are skipped.
        if (entry.kind != LoadNameEntry::Frame) continue;
        if (auto frame = entry.frame.lock()) frame->SetName(entry.name);
    }
    return model;
}

}  // namespace

ModelObject* createModel(const char* path) { return loadModel(path, 1); }

ModelInstance* createModelInstance(const char* path) {
    ModelObject* model = loadModel(path, 2);
    if (!model) return nullptr;
    auto* instance = new ModelInstance();
    instance->model = model;
    // A new instance is not frozen, so heading 0 (headingTable[0]) is applied. The Move then takes
    // the orientation in at once.
    setHeading(instance, 0);
    model->rootFrame->Move(1.0f);
    return instance;
}

void destroyModel(ModelObject* model) {
    if (!model) return;
    if (model->rootFrame) {
        // The visual, the animation sets and the children come off the root, and then the root
        // comes off its parent. After that the record is deleted.
        if (model->visual) model->rootFrame->DeleteVisual(model->visual.get());
        model->animationSet.reset();
        model->animationSets.clear();
        for (auto& child : model->rootFrame->GetChildren()) model->rootFrame->DeleteChild(child.get());
        if (rm::Frame* parent = model->rootFrame->GetParent()) parent->DeleteChild(model->rootFrame.get());
    }
    delete model;
}

void destroyModelInstance(ModelInstance* instance) {
    if (!instance) return;
    // An instance owns its model, so both are destroyed together.
    destroyModel(instance->model);
    delete instance;
}

std::shared_ptr<rm::Frame> findFrameByName(const rm::Frame* frame, const char* name) {
    if (!frame || !name) return nullptr;
    for (const auto& child : frame->children()) {
        const std::string& own = child->GetName();
        // At most 63 characters of each name are compared. Example: a frame named with 70
        // characters matches a `name` of exactly its first 63 characters, and a shorter prefix
        // matches nothing. A frame with an empty name never matches.
        if (!own.empty() && own.compare(0, 63, name) == 0 && std::strlen(name) == std::min<size_t>(own.size(), 63))
            return child;
        // The search goes depth first: a child's whole subtree is searched before its next
        // sibling.
        if (auto found = findFrameByName(child.get(), name)) return found;
    }
    return nullptr;
}

void setModelPosition(ModelObject* model, float x, float y, float z, const rm::Frame* reference) {
    if (!model || !model->rootFrame) return;
    model->rootFrame->SetPosition(reference ? reference : model->referenceFrame.get(), x, y, z);
}

rm::Vector getModelPosition(const ModelObject* model, const rm::Frame* reference) {
    if (!model || !model->rootFrame) return {};
    return model->rootFrame->GetPosition(reference ? reference : model->referenceFrame.get());
}

void moveModel(ModelObject* model, float dx, float dy, float dz) {
    if (!model) return;
    // Read and written relative to the model's reference frame, so the offset is given in that
    // frame's axes.
    rm::Vector p = getModelPosition(model);
    setModelPosition(model, p.x + dx, p.y + dy, p.z + dz);
}

namespace {

bool collectCorners(const rm::Frame& frame, const rm::Matrix4& toReference, int cornersPerFace,
                    rm::Vector* out, int capacity, int& corners, int& faces) {
    // Each frame's own world transform is combined with the shared inverse of the reference
    // frame's, so every corner ends up in reference-frame coordinates.
    rm::Matrix4 m = frame.GetWorldTransform() * toReference;
    for (const auto& mesh : frame.GetVisuals()) {
        for (const rm::Face& face : mesh->faces()) {
            // Any face with a different corner count stops the whole walk with failure. Corners
            // already written stay in `out`.
            if (static_cast<int>(face.vertexIndices.size()) != cornersPerFace) return false;
            // Room is checked before writing. Example: with capacity 9 and triangles, the third
            // face fills slots 6 to 8, and a fourth face fails.
            if (corners + cornersPerFace > capacity) return false;
            for (int index : face.vertexIndices) out[corners++] = rm::transformPoint(mesh->GetVertex(index), m);
            ++faces;
        }
    }
    for (const auto& child : frame.children())
        if (!collectCorners(*child, toReference, cornersPerFace, out, capacity, corners, faces)) return false;
    return true;
}

}  // namespace

int modelFaceCorners(const ModelObject* model, int cornersPerFace, rm::Vector* out, int capacity) {
    if (!model || !model->rootFrame || !out || cornersPerFace <= 0) return -1;
    rm::Matrix4 toReference =
        model->referenceFrame ? rm::inverse(model->referenceFrame->GetWorldTransform()) : rm::Matrix4{};
    int corners = 0, faces = 0;
    if (!collectCorners(*model->rootFrame, toReference, cornersPerFace, out, capacity, corners, faces)) return -1;
    return faces;
}

void setHeading(ModelInstance* instance, int degrees) {
    if (!instance || instance->frozen) return;
    // Callers stay within a turn of the range; anything further is wrapped too, so the
    // table is never read outside.
    degrees %= 360;
    if (degrees < 0) degrees += 360;
    instance->heading = degrees;
    ModelObject* model = instance->model;
    if (!model || !model->rootFrame) return;
    const rm::Vector& d = headingTable[degrees];
    model->rootFrame->SetOrientation(model->referenceFrame.get(), d.x, d.y, d.z, 0, 1, 0);
}

namespace {

void resetSequence(ModelInstance* instance, AnimationSequence& s) {
    // subIndex and repeatCounter are cleared only for segmented sequences. `finished` is always
    // cleared.
    s.current = 0;
    s.tickCounter = 0;
    if (s.segmented) {
        s.subIndex = 0;
        s.repeatCounter = 0;
    }
    instance->finished = 0;
}

void showKey(ModelInstance* instance, const AnimationSequence& s, int key) {
    // Keys outside the key array are ignored. The model's time is set even when it has no
    // animation set to apply it to.
    if (key < 0 || key >= kMaxSequenceKeys) return;
    ModelObject* model = instance->model;
    if (!model) return;
    model->animationTime = s.keyTimes[key];
    if (model->animationSet) model->animationSet->SetTime(model->animationTime);
}

}  // namespace

void selectSequence(ModelInstance* instance, int sequence) {
    if (!instance || sequence < 0 || sequence >= kMaxSequences) return;
    AnimationSequence& s = instance->sequences[sequence];
    // Choosing another sequence always restarts it. Choosing the current one restarts it only when
    // it holds at the end (endMode 1) and has finished, with current == count.
    if (sequence != instance->currentSequence) {
        instance->currentSequence = sequence;
        resetSequence(instance, s);
    } else if (s.endMode == 1 && s.current == s.count) {
        resetSequence(instance, s);
    }
}

void tickSequence(ModelInstance* instance) {
    if (!instance || instance->frozen) return;
    if (instance->currentSequence < 0 || instance->currentSequence >= kMaxSequences) return;
    AnimationSequence& s = instance->sequences[instance->currentSequence];
    if (!s.segmented) {
        int count = std::min(s.count, kMaxSequenceKeys);
        if (count <= 0) return;
        s.tickCounter += 1;
        int key = s.current;
        // current == count is the finished state that endMode 1 leaves behind.
        if (s.endMode == 1 && s.current >= count) {
            // Finished: the last key stays.
            showKey(instance, s, count - 1);
            return;
        }
        // The key shown is the one `current` held when the tick began, unless this step runs past
        // the end, where the end mode picks it. Example: count 3, ticksPerStep 1, endMode 1: the
        // ticks show 0, 1, and then key 2 with finished set.
        if (s.tickCounter >= s.ticksPerStep) {
            s.tickCounter = 0;
            s.current += 1;
            if (s.current >= count) {
                switch (s.endMode) {
                    case 0:
                        s.current = s.loopStart;
                        key = s.loopStart;
                        break;
                    case 1:
                        s.current = count;
                        key = count - 1;
                        instance->finished = 1;
                        break;
                    default:
                        s.current = 0;
                        key = 0;
                        break;
                }
            }
        }
        // A loopStart at or past count, or a negative one, falls back to the last key.
        if (key < 0 || key >= count) key = count - 1;
        showKey(instance, s, key);
        return;
    }
    auto segment = [&](int g) -> AnimationSequence::Segment& {
        if (g < 0 || g >= kMaxSegments) g = 0;
        return s.segments[g];
    };
    // A segment index out of range starts again from segment 0.
    if (s.current < 0 || s.current >= kMaxSegments) s.current = 0;
    s.tickCounter += 1;
    if (s.tickCounter < s.ticksPerStep) {
        showKey(instance, s, segment(s.current).first + s.subIndex);
        return;
    }
    s.tickCounter = 0;
    s.subIndex += 1;
    AnimationSequence::Segment& g = segment(s.current);
    // Example: a segment with first 10, last 12, repeatCount 2 and next 5 shows keys 10, 11, 12
    // twice, each for ticksPerStep ticks, then goes to segment 5. A repeatCount of 0 or 1 moves on
    // after one pass. A `next` out of range goes to segment 0.
    if (g.first + s.subIndex > g.last) {
        s.subIndex = 0;
        s.repeatCounter += 1;
        if (s.repeatCounter >= g.repeatCount) {
            s.repeatCounter = 0;
            s.current = (g.next >= 0 && g.next < kMaxSegments) ? g.next : 0;
        }
    }
    showKey(instance, s, segment(s.current).first + s.subIndex);
}
