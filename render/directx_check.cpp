/*
 * Decides what the settings dialog shows about the graphics runtime and whether it allows the
 * start, and runs the install button. Both directXStatus and installDirectX sort the version word
 * into the same five cases: below 0x00040000, older than the requirement, newer, equal with the
 * 6.1 revision, and equal with another revision. All contact with the platform goes through the
 * DirectXPlatform service. Unless another platform is installed, ThisPlatform answers: it reports
 * 6.1, and its installer always returns -2, so the install button ends in a failure message.
 */
#include "render/directx_check.h"

#include <cstdio>

#include "l10n/game_title.h"
#include "platform/window/window.h"
#include "render/error_texts.h"

namespace {

const char* const kDialogNames[] = {"DirectX ?", "DirectX1", "DirectX2", "DirectX3", "DirectX4",
                                    "DirectX5", "DirectX6", "DirectX7", "DirectX6.1"};
const char* const kInstallerNames[] = {"DirectX ?", "DirectX 1", "DirectX 2", "DirectX 3", "DirectX 4",
                                       "DirectX 5", "DirectX 6", "DirectX 7", "DirectX 6.1"};
const char* kNeeds = "《" VELMOR_GAME_TITLE "》需要DirectX6.1以上版本。";
const char* kInstallHint = "请按下方的“DirectX安装”按钮安装DirectX。";
constexpr uint32_t kInstallFlags = 0x10010018;

// Entry n for DirectX n; versions without an entry (8 and later) are named by entry 0.
int nameIndex(uint32_t version) {
    // Only the low word counts. For example, 0x00040006 gives 6, the "DirectX6" entry, and a low
    // word of 8 or more falls back to entry 0.
    uint32_t n = version & 0xFFFF;
    return n <= 7 ? static_cast<int>(n) : 0;
}

// Expects a pattern with exactly one %s. A result longer than 255 bytes is cut off at the end of
// the buffer.
std::string format(const char* pattern, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, name);
    return text;
}

// Builds 34 U+3000 ideographic spaces, three UTF-8 bytes each. They fill the two lower status
// lines when no notice goes there.
std::string fullWidthBlanks() {
    std::string s;
    for (int i = 0; i < 34; ++i) s += "\u3000";
    return s;
}

class ThisPlatform final : public DirectXPlatform {
public:
    bool queryVersion(uint32_t& version, uint32_t& revision) override {
        // The software rasterizer is always there, so a 3D device can always be used.
        version = kDirectXRequired;
        revision = kDirectX61Revision;
        return true;
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        return platform::windowSystem().askYesNo(caption, text);
    }
    int install(const std::string&, uint32_t) override {
        return -2;  // no installer package on this platform: "a required source file is missing"
    }
    void message(const std::string& caption, const std::string& text) override {
        platform::windowSystem().messageBox(caption, text);
    }
};

// Looked up through Service on every call instead of being kept, so whichever platform is in use
// at call time answers.
DirectXPlatform& dx() { return platform::Service<DirectXPlatform>::get(); }

}  // namespace

// Created once, on first use, as a function-local static.
template <>
DirectXPlatform& platform::Service<DirectXPlatform>::fallback() {
    static ThisPlatform platform;
    return platform;
}

DirectXStatus directXStatus(bool queryOk, uint32_t v, uint32_t r) {
    DirectXStatus s;
    s.lines[1] = s.lines[2] = fullWidthBlanks();
    if (!queryOk) return s;
    s.setsStart = true;
    if (v >= 0x00040000 && v < kDirectXRequired) {
        s.lines[0] = format("已安装旧版本 %s。", kDialogNames[nameIndex(v)]);
        s.lines[1] = kNeeds;
        s.lines[2] = kInstallHint;
    } else if (v > kDirectXRequired) {
        // For versions newer than required, a low word below 8 (e.g. 0x00040007) picks the first
        // text, and 0x00040008 or higher picks the second.
        s.lines[0] = (v & 0xFFFF) < 8 ? "DirectX6.1已安装。" : "DirectX6.1以上版本已安装。";
        s.startEnabled = true;
    } else if (v < 0x00040000) {
        s.lines[0] = "未安装DirectX6.1以上版本。";
        s.lines[1] = kNeeds;
        s.lines[2] = kInstallHint;
    } else if (r == kDirectX61Revision) {
        s.lines[0] = format("%s已安装。", kDialogNames[8]);
        s.startEnabled = true;
    } else {
        // Here the version word matches but the revision differs. The name comes from the low word
        // (index 6 for 0x00040006), and the start stays disabled.
        s.lines[0] = format("%s已安装。", kDialogNames[nameIndex(v)]);
        s.lines[1] = kNeeds;
        s.lines[2] = kInstallHint;
    }
    return s;
}

DirectXStatus showDirectXStatus() {
    uint32_t v = 0, r = 0;
    bool ok = dx().queryVersion(v, r);
    return directXStatus(ok, v, r);
}

int installDirectX(const std::string& caption, const std::string& rootFolder, int requiredMinor) {
    DirectXPlatform& p = dx();
    // With the default of 6 this is 0x00040006, the same as kDirectXRequired.
    uint32_t required = 0x00040000u | static_cast<uint32_t>(requiredMinor);
    for (;;) {
        uint32_t v = 0, r = 0;
        // If the query fails, no question is asked and the installer runs straight away.
        if (p.queryVersion(v, r)) {
            std::string question;
            const char* name = kInstallerNames[nameIndex(v)];
            if (v >= 0x00040000 && v < required)
                question = format("已安装旧版本 %s。\n是否继续安装？", name);
            else if (v > required)
                question = format("已安装更新的版本 %s。\n是否继续安装？", name);
            else if (v < 0x00040000)
                question = "未安装DirectX。\n是否继续安装？";
            else if (r == kDirectX61Revision)
                question = format("相同版本 %s 已安装。", kInstallerNames[8]);
            else
                question = format("已安装旧版本 %s。\n《" VELMOR_GAME_TITLE
                                  "》需要DirectX(TM) 6.1以上版本，请按“DirectX安装”按钮安装。",
                                  name);
            // Every question is answered yes or no, including the same-version notice. No ends the
            // procedure before the installer runs.
            if (!p.askYesNo(caption, question)) return kInstallCancelled;
        }
        int result = p.install(rootFolder, kInstallFlags);
        const char* error = directSetupErrorText(result);
        // Only a cancelled install that has an error text asks again: Yes returns
        // kInstallCancelled, and No starts over from the version question. Every other result,
        // including 0, 1 and -2, is returned unchanged.
        if (error && result == kInstallCancelled) {
            if (p.askYesNo(caption, "是否中止？")) return kInstallCancelled;
            continue;  // No: the whole procedure again
        }
        return result;
    }
}

void onInstallButton(const std::string& caption, const std::string& rootFolder) {
    DirectXPlatform& p = dx();
    int result = installDirectX(caption, rootFolder);
    auto say = [&](const std::string& text) {
        p.message(caption, text);
    };
    if (result == 1) {
        // Restarting the machine is not something this program does; the question stays
        // so the player knows a restart is due.
        p.askYesNo(caption, "安装已完成，需要重新启动计算机。\n是否立即重新启动？");
    } else if (result == 0) {
        say("安装已正常完成。");
    } else if (result == kInstallCancelled) {
        say("已中止安装。");
    } else {
        // A code with no setup error text leaves the message ending after the blank line.
        const char* error = directSetupErrorText(result);
        say(std::string("安装失败。\n\n") + (error ? error : ""));
    }
}
