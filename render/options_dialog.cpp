/*
 * Drives the 3D settings dialog. The constructor lists the display drivers into the shared
 * displayDrivers table, fills the device and colour-mode lists, then restores the choices stored
 * at the last start. Every selection goes through select, which keeps the dialog's own indexes and
 * the globals selectedDriver, selectedDevice and selectedMode in step and refills the dependent
 * lists: a driver change resets the device and colour mode, and a device change resets the colour
 * mode. The checks and radios read and write the game's option fields directly, and
 * runOptionsDialog saves the choices only when the game is started.
 */
#include "render/options_dialog.h"

#include <filesystem>
#include <optional>

#include "core/game_state.h"
#include "core/input.h"
#include "l10n/game_title.h"
#include "l10n/window_adapt.h"
#include "media/program_pictures.h"
#include "platform/process_state.h"
#include "platform/settings/settings.h"
#include "render/display3d.h"
#include "render/scene.h"

// Order matters here: the drivers must be listed before fillDevices reads displayDrivers, and the
// stored choices come last because each of their selects refills the lists built before it.
OptionsDialog::OptionsDialog() {
    status_ = showDirectXStatus();
    // startEnabled_ keeps its initial value unless the status says it decides whether Start works.
    if (status_.setsStart) startEnabled_ = status_.startEnabled;
    enumerateDisplayDrivers();
    if (selectedDriver < 0 || selectedDriver >= displayDriverCount) selectedDriver = 0;
    // The lists open with their first lines selected, and the choices follow what is shown.
    driverSel_ = 0;
    // The dialog starts from the first driver whatever selectedDriver held; takeStoredChoices
    // moves it when a stored name matches.
    selectedDriver = 0;
    fillDevices();
    takeStoredChoices();
}

namespace {

// The dialog's choices of the last start ([dialog] of the settings file): the lists' lines by
// their text, the colour mode by its depth, the options (1 .. 3 in the game, 0 .. 2 here) by
// words. Where nothing can be used the dialog opens with its defaults: the lists' first lines,
// normal quality, the full view, smooth display and the cache on.
const platform::SettingsSection kDialogSection{"dialog", 1};  // first in a new file
using platform::Setting;
// Drivers and devices are stored by their list text, not by position, so a line that is no longer
// there is reported and the first line is kept.
const Setting<std::string> kDisplayDriver{
    kDialogSection, "display_driver", "", platform::anyText(),
    "The settings dialog's last choices. Empty: the first line of its list."};
const Setting<std::string> kDevice{kDialogSection, "device", "", platform::anyText()};
// Stored as a bit depth because each device offers a different colour list; none and 0 both mean
// the first colour mode.
const Setting<std::optional<int>> kColourMode{kDialogSection, "colour_mode", std::nullopt,
                                              platform::wholeNumberOrNone(0, 64),
                                              "Colour depth in bits: 16, 24 or 32."};
// Stored as the word's index 0..2. The game keeps 1..3 in the same order, which checked maps to
// the radios as normal 1, best 2 and fast 3.
const Setting<int> kQuality{kDialogSection, "quality", 0,
                            platform::oneOf({"normal", "best", "fast"}), "normal, best or fast."};
// The index maps the same way: full is 1 (kSizeStandard), medium is 2 and small is 3.
const Setting<int> kViewSize{kDialogSection, "view_size", 0,
                             platform::oneOf({"full", "medium", "small"}),
                             "full, medium or small."};
const Setting<bool> kSmoothDisplay{kDialogSection, "smooth_display", true, platform::yesOrNo()};
const Setting<bool> kCache{kDialogSection, "cache", true, platform::yesOrNo()};

// The line of `lines` the setting names; -1 for none (an empty name, or a line no longer
// there: another machine, a driver gone), and the first line is kept.
int lineNamed(platform::Settings& stored, const Setting<std::string>& setting,
              const std::vector<std::string>& lines) {
    // Matches the exact text, and the first line wins when two lines share a name. Only a
    // non-empty name that matches nothing is reported; an empty one is the default and stays
    // silent. Returning -1 leaves the selection alone because select ignores negative indexes.
    const std::string name = setting.read(stored);
    if (name.empty()) return -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == name) return static_cast<int>(i);
    setting.reportBad(stored,
                      "is not in the dialog's list on this machine; the first line is selected");
    return -1;
}

