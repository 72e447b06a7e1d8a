// Whether the platform is good enough for the game (what the settings dialog shows under
// "◇DirectX安装状态" and whether it allows the start), and the installer button.
//
// This platform has no DirectX. It reports the version words the rules expect: DirectX 6.1
// (0x00040006, revision 0x000201B4) when a 3D device can be used, which the software
// rasterizer always can; the installer reports that it has nothing to install from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr uint32_t kDirectXRequired = 0x00040006;
constexpr uint32_t kDirectX61Revision = 0x000201B4;
constexpr int kInstallCancelled = -12;

struct DirectXStatus {
    std::string lines[3];  // UTF-8
    bool setsStart = false;  // false when the query failed: the start button keeps its state
    bool startEnabled = false;
};

// The three status lines and the start-button rule for a version query's result.
DirectXStatus directXStatus(bool queryOk, uint32_t version, uint32_t revision);

// The platform seams: the version query, the question box and the installer call.
struct DirectXPlatform {
    std::function<bool(uint32_t& version, uint32_t& revision)> queryVersion;
    std::function<bool(const std::string& caption, const std::string& text)> askYesNo;
    std::function<int(const std::string& rootFolder, uint32_t flags)> install;
    std::function<void(const std::string& caption, const std::string& text)> message;
};
void setDirectXPlatform(const DirectXPlatform* platform);  // nullptr: the real one

// Runs the installer after asking; returns its result (-12 when the user stopped it).
int installDirectX(const std::string& caption, const std::string& rootFolder, int requiredMinor = 6);
// The install button: runs installDirectX and reports the result in a message.
void onInstallButton(const std::string& caption, const std::string& rootFolder);
// The status of this machine (runs the query).
DirectXStatus showDirectXStatus();
