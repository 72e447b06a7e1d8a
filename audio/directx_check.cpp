/*
 * Builds the DirectX texts of the settings dialog and the installer button from a version word and
 * revision. directXNameIndex picks an entry in the two name tables. directXStatus and
 * directXInstallQuestion sort a version into the same five cases, in the same order, to choose
 * lines, the start-button state or a question. queryDirectXVersion always reports DirectX 6 with
 * the 6.1 revision. directXInstallResultMessage turns an installer result code into its message.
 */
#include "audio/directx_check.h"

#include <cstdio>

const char* const kDirectXCaption = "《岚屿NOVRA》";

namespace {

// Entries 1-7 are DirectX 1-7 and entry 8 is 6.1; entry 0 is the fallback. Dialog names have no
// space before the number and installer names do.
const char* const kDialogNames[9] = {"DirectX ?", "DirectX1", "DirectX2", "DirectX3", "DirectX4",
                                     "DirectX5",  "DirectX6", "DirectX7", "DirectX6.1"};
const char* const kInstallerNames[9] = {"DirectX ?", "DirectX 1", "DirectX 2", "DirectX 3", "DirectX 4",
                                        "DirectX 5", "DirectX 6", "DirectX 7", "DirectX 6.1"};
constexpr uint32_t kDirectXBase = 0x00040000;

const char* const kNeedsLine = "《岚屿NOVRA》需要DirectX6.1以上版本。";
const char* const kInstallHint = "请按下面的“DirectX安装”按钮安装DirectX。";

// Pads status lines that stay blank, so the dialog always gets three lines.
std::string fullWidthSpaces(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "\u3000";
    return s;
}

// The pattern holds one %s, and snprintf cuts a result longer than 255 bytes.
std::string format(const char* pattern, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, name);
    return text;
}

}  // namespace

bool queryDirectXVersion(uint32_t& version, uint32_t& revision) {
    version = kDirectXRequired;
    revision = kDirectX61Revision;
    return true;
}

int directXNameIndex(uint32_t version, uint32_t revision) {
    // Examples: 0x00040006 with revision 0x000201B4 gives 8, 0x00040007 gives 7, 0x00040009 gives
    // 0 because the low word is above 7, and 0x00030002 gives 0 because it is below the base.
    if (version == kDirectXRequired && revision == kDirectX61Revision) return 8;
    const uint32_t n = version & 0xFFFF;
    return (version >= kDirectXBase && n >= 1 && n <= 7) ? static_cast<int>(n) : 0;
}

const char* directXDialogName(int index) { return kDialogNames[(index >= 0 && index <= 8) ? index : 0]; }
const char* directXInstallerName(int index) {
    return kInstallerNames[(index >= 0 && index <= 8) ? index : 0];
}

DirectXStatus directXStatus(bool queried, uint32_t v, uint32_t r) {
    DirectXStatus status;
    // These are filled before the early return, so a failed query still yields three lines with
    // startButton left at -1.
    status.lines[1] = fullWidthSpaces(34);
    status.lines[2] = fullWidthSpaces(34);
    if (!queried) return status;
    const char* name = directXDialogName(directXNameIndex(v, r));
    // Cases are tested in this order: older, newer, absent, then the same version split by
    // revision. For example, 0x00040005 lands here and disables start.
    if (v >= kDirectXBase && v < kDirectXRequired) {
        status.lines[0] = format("已安装旧版本 %s。", name);
        status.lines[1] = kNeedsLine;
        status.lines[2] = kInstallHint;
        status.startButton = 0;
    } else if (v > kDirectXRequired) {
        // Example: 0x00040007 gets the first text and 0x00040008 the second.
        status.lines[0] = (v & 0xFFFF) < 8 ? "DirectX6.1已安装。" : "DirectX6.1以上版本已安装。";
        status.startButton = 1;
    } else if (v < kDirectXBase) {
        status.lines[0] = "未安装DirectX6.1以上版本。";
        status.lines[1] = kNeedsLine;
        status.lines[2] = kInstallHint;
        status.startButton = 0;
    } else if (r == kDirectX61Revision) {
        status.lines[0] = format("%s已安装。", name);
        status.startButton = 1;
    } else {
        status.lines[0] = format("%s已安装。", name);
        status.lines[1] = kNeedsLine;
        status.lines[2] = kInstallHint;
        status.startButton = 0;
    }
    return status;
}

std::string directXInstallQuestion(uint32_t v, uint32_t r, uint32_t required) {
    const char* name = directXInstallerName(directXNameIndex(v, r));
    // This compares against `required`, but the 6.1 name index still depends on kDirectXRequired.
    if (v >= kDirectXBase && v < required) return format("已安装旧版本 %s。\n是否继续安装？", name);
    if (v > required) return format("已安装更新的版本 %s。\n是否继续安装？", name);
    if (v < kDirectXBase) return "未安装DirectX。\n是否继续安装？";
    if (r == kDirectX61Revision) return format("相同版本 %s 已安装。", name);
    return format("已安装旧版本 %s。\n《岚屿NOVRA》需要DirectX(TM) 6.1以上版本。\n请按“DirectX安装”按钮安装。", name);
}

// Any code other than 1, 0 or -12 appends errorText after a blank line.
std::string directXInstallResultMessage(int result, const std::string& errorText) {
    switch (result) {
        case 1: return "安装已完成，需要重新启动计算机。\n现在重新启动吗？";
        case 0: return "安装已正常完成。";
        case kDirectXUserCancelled: return "已中止安装。";
        default: return "安装失败。\n\n" + errorText;
    }
}