// Set through skipOptionsDialog; when it is on, runOptionsDialog presses Start at once if Start is
// enabled. The record's lambda puts it back to false.
bool g_skipDialog = false;
const platform::ProcessRecord g_skipRecord([] { g_skipDialog = false; });
}  // namespace

void skipOptionsDialog(bool skip) { g_skipDialog = skip; }

// The order is required. Selecting the driver rebuilds the device list, and selecting the device
// rebuilds the colour modes, so the device is read after the driver and the depth after the
// device; otherwise a later select would wipe the earlier choice.
void OptionsDialog::takeStoredChoices() {
    platform::Settings& stored = platform::settings();
    // Converts from the stored 0..2 to the game's 1..3.
    game.displayQualityOption = kQuality.read(stored) + 1;
    game.viewSizeOption = kViewSize.read(stored) + 1;
    game.smoothDisplayOption = kSmoothDisplay.read(stored) ? 1 : 0;
    game.cacheOption = kCache.read(stored) ? 1 : 0;
    select(kDriverList, lineNamed(stored, kDisplayDriver, items(kDriverList)));
    select(kDeviceList, lineNamed(stored, kDevice, items(kDeviceList)));
    // No depth (or 0): the first colour mode.
    const int bits = kColourMode.read(stored).value_or(0);
    if (bits == 0) return;
    for (size_t i = 0; i < colourModes_.size(); ++i) {
        if (displayDrivers[driverSel_].modes[colourModes_[i]].bitCount == bits) {
            select(kColourModeList, static_cast<int>(i));
            return;
        }
    }
    // Reached only when no listed mode has the stored depth; colourSel_ stays at 0, where
    // fillColourModes left it.
    kColourMode.reportBad(stored,
                          "is not a colour depth this device offers; the first is selected");
}

// Reverses takeStoredChoices. Each list is written as the text of its selected line, the colour
// mode as the selected mode's depth and the options back in 0..2; the file is then saved once,
// after every key is written.
void OptionsDialog::storeChoices() {
    platform::Settings& stored = platform::settings();
    // A line of -1 or past the list's end gives an empty name, which reads back later as the first
    // line.
    const auto name = [this](int id, int line) {
        const std::vector<std::string> lines = items(id);
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)] : std::string();
    };
    kDisplayDriver.write(stored, name(kDriverList, selection(kDriverList)));
    kDevice.write(stored, name(kDeviceList, selection(kDeviceList)));
    const int colour = selection(kColourModeList);
    std::optional<int> bits;
    if (colour >= 0)
        bits = displayDrivers[driverSel_].modes[colourModes_[static_cast<size_t>(colour)]].bitCount;
    kColourMode.write(stored, bits);
    kQuality.write(stored, game.displayQualityOption - 1);
    kViewSize.write(stored, game.viewSizeOption - 1);
    kSmoothDisplay.write(stored, game.smoothDisplayOption != 0);
    kCache.write(stored, game.cacheOption != 0);
    stored.save();
}

// Called on every driver change. The device goes back to the first line, both in the dialog and in
// selectedDevice, and the colour modes are rebuilt for it.
void OptionsDialog::fillDevices() {
    deviceSel_ = 0;
    selectedDevice = 0;
    fillColourModes();
}

// Leaves the colour list empty when the driver or device index is out of range, for example with
// no drivers or a driver without devices. selectedMode then names the first renderable mode, or 0
// when there is none.
void OptionsDialog::fillColourModes() {
    colourModes_.clear();
    colourSel_ = 0;
    if (driverSel_ < displayDriverCount) {
        const DisplayDriver& driver = displayDrivers[driverSel_];
        if (deviceSel_ < driver.deviceCount) colourModes_ = renderableModes(driver, driver.devices[deviceSel_]);
    }
    selectedMode = colourModes_.empty() ? 0 : colourModes_[0];
}

