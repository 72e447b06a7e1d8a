// Display drivers, their 640 x 480 modes and 3D devices as the settings dialog lists them,
// the options the dialog writes, the seams through which tests replace the platform, and
// the 3D mode's start-up and release.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rm/rm.h"
#include "platform/screen.h"
#include "platform/service.h"

// Bit-depth flags of a device's render and z-buffer depths.
constexpr uint32_t kDepthFlag1 = 0x4000, kDepthFlag2 = 0x2000, kDepthFlag4 = 0x1000,
                   kDepthFlag8 = 0x800, kDepthFlag16 = 0x400, kDepthFlag24 = 0x200,
                   kDepthFlag32 = 0x100;
uint32_t depthFlagForBits(int bits);  // 0 for a depth without a flag

constexpr uint32_t kColourModelMono = 1, kColourModelRgb = 2;

// Which rasterizer a device stands for.
enum class DeviceKind { OpenGl, Software };

struct DisplayModeEntry {
    int width = 0, height = 0, bitCount = 0, refreshRate = 0;
    char text[128] = {};  // UTF-8 list text
};

struct Device3DEntry {
    uint8_t guid[16] = {};
    int hardware = 0;
    char name[128] = {};
    char description[128] = {};
    uint32_t colourModel = 0;
    uint32_t renderBitDepth = 0;   // depth flags
    uint32_t zBufferBitDepth = 0;  // depth flags
    DeviceKind kind = DeviceKind::Software;
};

struct DisplayDriver {
    uint8_t guid[16] = {};  // all zero for the primary display
    char name[126] = {};
    char description[126] = {};
    DisplayModeEntry modes[8];
    int modeCount = 0;
    Device3DEntry devices[8];
    int deviceCount = 0;
};

extern DisplayDriver displayDrivers[8];
extern int displayDriverCount;
extern int selectedDriver;
extern int selectedDevice;
extern int selectedMode;

// What a call of the display platform gives: Ok, or the platform's failure code, which the
// player is shown as its text (directDrawErrorText) and which ends the listing.
enum class DisplayResult : int32_t { Ok = 0 };

// What the platform reports.
struct PlatformDriver {
    bool hasGuid = false;
    uint8_t guid[16] = {};
    std::string name, description;
};
struct PlatformMode {
    int width = platform::kScreenWidth, height = platform::kScreenHeight, bits = 16,
        refreshRate = 60;
};
struct PlatformDevice {
    bool hasGuid = true;
    uint8_t guid[16] = {};
    std::string name, description;
    // The hardware and the software description, as a device reports both.
    uint32_t hardwareColourModel = 0, softwareColourModel = 0;
    uint32_t hardwareRenderDepths = 0, softwareRenderDepths = 0;
    uint32_t hardwareZDepths = 0, softwareZDepths = 0;
    DeviceKind kind = DeviceKind::Software;
};
class DisplayPlatform {
public:
    virtual ~DisplayPlatform() = default;
    virtual DisplayResult drivers(std::vector<PlatformDriver>& out) = 0;
    // 640 x 480 modes of a driver in one bit depth, every refresh rate separately.
    virtual DisplayResult modes(int driver, int bits, std::vector<PlatformMode>& out) = 0;
    virtual DisplayResult devices(int driver, std::vector<PlatformDevice>& out) = 0;
    // The rasterizer of a device; none when it cannot start.
    virtual std::unique_ptr<platform::rm::Rasterizer> rasterizer(const Device3DEntry& device) = 0;
};
// The machine's displays, OpenGL and the software rasterizer, unless another platform is
// installed.
template <>
DisplayPlatform& platform::Service<DisplayPlatform>::fallback();

// The colour-mode list of the dialog: indexes into the driver's modes that the device can
// render to, in list order.
std::vector<int> renderableModes(const DisplayDriver& driver, const Device3DEntry& device);

int display3DReady();

int enumerateDisplayDrivers();
int startDisplay3D();
void releaseDisplay3D();
