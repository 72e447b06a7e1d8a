// The one 3D scene of the game: engine, device, scene and camera frames, viewport and render
// settings; the records through which the race holds its models; the sequence player.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rm/rm.h"
#include "render/xfile.h"

struct Surface;

// Engine handles for the life of the 3D mode.
struct Scene3D {
    std::shared_ptr<rm::Device> device;
    std::shared_ptr<rm::Frame> scene;
    std::shared_ptr<rm::Frame> camera;
    std::shared_ptr<rm::Frame> light;  // never made with the game's unlit quality
    std::shared_ptr<rm::Viewport> viewport;
    bool zBuffer = true;
    uint32_t quality = rm::kQualityUnlitFlat;
    bool blendedTransparency = true;
};

// The process-wide 3D engine (frames, meshes, textures, names) and the scene's handles.
rm::Engine& engine3d();
Scene3D& scene3d();
// Installs the device that `createScene` renders through (made by the 3D start-up).
void attachDevice3D(std::shared_ptr<rm::Device> device);
// A surface as the device's render target (its memory, which a flip moves between buffers).
rm::RenderTarget renderTargetOf(Surface& surface);
// Releases light, camera, viewport, device and scene, in that order.
void releaseScene3D();

// Entry i: (0, 0, 1) turned by i degrees about y, read back from the turned camera.
extern rm::Vector headingTable[360];
void buildHeadingTable();

constexpr int kMaxSequences = 40;
constexpr int kMaxSequenceKeys = 640;
constexpr int kMaxSegments = 80;

struct AnimationSequence {
    int segmented = 0;
    int endMode = 0;   // 0 loop to loopStart, 1 hold at the end, 2 restart at 0
    int current = 0;   // simple: key index; segmented: segment
    int loopStart = 0;
    int count = 0;
    float keyTimes[kMaxSequenceKeys] = {};
    int ticksPerStep = 0;
    int tickCounter = 0;
    int subIndex = 0;
    int repeatCounter = 0;
    struct Segment {
        int repeatCount = 0, next = 0, first = 0, last = 0;
    } segments[kMaxSegments];
};

struct ModelObject {
    int kind = 1;  // 1 plain, 2 with a timeline
    std::shared_ptr<rm::Frame> rootFrame;
    std::shared_ptr<rm::Frame> referenceFrame;
    std::shared_ptr<rm::MeshBuilder> visual;
    char sourcePath[258] = {};
    std::shared_ptr<rm::AnimationSet> animationSet;  // the last of the file: the one the game plays
    std::vector<std::shared_ptr<rm::AnimationSet>> animationSets;  // all of them, in file order
    float animationTime = 0;
    rm::ZBufferMode zBufferMode = rm::ZBufferMode::Enable;
    LoadNameTable nameTable;
};

struct ModelInstance {
    int currentSequence = 0;
    int heading = 0;
    ModelObject* model = nullptr;  // owned by the instance
    int finished = 0;
    int frozen = 0;
    AnimationSequence sequences[kMaxSequences];
};

// 1 on success; releases an earlier scene first. Needs the device.
int createScene();
void clearView();
// Applies the frame's pending motion, then draws it and its descendants.
void renderModel(rm::Frame* frame);
void updateDevice();
// The texture search path for the model about to be loaded; virtual-drive folders become ".".
void setTextureSearchPath(const char* folder);

ModelObject* createModel(const char* path);
ModelInstance* createModelInstance(const char* path);
void destroyModel(ModelObject* model);              // none is accepted
void destroyModelInstance(ModelInstance* instance);  // none is accepted
// Depth-first search of the frame's descendants (not the frame itself).
std::shared_ptr<rm::Frame> findFrameByName(const rm::Frame* frame, const char* name);

// Positions of a model's root frame, relative to its reference frame unless one is given.
void setModelPosition(ModelObject* model, float x, float y, float z, const rm::Frame* reference = nullptr);
rm::Vector getModelPosition(const ModelObject* model, const rm::Frame* reference = nullptr);
void moveModel(ModelObject* model, float dx, float dy, float dz);

// The corners of every face of the model's meshes (the root frame's and its descendants'),
// depth-first in frame order and face order, as positions in the model's reference frame
// (so the root frame's own placement and scale apply). The number of faces, or -1 when a
// face does not have `cornersPerFace` corners or `out` has room for fewer corners.
int modelFaceCorners(const ModelObject* model, int cornersPerFace, rm::Vector* out, int capacity);

void setHeading(ModelInstance* instance, int degrees);
void selectSequence(ModelInstance* instance, int sequence);
void tickSequence(ModelInstance* instance);
