// Display drivers, modes and 3D devices; the 3D mode's start-up and release.
#include "render/display3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_state.h"
#include "platform/clock/clock.h"
#include "platform/gl/gl_rasterizer.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/screen.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"
#include "render/display2d.h"
#include "render/display_options.h"
#include "render/error_texts.h"
#include "render/scene.h"
#include "render/surfaces.h"

// Holds up to eight drivers, each with up to eight modes and eight devices, filled by
// enumerateDisplayDrivers. The three selected indices point into this table, and startUp3D checks
// them against its counts.
DisplayDriver displayDrivers[8];
int displayDriverCount = 0;
int selectedDriver = 0;
int selectedDevice = 0;
int selectedMode = 0;

namespace {
// The lambda returns the table and all three selections to their empty, zero state.
const platform::ProcessRecord displayDriversRecord([] {
    for (auto& driver : displayDrivers) driver = DisplayDriver{};
    displayDriverCount = 0;
    selectedDriver = selectedDevice = selectedMode = 0;
});
}  // namespace

namespace {

bool ready3D = false;
OwnedSurface workSurface3D;

// Fixed identifiers for the two devices. Both have a nonzero first byte, which
// enumerateDisplayDrivers requires before it takes a device.
const uint8_t kOpenGlGuid[16] = {0x56, 0x45, 0x4C, 0x4D, 0x4F, 0x52, 0x47, 0x4C, 0x33, 0x33, 1, 0, 0, 0, 0, 1};
const uint8_t kSoftwareGuid[16] = {0x56, 0x45, 0x4C, 0x4D, 0x4F, 0x52, 0x53, 0x57, 0x52, 0x47, 2, 0, 0, 0, 0, 2};
constexpr uint32_t kAllDepths = kDepthFlag16 | kDepthFlag24 | kDepthFlag32;

void copyText(char* out, size_t size, const std::string& text) {
    // Copies at most size - 1 bytes and always adds the terminator, so longer names are cut short.
    // size must be at least 1.
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = 0;
}

class MachineDisplays final : public DisplayPlatform {
public:
    DisplayResult drivers(std::vector<PlatformDriver>& out) override {
        out.clear();
        std::vector<std::string> names = platform::windowSystem().displayNames();
        // At least one driver is reported, even when the window system names no displays.
        int count = std::max<int>(1, static_cast<int>(names.size()));
        for (int i = 0; i < count; ++i) {
            PlatformDriver d;
            // The primary display is reported without an identifier.
            d.hasGuid = i > 0;
            d.guid[0] = 0x56;
            d.guid[15] = static_cast<uint8_t>(i);
            // An empty or missing name falls back to "display". For example, names {"A", ""} make
            // driver 1 "display" with the description "Display 2".
            std::string shown = i < static_cast<int>(names.size()) && !names[static_cast<size_t>(i)].empty()
                                    ? names[static_cast<size_t>(i)]
                                    : "display";
            d.name = i == 0 ? "主显示驱动程序" : shown;
            d.description = i == 0 ? "Primary Display Driver (" + shown + ")" : "Display " + std::to_string(i + 1);
            out.push_back(d);
        }
        return DisplayResult::Ok;
    }
    DisplayResult modes(int, int bits, std::vector<PlatformMode>& out) override {
        // The game's screen is a logical 640 x 480 picture in any of the three depths; the
        // desktop mode itself is never changed.
        out.clear();
        // Returns one entry per request, with the depth that was asked for and a 60 Hz refresh
        // rate.
        PlatformMode m;
        m.bits = bits;
        m.refreshRate = 60;
        out.push_back(m);
        return DisplayResult::Ok;
    }
    DisplayResult devices(int, std::vector<PlatformDevice>& out) override {
        out.clear();
        // The OpenGL device is listed only when OpenGL is available, and it comes before the
        // software device, which is always listed.
        if (platform::openGlSupport().available()) {
            PlatformDevice gl;
            std::memcpy(gl.guid, kOpenGlGuid, 16);
            gl.name = "OpenGL 3.3";
            gl.description = "OpenGL 3.3 (" + platform::openGlSupport().rendererName() + ")";
            gl.hardwareColourModel = kColourModelRgb;
            gl.hardwareRenderDepths = kAllDepths;
            gl.hardwareZDepths = kDepthFlag16 | kDepthFlag24 | kDepthFlag32;
            gl.kind = DeviceKind::OpenGl;
            out.push_back(gl);
        }
        PlatformDevice sw;
        std::memcpy(sw.guid, kSoftwareGuid, 16);
        sw.name = "软件光栅化 (RGB)";
        sw.description = "RGB software rasterizer";
        sw.softwareColourModel = kColourModelRgb;
        sw.softwareRenderDepths = kAllDepths;
        sw.softwareZDepths = kDepthFlag16 | kDepthFlag24 | kDepthFlag32;
        sw.kind = DeviceKind::Software;
        out.push_back(sw);
        return DisplayResult::Ok;
    }
    std::unique_ptr<platform::rm::Rasterizer> rasterizer(const Device3DEntry& device) override {
        // Any kind other than OpenGl gets the software rasterizer.
        if (device.kind == DeviceKind::OpenGl) return platform::makeGlRasterizer();
        return platform::rm::makeSoftwareRasterizer();
    }
};


void showError(const char* caption, const std::string& text) {
    platform::windowSystem().messageBox(caption, text);
}

// A failing enumeration step: its message, and the end of the enumeration.
int enumerationFailed(const char* step, DisplayResult code) {
    // Shows the code's text, or nothing if the code has none, under the step's caption. Returning
    // 0 lets callers return the failure directly.
    const char* text = directDrawErrorText(static_cast<int32_t>(code));
    showError(step, text ? text : "");
    return 0;
}

}  // namespace

