// Drivers, modes and devices, the settings dialog's rules, the DirectX status and installer
// rules, and the 3D start-up with its retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "render/display2d.h"
#include "render/display3d.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include "core/game_state.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/settings/settings.h"
#include "platform/testhost/test_host.h"
#include "render/options_dialog.h"
#include "render/scene.h"

namespace {

// Only the first byte of guid is set from id; FakePlatform::rasterizer maps it back as id − 1, so
// id 1 stands for devices_[0] and id 2 for devices_[1]. Render depths are the same for hardware
// and software, and both Z depths always offer 16 and 24 bits.
PlatformDevice device(uint8_t id, const char* name, uint32_t hwModel, uint32_t swModel, uint32_t depths,
                      DeviceKind kind = DeviceKind::Software) {
    PlatformDevice d;
    d.guid[0] = id;
    d.name = name;
    d.hardwareColourModel = hwModel;
    d.softwareColourModel = swModel;
    d.hardwareRenderDepths = d.softwareRenderDepths = depths;
    d.hardwareZDepths = d.softwareZDepths = kDepthFlag16 | kDepthFlag24;
    d.kind = kind;
    return d;
}

// A platform of one driver whose modes and devices the test chooses.
class FakePlatform final : public DisplayPlatform {
public:
    // The two 16-bit entries differ only in refresh rate; the first test expects both to become
    // separate mode lines with the same text, so one driver lists 2 + 1 + 1 = 4 modes.
    std::vector<PlatformMode> modes16{{640, 480, 16, 60}, {640, 480, 16, 75}};
    std::vector<PlatformMode> modes32{{640, 480, 32, 60}};
    std::vector<PlatformMode> modes24{{640, 480, 24, 60}};
    // The OpenGL entry has only a hardware colour model and no 32-bit depth, and the Software
    // entry has only a software model with 32 bits. The colour-mode test relies on device 0
    // offering 16 and 24 bits but not 32.
    std::vector<PlatformDevice> devices_{
        device(1, "OpenGL", kColourModelRgb, 0, kDepthFlag16 | kDepthFlag24, DeviceKind::OpenGl),
        device(2, "Software", 0, kColourModelRgb, kDepthFlag16 | kDepthFlag24 | kDepthFlag32)};
    // Each error is returned after the list has been filled, so a failing step still hands back
    // its list; the enumeration-failure test expects modes listed before a device failure to stay
    // in the table.
    DisplayResult driverError = DisplayResult::Ok, modeError = DisplayResult::Ok, deviceError = DisplayResult::Ok;
    // Compared with guid[0] − 1 in rasterizer(), so 0 makes the first listed device fail and 1 the
    // second.
    int failingDevice = -1;  // index whose rasterizer cannot start
    // Counts every call, failing ones included; the retry test expects 2 when the first device
    // fails and 1 when only the second is tried.
    int rasterizersMade = 0;

    DisplayResult drivers(std::vector<PlatformDriver>& out) override {
        PlatformDriver d;
        d.name = "主显示驱动程序";
        out = {d};
        return driverError;
    }
    // Any bit count other than 16 or 32 gets the 24-bit list.
    DisplayResult modes(int, int bits, std::vector<PlatformMode>& out) override {
        out = bits == 16 ? modes16 : bits == 32 ? modes32 : modes24;
        return modeError;
    }
    DisplayResult devices(int, std::vector<PlatformDevice>& out) override {
        out = devices_;
        return deviceError;
    }
    // Every device that is not the failing one gets a new software rasterizer, whatever its kind,
    // so the OpenGL entry is drawn in software here.
    std::unique_ptr<platform::rm::Rasterizer> rasterizer(const Device3DEntry& e) override {
        ++rasterizersMade;
        int index = e.guid[0] - 1;
        if (index == failingDevice) return nullptr;
        return platform::rm::makeSoftwareRasterizer();
    }
};

// SetUp resets the process-wide state before each test and TearDown releases the 3D display, so no
// device or table carries over from one test to the next.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetProcessState(); }
    void TearDown() override { releaseDisplay3D(); }
    platform::TestHost host;
    FakePlatform fake;
    // Declared after fake, so the installation is made after the fake exists and removed before it
    // is destroyed.
    platform::Install<DisplayPlatform> installFake{fake};
};

}  // namespace

