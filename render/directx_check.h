// Whether the platform is good enough for the game (what the settings dialog shows under
// "◇DirectX安装状态" and whether it allows the start), and the installer button.
//
// This platform has no DirectX. It reports the version words the rules expect: DirectX 6.1
// (0x00040006, revision 0x000201B4) when a 3D device can be used, which the software
// rasterizer always can; the installer reports that it has nothing to install from.
#pragma once

#include <cstdint>
#include <string>

#include "platform/service.h"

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

// What the checks ask of the platform: the version query, the question box, the installer
// call and the message box.
class DirectXPlatform {
public:
    virtual ~DirectXPlatform() = default;
    virtual bool queryVersion(uint32_t& version, uint32_t& revision) = 0;
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    virtual int install(const std::string& rootFolder, uint32_t flags) = 0;
    virtual void message(const std::string& caption, const std::string& text) = 0;
};
// This platform's, unless another is installed.
template <>
DirectXPlatform& platform::Service<DirectXPlatform>::fallback();

// Runs the installer after asking; returns its result (-12 when the user stopped it).
int installDirectX(const std::string& caption, const std::string& rootFolder, int requiredMinor = 6);
// The install button: runs installDirectX and reports the result in a message.
void onInstallButton(const std::string& caption, const std::string& rootFolder);
// The status of this machine (runs the query).
DirectXStatus showDirectXStatus();