uint32_t depthFlagForBits(int bits) {
    // Depths not in this list map to 0, which no mask contains, so such modes and z-depths are
    // never picked.
    switch (bits) {
        case 1: return kDepthFlag1;
        case 2: return kDepthFlag2;
        case 4: return kDepthFlag4;
        case 8: return kDepthFlag8;
        case 16: return kDepthFlag16;
        case 24: return kDepthFlag24;
        case 32: return kDepthFlag32;
        default: return 0;
    }
}

template <>
DisplayPlatform& platform::Service<DisplayPlatform>::fallback() {
    // Created once, on first use.
    static MachineDisplays displays;
    return displays;
}

std::vector<int> renderableModes(const DisplayDriver& driver, const Device3DEntry& device) {
    std::vector<int> list;
    // Returns, in table order, the indices of modes whose depth the device can render. For
    // example, modes 16, 32, 24 with a device that renders only 16 bits give {0}.
    for (int i = 0; i < driver.modeCount && i < 8; ++i)
        if (depthFlagForBits(driver.modes[i].bitCount) & device.renderBitDepth) list.push_back(i);
    return list;
}

int enumerateDisplayDrivers() {
    DisplayPlatform& p = platform::Service<DisplayPlatform>::get();
    displayDriverCount = 0;
    // Clearing first matters because modeCount and deviceCount only grow. Without it, a second run
    // would append to the entries left by the first.
    for (auto& d : displayDrivers) d = DisplayDriver{};
    std::vector<PlatformDriver> drivers;
    DisplayResult code = p.drivers(drivers);
    // A failing step returns 0 at once, and any drivers and modes filled so far stay in the table.
    if (code != DisplayResult::Ok) return enumerationFailed("显示驱动程序枚举", code);
    // The table holds eight drivers, eight modes and eight devices each; more are left out.
    for (const auto& d : drivers) {
        if (displayDriverCount >= 8) break;
        DisplayDriver& out = displayDrivers[displayDriverCount++];
        if (d.hasGuid) std::memcpy(out.guid, d.guid, 16);
        copyText(out.name, sizeof out.name, d.name);
        copyText(out.description, sizeof out.description, d.description);
    }
    for (int i = 0; i < displayDriverCount; ++i) {
        DisplayDriver& driver = displayDrivers[i];
        // The depth order 16, 32, 24 fixes the mode indices. With one mode per depth, index 0 is
        // 16-bit, the same depth startUp3D falls back to.
        for (int bits : {16, 32, 24}) {
            std::vector<PlatformMode> modes;
            code = p.modes(i, bits, modes);
            if (code != DisplayResult::Ok) return enumerationFailed("显示模式枚举", code);
            for (const auto& m : modes) {
                // Only 640 x 480 modes of the requested depth are kept, and none after the eighth.
                if (m.width != platform::kScreenWidth || m.height != platform::kScreenHeight ||
                    m.bits != bits || driver.modeCount >= 8)
                    continue;
                DisplayModeEntry& e = driver.modes[driver.modeCount++];
                e.width = m.width;
                e.height = m.height;
                e.bitCount = m.bits;
                e.refreshRate = m.refreshRate;
                // The label is cut to the size of e.text. 16-bit modes get one suffix and every
                // other depth gets the other.
                std::snprintf(e.text, sizeof e.text, "%d×%d  %dbit%s", m.width, m.height, m.bits,
                              m.bits == 16 ? "(高彩色)" : "(全彩色)");
            }
        }
        std::vector<PlatformDevice> devices;
        code = p.devices(i, devices);
        if (code != DisplayResult::Ok) return enumerationFailed("3D设备枚举", code);
        // Three passes fix the device order: hardware RGB, then software RGB, then software mono.
        // A device that matches more than one pass is entered once per matching pass. Each copy
        // takes that pass's depths, and only pass 1 sets the hardware flag.
        for (int pass = 1; pass <= 3; ++pass) {
            for (const auto& d : devices) {
                // Skips devices with no identifier, devices whose first identifier byte is zero,
                // and any device after the eighth.
                if (!d.hasGuid || d.guid[0] == 0 || driver.deviceCount >= 8) continue;
                bool take = (pass == 1 && d.hardwareColourModel == kColourModelRgb) ||
                            (pass == 2 && d.softwareColourModel == kColourModelRgb) ||
                            (pass == 3 && d.softwareColourModel == kColourModelMono);
                if (!take) continue;
                Device3DEntry& e = driver.devices[driver.deviceCount++];
                std::memcpy(e.guid, d.guid, 16);
                e.hardware = pass == 1;
                copyText(e.name, sizeof e.name, d.name);
                copyText(e.description, sizeof e.description, d.description);
                e.colourModel = pass == 1 ? d.hardwareColourModel : d.softwareColourModel;
                e.renderBitDepth = pass == 1 ? d.hardwareRenderDepths : d.softwareRenderDepths;
                e.zBufferBitDepth = pass == 1 ? d.hardwareZDepths : d.softwareZDepths;
                e.kind = d.kind;
            }
        }
    }
    return 1;
}