TEST_F(DisplayTest, ModesListedSixteenThirtyTwoTwentyFourWithTexts) {
    ASSERT_EQ(enumerateDisplayDrivers(), 1);
    ASSERT_EQ(displayDriverCount, 1);
    const DisplayDriver& d = displayDrivers[0];
    // Two 16-bit, one 32-bit and one 24-bit mode, listed in the order 16, 32, 24 in which the
    // driver is asked.
    ASSERT_EQ(d.modeCount, 4);
    // Two refresh rates give two identical lines.
    EXPECT_STREQ(d.modes[0].text, "640×480  16bit(高彩色)");
    EXPECT_STREQ(d.modes[1].text, "640×480  16bit(高彩色)");
    EXPECT_STREQ(d.modes[2].text, "640×480  32bit(全彩色)");
    EXPECT_STREQ(d.modes[3].text, "640×480  24bit(全彩色)");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.guid[i], 0);
}

// devices_ then runs OpenGL, Software, NoGuid, Both. The test expects hardware devices first
// (OpenGL, Both), then software RGB (Software), then software mono (Both again), with NoGuid,
// whose id is 0, left out: four entries.
TEST_F(DisplayTest, DevicesByPassSkippingThoseWithoutIdentifier) {
    fake.devices_.push_back(device(0, "NoGuid", kColourModelRgb, kColourModelRgb, kDepthFlag16));
    fake.devices_.push_back(device(3, "Both", kColourModelRgb, kColourModelMono, kDepthFlag16));
    ASSERT_EQ(enumerateDisplayDrivers(), 1);
    const DisplayDriver& d = displayDrivers[0];
    ASSERT_EQ(d.deviceCount, 4);
    EXPECT_STREQ(d.devices[0].name, "OpenGL");
    EXPECT_EQ(d.devices[0].hardware, 1);
    EXPECT_STREQ(d.devices[1].name, "Both");   // pass 1
    EXPECT_STREQ(d.devices[2].name, "Software");  // pass 2
    EXPECT_EQ(d.devices[2].hardware, 0);
    EXPECT_STREQ(d.devices[3].name, "Both");   // again in pass 3 (mono)
    EXPECT_EQ(d.devices[3].colourModel, kColourModelMono);
}

// 12 + 1 + 1 = 14 modes and 2 + 12 = 14 devices are offered; each table is expected to stop at 8.
TEST_F(DisplayTest, TablesNeverHoldMoreThanEight) {
    fake.modes16.assign(12, PlatformMode{640, 480, 16, 60});
    for (uint8_t i = 10; i < 22; ++i) fake.devices_.push_back(device(i, "extra", 0, kColourModelRgb, kDepthFlag16));
    ASSERT_EQ(enumerateDisplayDrivers(), 1);
    EXPECT_EQ(displayDrivers[0].modeCount, 8);
    EXPECT_EQ(displayDrivers[0].deviceCount, 8);
}

TEST_F(DisplayTest, EnumerationFailureShowsTheErrorNamingTheStep) {
    // The value exceeds INT32_MAX, so the cast to int32_t gives a negative code; the test expects
    // one message naming the device step with that code's text.
    fake.deviceError = DisplayResult{static_cast<int32_t>(0x88760028)};
    EXPECT_EQ(enumerateDisplayDrivers(), 0);
    ASSERT_EQ(host.window().messages().size(), 1u);
    EXPECT_EQ(host.window().messages()[0].first, "3D设备枚举");
    EXPECT_EQ(host.window().messages()[0].second, "DirectDraw:当前不受支持");
    // Modes are listed before devices are asked for, so the failure leaves the four modes in
    // place.
    EXPECT_EQ(displayDrivers[0].modeCount, 4);  // what was listed stays
}

TEST_F(DisplayTest, ColourModesFollowTheDeviceAndChoosingTwentyFourStartsTwentyFour) {
    OptionsDialog dialog;
    // Device 0 cannot render 32 bits: only the 16- and 24-bit lines.
    auto lines = dialog.items(kColourModeList);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "640×480  24bit(全彩色)");
    dialog.select(kColourModeList, 2);
    EXPECT_EQ(selectedMode, 3);
    ASSERT_EQ(startDisplay3D(), 1);
    EXPECT_EQ(pixelFormatInfo().bitsPerPixel, 24);
    EXPECT_EQ(display3DReady(), 1);
    // The software device renders 32 bits too.
    dialog.select(kDeviceList, 1);
    EXPECT_EQ(selectedDevice, 1);
    EXPECT_EQ(dialog.items(kColourModeList).size(), 4u);
    EXPECT_EQ(selectedMode, 0);
}