std::vector<std::string> OptionsDialog::items(int id) {
    std::vector<std::string> lines;
    switch (id) {
        case kDriverList:
            for (int i = 0; i < displayDriverCount; ++i) lines.push_back(displayDrivers[i].name);
            break;
        case kDeviceList:
            if (driverSel_ < displayDriverCount)
                for (int i = 0; i < displayDrivers[driverSel_].deviceCount; ++i)
                    lines.push_back(displayDrivers[driverSel_].devices[i].name);
            break;
        case kColourModeList:
            // Shows the mode texts at the indexes renderableModes returned, not the driver's whole
            // mode array.
            for (int m : colourModes_) lines.push_back(displayDrivers[driverSel_].modes[m].text);
            break;
        case kStatusList:
            lines.assign(std::begin(status_.lines), std::end(status_.lines));
            break;
        default: break;
    }
    return lines;
}

// Gives -1 for an empty list, which storeChoices turns into an empty name or no depth.
int OptionsDialog::selection(int id) {
    switch (id) {
        case kDriverList: return displayDriverCount > 0 ? driverSel_ : -1;
        case kDeviceList: return items(kDeviceList).empty() ? -1 : deviceSel_;
        case kColourModeList: return colourModes_.empty() ? -1 : colourSel_;
        default: return -1;
    }
}

bool OptionsDialog::checked(int id) {
    switch (id) {
        case kSmoothCheck: return game.smoothDisplayOption != 0;
        case kCacheCheck: return game.cacheOption != 0;
        case kQualityNormal: return game.displayQualityOption == 1;
        case kQualityBest: return game.displayQualityOption == 2;
        case kQualityFast: return game.displayQualityOption == 3;
        case kSizeStandard: return game.viewSizeOption == 1;
        case kSizeMedium: return game.viewSizeOption == 2;
        case kSizeSmall: return game.viewSizeOption == 3;
        default: return false;
    }
}

// Only the Start button can be disabled; every other id counts as enabled.
bool OptionsDialog::enabled(int id) { return id != kStartButton || startEnabled_; }

// Ignores negative and out-of-range indexes, so lineNamed's -1 has no effect. A driver change
// cascades into fillDevices and a device change into fillColourModes, and the matching global is
// set alongside each dialog index.
void OptionsDialog::select(int id, int index) {
    if (index < 0) return;
    switch (id) {
        case kDriverList:
            if (index >= displayDriverCount) return;
            driverSel_ = selectedDriver = index;
            fillDevices();
            break;
        case kDeviceList:
            if (index >= displayDrivers[driverSel_].deviceCount) return;
            deviceSel_ = selectedDevice = index;
            fillColourModes();
            break;
        case kColourModeList:
            if (index >= static_cast<int>(colourModes_.size())) return;
            colourSel_ = index;
            selectedMode = colourModes_[static_cast<size_t>(index)];
            break;
        default: break;
    }
}

// Returns 1 to start and 0 to end. Every other control gives -1, which leaves the dialog open, and
// so does Start while it is disabled.
int OptionsDialog::click(int id) {
    switch (id) {
        case kSmoothCheck: game.smoothDisplayOption = !game.smoothDisplayOption; break;
        case kCacheCheck: game.cacheOption = !game.cacheOption; break;
        case kQualityNormal:
        case kQualityBest:
        case kQualityFast:
            // Gives normal 1, best 2 and fast 3, matching checked, only while these three ids are
            // consecutive in that order.
            game.displayQualityOption = id - kQualityNormal + 1;
            scene3d().blendedTransparency = true;
            break;
        case kSizeStandard: game.viewSizeOption = 1; break;
        case kSizeMedium: game.viewSizeOption = 2; break;
        case kSizeSmall: game.viewSizeOption = 3; break;
        case kInstallButton: {
            // The error_code form keeps current_path from throwing; on failure it yields an empty
            // path, which is passed on as an empty string.
            std::error_code ec;
            onInstallButton("《" VELMOR_GAME_TITLE "》",
                            std::filesystem::current_path(ec).string());
            break;
        }
        case kStartButton: return startEnabled_ ? 1 : -1;
        case kEndButton: return 0;
        default: break;
    }
    return -1;
}