namespace {

// One run of the 3D start-up; false after releasing everything and saying which step failed.
bool startUp3D() {
    // Every failure releases whatever the start-up has built so far before it reports, so a failed
    // run leaves no mode active.
    auto fail = [](const char* step) {
        releaseDisplay3D();
        showError("Direct3D", std::string(step) + "失败。");
        return false;
    };
    if (selectedDriver < 0 || selectedDriver >= displayDriverCount) return fail("DirectDraw初始化");
    DisplayDriver& driver = displayDrivers[selectedDriver];
    if (selectedDevice < 0 || selectedDevice >= driver.deviceCount) return fail("Direct3D设备的选择");
    const Device3DEntry& device = driver.devices[selectedDevice];
    int bits = 16;
    // If the selected mode is outside the table, the depth falls back to 16 bits.
    if (selectedMode >= 0 && selectedMode < driver.modeCount) bits = driver.modes[selectedMode].bitCount;
    // The z-buffer depth: the first the device allows of 16, 32, 24, 8, 4, 2.
    int zDepth = 0;
    // For example, a device that allows 24 and 32 gets 32. A device that allows none of these
    // leaves 0, and the start-up then fails after the screen has already been opened.
    for (int z : {16, 32, 24, 8, 4, 2})
        if (device.zBufferBitDepth & depthFlagForBits(z)) {
            zDepth = z;
            break;
        }
    // flipChain 1 asks for a back buffer that takes turns with the primary. The 3D device is then
    // built on that back buffer.
    if (!startDirectDraw(bits, 1) || zDepth == 0) return fail("DirectDraw初始化");
    workSurface3D.reset(createSurface(platform::kScreenWidth, platform::kScreenHeight, 1));
    Surface* back = backBufferSurface();
    if (!workSurface3D || !back) return fail("3D缓冲区的创建");
    auto rasterizer = platform::Service<DisplayPlatform>::get().rasterizer(device);
    if (!rasterizer) return fail("Direct3D设备的创建");
    auto device3d = engine3d().CreateDevice(std::move(rasterizer), renderTargetOf(*back));
    if (!device3d) return fail("3D引擎设备的创建");
    device3d->SetBufferCount(2);
    // A sharper or wider picture only on the OpenGL device: the software one keeps the game's
    // own 640 x 480, which is all it can draw in time. In-between pictures need a picture of the
    // device's own on either, to show pictures without touching the back buffer. The OpenGL
    // device always draws a picture of its own and keeps its frames on the card, so a frame
    // with nothing 2D over it goes to the window without coming back to the processor.
    rm::PictureLayout layout{platform::kScreenWidth, platform::kScreenHeight, 0, platform::kScreenWidth};
    const bool openGl = device.kind == DeviceKind::OpenGl;
    // The software device keeps the 640 x 480 layout, so for it SetPicture runs only when an
    // in-between rate is set.
    if (openGl) layout = pictureLayoutFor(displayOptions, nativePictureHeight(displayOptions));
    if (openGl || layout.width != platform::kScreenWidth || layout.height != platform::kScreenHeight ||
        displayOptions.inBetweenRate != 0) {
        device3d->SetPicture(layout);
        // A picture larger than the card can hold: the game's own size.
        if (!device3d->ready())
            device3d->SetPicture({platform::kScreenWidth, platform::kScreenHeight, 0, platform::kScreenWidth});
        device3d->SetKeepOnCard(openGl);
        // This fails only when even the game-size picture leaves the device not ready.
        if (!device3d->ready()) return fail("3D引擎设备的创建");
    }
    attachDevice3D(device3d);
    if (!createScene()) return fail("场景的创建");
    if (scene3d().blendedTransparency)
        scene3d().device->SetRenderMode(platform::rm::kRenderModeBlendedTransparency);
    Scene3D& s = scene3d();
    // The camera starts at the origin, facing +z with +y up, both relative to the scene frame.
    s.camera->SetPosition(s.scene.get(), 0, 0, 0);
    s.camera->SetOrientation(s.scene.get(), 0, 0, 1, 0, 1, 0);
    buildHeadingTable();
    ready3D = true;
    return true;
}

}  // namespace

int startDisplay3D() {
    // Seeds rand from the tick count each time the 3D mode starts.
    std::srand(platform::clock().tickCount());
    if (startUp3D()) return 1;
    // Only a failure with device 0 is retried, once, with device 1, and device 1 stays selected
    // afterwards. If the driver has no device 1, the retry fails at the device check and shows a
    // second message.
    if (selectedDevice != 0) return 0;
    selectedDevice = 1;
    return startUp3D() ? 1 : 0;
}

void releaseDisplay3D() {
    // The scene and its device are released before the screen, because the device was created on
    // the screen's back buffer.
    releaseScene3D();
    workSurface3D.reset();
    releaseDisplay();
    ready3D = false;
}

int display3DReady() { return ready3D ? 1 : 0; }