// The first rasterizer is null, its failure is reported once, and start-up tries device 1, which
// works; that makes two rasterizers.
TEST_F(DisplayTest, FirstDeviceFailingIsRetriedWithTheSecond) {
    fake.failingDevice = 0;
    OptionsDialog dialog;
    ASSERT_EQ(startDisplay3D(), 1);
    EXPECT_EQ(selectedDevice, 1);
    EXPECT_EQ(fake.rasterizersMade, 2);
    ASSERT_EQ(host.window().messages().size(), 1u);  // the first failure was reported
    EXPECT_NE(scene3d().viewport, nullptr);
    EXPECT_FLOAT_EQ(scene3d().viewport->GetBack(), 9999.0f);
    EXPECT_EQ(scene3d().device->GetRenderMode(), platform::rm::kRenderModeBlendedTransparency);
    // A value compared with itself fails only when it is NaN, so this checks that start-up filled
    // the table with a number before its value is checked.
    EXPECT_EQ(headingTable[90].x, headingTable[90].x);
    EXPECT_NEAR(headingTable[90].x, 1.0f, 1e-5f);

    // A failing second device is not retried.
    releaseDisplay3D();
    // With device 1 chosen and failing, start-up makes one attempt and gives up, reporting 0.
    fake.failingDevice = 1;
    fake.rasterizersMade = 0;
    selectedDevice = 1;
    EXPECT_EQ(startDisplay3D(), 0);
    EXPECT_EQ(fake.rasterizersMade, 1);
    EXPECT_EQ(display3DReady(), 0);
}