platform::DialogSpec OptionsDialog::layout() {
    using platform::ControlKind;
    // Groups and labels carry id 0, which click, checked and selection treat through their default
    // branches as no control.
    platform::DialogSpec spec;
    spec.caption = "3D环境设置";
    spec.width = 700;
    spec.height = 424;
    spec.defaultButton = kStartButton;
    // 0 is what click returns for End, so closing the dialog gives the same result as End.
    spec.cancelCode = 0;
    spec.controls = {
        {0, ControlKind::Group, "显示驱动程序", {10, 4, 240, 112}},
        {kDriverList, ControlKind::ListBox, "", {18, 26, 224, 82}},
        {0, ControlKind::Group, "3D设备", {10, 120, 240, 112}},
        {kDeviceList, ControlKind::ListBox, "", {18, 142, 224, 82}},
        {0, ControlKind::Group, "颜色模式", {10, 236, 240, 144}},
        {kColourModeList, ControlKind::ListBox, "", {18, 258, 224, 114}},
        {0, ControlKind::Group, "显示质量", {262, 4, 120, 112}},
        {kQualityNormal, ControlKind::Radio, "通常", {272, 28, 100, 22}},
        {kQualityBest, ControlKind::Radio, "画质优先", {272, 56, 100, 22}},
        {kQualityFast, ControlKind::Radio, "速度优先", {272, 84, 100, 22}},
        {0, ControlKind::Group, "画面尺寸", {390, 4, 120, 112}},
        {kSizeStandard, ControlKind::Radio, "标准", {400, 28, 100, 22}},
        {kSizeMedium, ControlKind::Radio, "中尺寸", {400, 56, 100, 22}},
        {kSizeSmall, ControlKind::Radio, "小尺寸", {400, 84, 100, 22}},
        {kSmoothCheck, ControlKind::CheckBox, "流畅显示", {272, 126, 110, 22}},
        {kCacheCheck, ControlKind::CheckBox, "创建缓存", {400, 126, 110, 22}},
        {0, ControlKind::Label, "◇DirectX安装状态", {262, 160, 248, 20}},
        {kStatusList, ControlKind::StatusList, "", {262, 182, 248, 76}},
        {kInstallButton, ControlKind::Button, "DirectX安装", {262, 266, 248, 28}},
        {kStartButton, ControlKind::Button, "游戏开始", {262, 340, 120, 34}},
        {kEndButton, ControlKind::Button, "结束", {390, 340, 120, 34}},
        // The hint about the full-screen switch, where the dialog keeps room for it.
        {0, ControlKind::Label, kFullScreenHint, {10, 392, 194, 24}},
    };
    // The program's picture "BMP1" in a column of its own on the right.
    spec.picture.pixels = programPicturePixels("BMP1", spec.picture.width, spec.picture.height);
    // x 520 lies right of the widest controls, which end at 510 (262 + 248 and 390 + 120).
    spec.picture.rect = {520, 16, spec.picture.width, spec.picture.height};
    return spec;
}

namespace {

// Where no dialog window can be shown (no display, or dialogs that show none) the dialog is
// worked with the game's own controls: button 1 (Enter) starts, Escape ends; a quit message
// ends the program.
int headlessDialog(OptionsDialog& dialog) {
    // Polls until Escape or button 1. Escape returns End's 0, and button 1 counts only while Start
    // is enabled.
    InputState input{};
    for (;;) {
        pollInput(input);
        if (input.escape) return dialog.click(kEndButton);
        if (input.buttons[0] && dialog.enabled(kStartButton)) {
            // Held on, the button would skip what comes next.
            waitButtonReleased(1);
            return dialog.click(kStartButton);
        }
    }
}

}  // namespace

int runOptionsDialog() {
    OptionsDialog dialog;
    // Skipping takes effect only when Start is enabled; otherwise -1 lets the dialog be shown as
    // usual.
    int code = g_skipDialog && dialog.enabled(kStartButton) ? dialog.click(kStartButton) : -1;
    // A negative result from the modal dialog hands the choice to the headless loop.
    if (code < 0) code = platform::runModalDialog(OptionsDialog::layout(), dialog);
    if (code < 0) code = headlessDialog(dialog);
    // Only a start saves the choices; ending leaves the settings file as it was.
    if (code == 1) dialog.storeChoices();
    return code;
}
