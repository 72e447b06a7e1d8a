// The settings dialog "OPTION": what each control does, separate from how it is drawn, so
// tests can work it like a player does.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "render/directx_check.h"

// Shows the dialog: 1 when the player pressed the start button, 0 when it was ended. It opens
// with the choices of the last start, which a start stores again ([dialog] settings).
int runOptionsDialog();

// --skip-settings: the game starts with the stored choices without showing the dialog (it is
// shown all the same when they cannot start it).
void skipOptionsDialog(bool skip);

// Control identifiers.
enum OptionControl {
    kStartButton = 1,
    kEndButton = 2,
    kCacheCheck = 1000,
    kDriverList = 1008,
    kColourModeList = 1009,
    kDeviceList = 1026,
    kSmoothCheck = 1030,
    kQualityNormal = 1037,
    kQualityBest = 1038,
    kQualityFast = 1039,
    kSizeStandard = 1040,
    kSizeMedium = 1041,
    kInstallButton = 1043,
    kSizeSmall = 1044,
    kStatusList = 1047,
};

class OptionsDialog final : public platform::DialogController {
public:
    // What the dialog does on opening: status lines, lists with their first lines selected;
    // then the choices stored at the last start where they are still there, the defaults of
    // the [dialog] settings where they are not.
    OptionsDialog();

    // The choices into the settings, and the settings stored.
    void storeChoices();

    std::vector<std::string> items(int id) override;
    int selection(int id) override;
    bool checked(int id) override;
    bool enabled(int id) override;
    void select(int id, int index) override;
    int click(int id) override;

    // The dialog's layout: caption, controls and the full-screen hint.
    static platform::DialogSpec layout();

private:
    void fillDevices();
    void fillColourModes();
    void takeStoredChoices();

    int driverSel_ = 0, deviceSel_ = 0, colourSel_ = 0;
    std::vector<int> colourModes_;  // the driver's mode index of each colour-mode line
    DirectXStatus status_;
    bool startEnabled_ = true;
};