// Clicks on check boxes and option buttons return −1, so the dialog stays open; start returns 1
// and end 0, as Recorder in the window tests answers too. Best quality is stored as 2, small size
// as 3 and medium as 2.
TEST_F(DisplayTest, DialogDefaultsTogglesAndButtons) {
    game.smoothDisplayOption = 0;
    game.cacheOption = 0;
    game.displayQualityOption = 3;
    OptionsDialog dialog;
    EXPECT_TRUE(dialog.checked(kSmoothCheck));
    EXPECT_TRUE(dialog.checked(kCacheCheck));
    EXPECT_TRUE(dialog.checked(kQualityNormal));
    EXPECT_TRUE(dialog.checked(kSizeStandard));
    EXPECT_EQ(dialog.selection(kDriverList), 0);
    EXPECT_EQ(dialog.items(kDriverList), (std::vector<std::string>{"主显示驱动程序"}));
    EXPECT_EQ(dialog.click(kSmoothCheck), -1);
    EXPECT_EQ(game.smoothDisplayOption, 0);
    dialog.click(kCacheCheck);
    EXPECT_EQ(game.cacheOption, 0);
    // Cleared first so the test can see that choosing best quality turns blended transparency back
    // on.
    scene3d().blendedTransparency = false;
    dialog.click(kQualityBest);
    EXPECT_EQ(game.displayQualityOption, 2);
    EXPECT_FALSE(dialog.checked(kQualityNormal));
    EXPECT_TRUE(scene3d().blendedTransparency);
    dialog.click(kSizeSmall);
    EXPECT_EQ(game.viewSizeOption, 3);
    dialog.click(kSizeMedium);
    EXPECT_EQ(game.viewSizeOption, 2);
    EXPECT_TRUE(dialog.enabled(kStartButton));
    EXPECT_EQ(dialog.click(kStartButton), 1);
    EXPECT_EQ(dialog.click(kEndButton), 0);
    // Every control, caption and label is in the layout.
    auto spec = OptionsDialog::layout();
    EXPECT_EQ(spec.caption, "3D环境设置");
    std::vector<std::string> texts;
    for (const auto& c : spec.controls) texts.push_back(c.text);
    for (const char* t : {"游戏开始", "结束", "流畅显示", "创建缓存", "通常", "画质优先", "速度优先", "标准", "中尺寸",
                          "小尺寸", "DirectX安装", "◇DirectX安装状态", "Alt+Enter 切换全屏"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

// Enter is held for two frames and then let go, which the test expects to work as the start button
// (1). The second host releases first and then holds Escape, which ends the dialog with 0.
TEST_F(DisplayTest, HeadlessDialogStartsWithButtonOneEndsWithEscape) {
    host.input().hold({platform::Key::Enter}, 2).release(2);
    int code = -1;
    host.run([&] { code = runOptionsDialog(); });
    EXPECT_EQ(code, 1);
    platform::TestHost second;
    second.input().release(1).hold({platform::Key::Escape}, 1);
    second.run([&] { code = runOptionsDialog(); });
    EXPECT_EQ(code, 0);
}

// ---- the dialog's choices kept in the player's settings file ------------------------------

namespace {

// The dialog as a player works it: `act` looks at it and changes what it wants, then the
// start button is pressed.
class PlayerDialogs final : public platform::ModalDialogs {
public:
    // Called with the live dialog before start is pressed, so it can both read what the dialog
    // shows and change it.
    std::function<void(OptionsDialog&)> act;
    int shown = 0;
    int run(const platform::DialogSpec&, platform::DialogController& controller) override {
        ++shown;
        auto& dialog = static_cast<OptionsDialog&>(controller);
        if (act) act(dialog);
        // The dialog's own answer to the start button is returned, so the caller gets 1 as from a
        // real click.
        return dialog.click(kStartButton);
    }
};

// What a dialog shows, in a form that compares at once.
struct Shown {
    // −1 and false are only placeholders; start() fills all six fields from the dialog before act
    // runs.
    int device = -1, colourMode = -1;
    bool best = false, small = false, smooth = false, cache = false;
    // The defaulted comparison checks all six fields, so one EXPECT_EQ covers the whole dialog.
    bool operator==(const Shown&) const = default;
};
Shown shownBy(OptionsDialog& d) {
    return {d.selection(kDeviceList), d.selection(kColourModeList), d.checked(kQualityBest), d.checked(kSizeSmall),
            d.checked(kSmoothCheck), d.checked(kCacheCheck)};
}
// Device 0, the first colour line, normal quality, standard size, and smooth display and cache
// both checked.
const Shown kDefaults{0, 0, false, false, true, true};

// Each start is a new start of the program on the settings file in a config folder of the
// test's own.
class StoredChoicesTest : public DisplayTest {
protected:
    // config_ is made XDG_CONFIG_HOME by configHome_, so the player's settings file lands inside
    // the test's own folder.
    std::string settingsFile() const { return config_.path() + "velmor/settings.ini"; }
    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(config_.path() + "velmor");
        ASSERT_TRUE(writeFileBytes(settingsFile(), text));
    }
    // One start: the dialog as `act` leaves it, started; what it showed first comes back,
    // with what the start said on stderr.
    Shown start(const std::function<void(OptionsDialog&)>& act = {}, std::string* said = nullptr) {
        // The reset makes each call behave like a fresh program start, with only the settings file
        // shared between calls.
        platform::resetProcessState();
        testing::internal::CaptureStderr();
        platform::Settings stored = platform::Settings::forUser();
        platform::Install<platform::Settings> useStored(stored);
        Shown shown;
        // The dialog is read before act changes it, so the returned Shown is what the dialog
        // preselected, not what act chose.
        dialogs_.act = [&](OptionsDialog& d) {
            shown = shownBy(d);
            if (act) act(d);
        };
        int code = -1;
        host.run([&] { code = runOptionsDialog(); });
        // Taken even when said is null, because this call ends the capture begun above.
        const std::string err = testing::internal::GetCapturedStderr();
        if (said) *said = err;
        EXPECT_EQ(code, 1);
        return shown;
    }
    // Counts newlines: the tests expect one line of stderr per reported problem.
    static size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

    // config_ is declared before configHome_, which reads its path, and dialogs_ before the
    // installation that refers to it.
    TempFolder config_;
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path()};
    PlayerDialogs dialogs_;
    platform::Install<platform::ModalDialogs> installDialogs_{dialogs_};
};

}  // namespace

TEST_F(StoredChoicesTest, ChoicesOfTheLastStartArePreselectedAtTheNext) {
    EXPECT_EQ(start([](OptionsDialog& d) {
                  d.select(kDeviceList, 1);       // the software device: 16, 16, 32, 24 bits
                  d.select(kColourModeList, 2);  // 32 bits
                  d.click(kQualityBest);
                  d.click(kSizeSmall);
                  d.click(kSmoothCheck);
                  d.click(kCacheCheck);
              }),
              kDefaults);
    const Shown chosen{1, 2, true, true, false, false};
    EXPECT_EQ(start(), chosen);
    // And what the game starts with.
    EXPECT_EQ(selectedDevice, 1);
    EXPECT_EQ(displayDrivers[0].modes[selectedMode].bitCount, 32);
    EXPECT_EQ(game.displayQualityOption, 2);
    EXPECT_EQ(game.viewSizeOption, 3);
}

// For each damaged file the dialog is expected to show the defaults, stderr to hold one line
// naming the file, the file to be kept byte for byte as settings.ini.bad, and the new choice to be
// written in its place.
TEST_F(StoredChoicesTest, DamagedFileStartsWithDefaultsAndOneMessageAndIsKeptAside) {
    const struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)},
        {"a line that is no setting", "[dialog]\nquality = best\nsize small\n"},
        {"not UTF-8", "[dialog]\nquality = best\ndevice = \xff\xfe\n"},
        {"a section never closed", "[dialog\nquality = best\n"},
        {"too large for a settings file", "[dialog]\nquality = best\n# " + std::string(70000, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.text);
        std::string said;
        EXPECT_EQ(start([](OptionsDialog& d) { d.click(kQualityFast); }, &said), kDefaults);
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_NE(said.find(settingsFile()), std::string::npos) << said;
        // The start stored the new choices beside the player's damaged file.
        EXPECT_EQ(readFileBytes(settingsFile() + ".bad"), c.text);
        EXPECT_NE(readFileBytes(settingsFile()).find("quality = fast\n"), std::string::npos);
        // Removed so the next case starts without a .bad file from the one before.
        std::filesystem::remove(settingsFile() + ".bad");
    }
}

