// The reader of the game's `.x` model files (DirectX text format): a forgiving scanner that
// builds frames, meshes, materials, lights and animation sets straight into the 3D engine,
// and the per-load name table of frames and materials.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rm/rm.h"
#include "platform/service.h"

namespace rm = platform::rm;

constexpr int kMaxLoadNames = 5000;
constexpr int kMaxLoadNameLength = 30;
constexpr int kMaxLoadMaterials = 256;
constexpr int kMaxObjectNameLength = 255;

struct MaterialSlot {
    std::shared_ptr<rm::Material> material;
    std::shared_ptr<rm::Texture> texture;
    uint32_t color = 0;  // ARGB face colour
};

// One registered name: a frame, or a slot of the load's material table.
struct LoadNameEntry {
    enum Kind { Frame, Material };
    char name[32] = {};
    Kind kind = Frame;
    std::weak_ptr<rm::Frame> frame;
    int slot = -1;
};

struct LoadNameTable {
    int count = 0;
    std::vector<LoadNameEntry> entries;  // `count` of them, in registration order
};

// Why a file was refused: the text form is read as it stands, the binary and compressed
// forms are read too, and only what cannot be read is refused.
enum class XRefusal {
    None,
    UnknownFormat,      // a binary form whose float size is neither 32 nor 64 bits
    DamagedCompressed,  // compressed blocks that do not inflate
    DamagedBinary,      // binary tokens cut short or unknown
};

struct XLoadResult {
    bool success = false;
    std::shared_ptr<rm::Frame> rootFrame;
    std::shared_ptr<rm::MeshBuilder> visual;         // last mesh at top level
    std::shared_ptr<rm::AnimationSet> animationSet;  // last animation set at top level
    // Every animation set at top level, in file order (the last is `animationSet`).
    std::vector<std::shared_ptr<rm::AnimationSet>> animationSets;
    XRefusal refusal = XRefusal::None;  // set when the load failed on a file that was read
};

// Loads a file (game paths on the virtual drive are resolved) under `parent`, with the 3D
// engine of the scene. Fails, building nothing, when the file cannot be read or is refused
// (a message box then names the file and the reason).
XLoadResult loadXFile(const char* path, rm::Frame* parent);
// The same on a buffer already in memory (the buffer is modified while reading). A buffer
// beginning "xof " is read in the form its header names: text, binary, or either of them
// compressed; any other buffer is read as text.
XLoadResult loadXBuffer(rm::Engine& engine, std::vector<char> buffer, rm::Frame* parent);
// The text of a message box about a refused file (empty for XRefusal::None).
std::string xRefusalMessage(const char* path, XRefusal refusal);

// Registers a name (cut to 30 characters) for the current load; 0 when the table is full.
int xlSetObjName(const char* name, const LoadNameEntry& object);
// The first entry of exactly this name, or none.
const LoadNameEntry* xlFindObj(const char* name);
// The table of the last load; valid until the next load begins.
const LoadNameTable& loadNameTable();
// The material table of the current load (emptied again once a load ends).
const std::vector<MaterialSlot>& loadMaterialTable();
// Told when a name does not fit any more; once per load.
class NameTableFullHandler {
public:
    virtual ~NameTableFullHandler() = default;
    virtual void nameTableFull() = 0;
};
// The key-time minimum of the last load.
int loadKeyTimeMinimum();

// The game's message box (render/scene.cpp), unless another handler is installed.
template <>
NameTableFullHandler& platform::Service<NameTableFullHandler>::fallback();