// The file mixes a CRLF comment line, a commented value and two spellings of the quality key; the
// test expects the comment back with a plain newline and the new value on the second, capitalised
// line.
TEST_F(StoredChoicesTest, UnknownKeysSectionsAndCommentsSurviveARewrite) {
    writeSettings("# my own notes\r\n[dialog]\nquality = fast ; fastest\nQuality = fast\nfavourite = 7\n\n"
                  "[mods]\nturbo = on\n");
    std::string said;
    start([](OptionsDialog& d) { d.click(kQualityBest); }, &said);
    const std::string text = readFileBytes(settingsFile());
    for (const char* kept : {"# my own notes\n", "[dialog]\n", "favourite = 7\n", "[mods]\nturbo = on\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
    // The key the dialog stores is changed where it is, the keys it knows are added.
    EXPECT_NE(text.find("Quality = best\n"), std::string::npos) << text;
    EXPECT_NE(text.find("view_size = full\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[keys]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("button1 = Z, C, Return, Keypad Enter\n"), std::string::npos) << text;
    // Nothing but the file itself is left in the folder (the new file went in under a name of
    // its own and was renamed over it).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config_.path() + "velmor"),
                            std::filesystem::directory_iterator()),
              1);
}

// Six keys have values, but "cache = no" is accepted and unticks the cache box, so five lines of
// complaint are expected and the other five choices fall back to their defaults.
TEST_F(StoredChoicesTest, BadValuesAreIgnoredWithOneLineEachAndTheDefaultTaken) {
    writeSettings("[dialog]\nquality = great\nview_size = huge\nsmooth_display = maybe\ncache = no\n"
                  "device = Voodoo2\ncolour_mode = 12\n");
    std::string said;
    const Shown shown = start({}, &said);
    EXPECT_EQ(shown, (Shown{0, 0, false, false, true, false}));
    EXPECT_EQ(lines(said), 5u) << said;
    for (const char* key : {"quality", "view_size", "smooth_display", "device", "colour_mode"})
        EXPECT_NE(said.find(std::string("[dialog] ") + key + " = "), std::string::npos) << key << " in\n" << said;
}

// With the dialog skipped, the stored choices are applied directly: Software is device 1, and fast
// quality and medium size are expected as 3 and 2.
TEST_F(StoredChoicesTest, SkipSettingsStartsWithTheStoredChoicesWithoutTheDialog) {
    writeSettings("[dialog]\ndevice = Software\ncolour_mode = 32\nquality = fast\nview_size = medium\n");
    platform::resetProcessState();
    platform::Settings stored = platform::Settings::forUser();
    platform::Install<platform::Settings> useStored(stored);
    skipOptionsDialog(true);
    int code = -1;
    host.run([&] { code = runOptionsDialog(); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(dialogs_.shown, 0);
    EXPECT_EQ(selectedDevice, 1);
    EXPECT_EQ(displayDrivers[0].modes[selectedMode].bitCount, 32);
    EXPECT_EQ(game.displayQualityOption, 3);
    EXPECT_EQ(game.viewSizeOption, 2);
    skipOptionsDialog(false);
}

// ---- the DirectX status and the installer ------------------------------------------------

TEST(DirectXStatusLines, VersionRules) {
    // Each row pairs a version and revision with the expected first status line and whether the
    // start button is enabled; a disabled start must also bring the line naming the required
    // version.
    struct Case {
        uint32_t v, r;
        const char* line;
        bool start;
    } cases[] = {
        {0x00040006, 0x000201B4, "DirectX6.1已安装。", true},
        {0x00040006, 0x00020000, "DirectX6已安装。", false},
        {0x00040005, 0, "已安装旧版本 DirectX5。", false},
        {0x00040007, 0, "DirectX6.1已安装。", true},
        {0x00040008, 0, "DirectX6.1以上版本已安装。", true},
        {0x00040009, 0, "DirectX6.1以上版本已安装。", true},
        {0x00030000, 0, "未安装DirectX6.1以上版本。", false},
    };
    for (const auto& c : cases) {
        DirectXStatus s = directXStatus(true, c.v, c.r);
        EXPECT_EQ(s.lines[0], c.line) << std::hex << c.v;
        EXPECT_EQ(s.startEnabled, c.start) << std::hex << c.v;
        EXPECT_TRUE(s.setsStart);
        if (!c.start) {
            EXPECT_EQ(s.lines[1], "《岚屿NOVRA》需要DirectX6.1以上版本。");
        }
    }
    // A failed query leaves the start button as it is, and its lines are blank: 34 full-width
    // spaces take 3 bytes each in UTF-8, giving 102 bytes.
    DirectXStatus failed = directXStatus(false, 0, 0);
    EXPECT_FALSE(failed.setsStart);
    EXPECT_EQ(failed.lines[0], "");
    EXPECT_EQ(failed.lines[1].size(), 34u * 3);  // 34 full-width blanks
}

namespace {
class FakeDirectX final : public DirectXPlatform {
public:
    // These defaults give the first row of the status table, so an untouched fake reports the same
    // version as the one to be installed.
    uint32_t version = 0x00040006, revision = 0x000201B4;
    // Answers are taken from the front, one per question; once the list is empty every question is
    // answered No.
    std::vector<bool> answers;  // given in order; No when they run out
    std::vector<int> results;   // installer results in order
    std::vector<std::string> questions, messages;

    bool queryVersion(uint32_t& v, uint32_t& r) override {
        v = version;
        r = revision;
        return true;
    }
    bool askYesNo(const std::string&, const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Every installer call checks the flags it is given; results are taken from the front, and 0
    // is returned once they run out.
    int install(const std::string&, uint32_t flags) override {
        EXPECT_EQ(flags, 0x10010018u);
        int r = results.empty() ? 0 : results.front();
        if (!results.empty()) results.erase(results.begin());
        return r;
    }
    void message(const std::string&, const std::string& text) override { messages.push_back(text); }

private:
    // Installed at construction and removed at destruction, so declaring a FakeDirectX in a test
    // is enough to route every DirectX call to it.
    platform::Install<DirectXPlatform> installed_{*this};
};
}  // namespace

// With no answers queued, the same-version question gets No, and the only message is the one for a
// cancelled install.
TEST(DirectXInstaller, SameVersionQuestionAndNoMeansCancelled) {
    FakeDirectX dx;
    onInstallButton("《岚屿NOVRA》", ".");
    ASSERT_EQ(dx.questions.size(), 1u);
    EXPECT_EQ(dx.questions[0], "相同版本 DirectX 6.1 已安装。");
    EXPECT_EQ(dx.messages, (std::vector<std::string>{"已中止安装。"}));
}

TEST(DirectXInstaller, VersionEightIsNamedUnknownAndSuccessReported) {
    FakeDirectX dx;
    dx.version = 0x00040008;
    dx.answers = {true};
    dx.results = {0};
    onInstallButton("《岚屿NOVRA》", ".");
    EXPECT_NE(dx.questions[0].find("DirectX ?"), std::string::npos);
    EXPECT_EQ(dx.messages, (std::vector<std::string>{"安装已正常完成。"}));
}

// Traced: question 0 gets yes, the installer returns −12, "abort?" gets no, so the install
// question is asked again; yes, −12 again, and "abort?" gets yes, ending with −12 after four
// questions.
TEST(DirectXInstaller, CancelInsideThenNoRepeatsFromTheQuestion) {
    FakeDirectX dx;
    dx.version = 0x00040006;
    dx.revision = 0;
    dx.answers = {true, false, true, true};
    dx.results = {-12, -12};
    EXPECT_EQ(installDirectX("c", "."), -12);
    ASSERT_EQ(dx.questions.size(), 4u);
    EXPECT_NE(dx.questions[0].find("6.1"), std::string::npos);  // older 6.0: 6.1 is needed
    EXPECT_EQ(dx.questions[1], "是否中止？");
    EXPECT_EQ(dx.questions[3], "是否中止？");
}

// The installer's −2 must come back as its error text inside the single failure message.
TEST(DirectXInstaller, FailureNamesTheErrorText) {
    FakeDirectX dx;
    dx.version = 0x00030000;
    dx.answers = {true};
    dx.results = {-2};
    onInstallButton("c", ".");
    ASSERT_EQ(dx.messages.size(), 1u);
    EXPECT_NE(dx.messages[0].find("DirectSetup: 无法找到所需的源文件之一"), std::string::npos);
}

// The real platform under the test host: the software device, drawn into the back buffer
// and brought on screen by the present operation.
TEST(Display3DOnTheTestHost, ARenderedModelReachesThePresentedFrame) {
    platform::TestHost host;
    platform::resetProcessState();
    ASSERT_EQ(enumerateDisplayDrivers(), 1);
    ASSERT_GE(displayDrivers[0].deviceCount, 1);
    EXPECT_EQ(displayDrivers[0].devices[0].kind, DeviceKind::Software);
    // On the test host mode 1 is the 32-bit one, since modes are listed 16, 32, 24.
    selectedMode = 1;  // 32 bits (the list runs 16, 32, 24)
    ASSERT_EQ(startDisplay3D(), 1);
    EXPECT_EQ(pixelFormatInfo().bitsPerPixel, 32);
    TempFolder dir;
    std::string path = dir.path() + "/q.x";
    // One square 2 units out from the centre at depth 10, in material colour (1, 0.5, 0): the
    // frame centre should read 0xFF7F00, since 0.5 × 255 = 127.5 becomes 0x7F. A corner pixel lies
    // outside the square and stays 0.
    std::ofstream(path) << "Material M {1;0.5;0;1;;0;0;0;0;;0;0;0;;}\n"
                           "Mesh Q {\n4;-2;2;10;,2;2;10;,2;-2;10;,-2;-2;10;;\n1;\n4;0,1,2,3;;\n"
                           "MeshMaterialList {1;1;0;;{M}}\n}\n";
    ModelObject* m = createModel(path.c_str());
    ASSERT_NE(m, nullptr);
    setModelPosition(m, 0, 0, 0);
    // Clear, draw, update the device, then present: the test expects a frame on the host window
    // only after presentFrame.
    clearView();
    renderModel(m->rootFrame.get());
    updateDevice();
    presentFrame();
    ASSERT_FALSE(host.window().frames().empty());
    const auto& frame = host.window().frames().back();
    EXPECT_EQ(frame.at(320, 240), 0xFF7F00u);
    EXPECT_EQ(frame.at(5, 5), 0u);
    destroyModel(m);
    releaseDisplay3D();
    // Releasing the display clears the ready flag that startDisplay3D set.
    EXPECT_EQ(display3DReady(), 0);
}
