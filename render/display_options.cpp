#include "render/display_options.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "core/pacing.h"
#include "platform/clock/clock.h"
#include "platform/process_state.h"
#include "platform/screen.h"
#include "platform/settings/settings.h"
#include "platform/surface/surface.h"
#include "platform/window/window.h"
#include "render/scene.h"

DisplayOptions displayOptions;

namespace {
const platform::ProcessRecord displayOptionsRecord([] { displayOptions = DisplayOptions{}; });

// Larger pictures than this are not drawn (the rasterizers' limit is 8192 on a side).
constexpr int kMaxScale = 8;
}  // namespace

bool parseRenderScale(const std::string& text, int& scale) {
    if (text == "native") {
        scale = 0;
        return true;
    }
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kMaxScale) return false;
    scale = text[0] - '0';
    return true;
}

bool parseWideView(const std::string& text, WideView& wide) {
    static const std::pair<const char*, WideView> kViews[] = {
        {"off", WideView::Off},
        {"16:9", WideView::Wide16x9},
        {"16:10", WideView::Wide16x10},
        {"21:9", WideView::Wide21x9},
    };
    for (const auto& [name, view] : kViews) {
        if (text == name) {
            wide = view;
            return true;
        }
    }
    return false;
}

bool parseInBetweenRate(const std::string& text, int& rate) {
    if (text.empty()) {
        rate = kInBetweensAtRefresh;
        return true;
    }
    if (text == "off") {
        rate = 0;
        return true;
    }
    if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    int value = std::stoi(text);
    if (value < 10 || value > 500) return false;
    rate = value;
    return true;
}

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// A form whose words are read by `parse`, without regard to case, and written by `format`.
template <class T>
platform::SettingForm<T> displayForm(bool (*parse)(const std::string&, T&),
                                     std::string (*format)(const T&), const char* expected) {
    return {[parse](const std::string& text) -> std::optional<T> {
                T value{};
                if (!parse(lowerCase(text), value)) return std::nullopt;
                return value;
            },
            format, expected};
}

std::string renderScaleText(const int& scale) {
    return scale == 0 ? "native" : std::to_string(scale);
}

std::string wideViewText(const WideView& wide) {
    switch (wide) {
        case WideView::Off: break;
        case WideView::Wide16x9: return "16:9";
        case WideView::Wide16x10: return "16:10";
        case WideView::Wide21x9: return "21:9";
    }
    return "off";
}

// The settings file says "display" for the display's rate, which the command line gives as a
// bare --smooth.
bool parseStoredInBetweenRate(const std::string& text, int& rate) {
    return !text.empty() && parseInBetweenRate(text == "display" ? "" : text, rate);
}
std::string inBetweenRateText(const int& rate) {
    return rate == 0 ? "off" : rate == kInBetweensAtRefresh ? "display" : std::to_string(rate);
}

// After the window's section in a new file.
const platform::SettingsSection kDisplaySection{"display", 3};

const platform::Setting<int> kRenderScale{
    kDisplaySection, "render_scale", 1,
    displayForm(parseRenderScale, renderScaleText, "1 to 8 or native"),
    "The races' 3D picture: render_scale 1 to 8 (times 640 x 480) or native; wide off, 16:9, "
    "16:10 or 21:9; smooth off, display (its refresh rate) or 10 to 500 pictures a second. "
    "--render-scale, --wide and --smooth on the command line win over these."};
const platform::Setting<WideView> kWideView{
    kDisplaySection, "wide", WideView::Off,
    displayForm(parseWideView, wideViewText, "off, 16:9, 16:10 or 21:9")};
// The in-between pictures, which players know as "smooth".
const platform::Setting<int> kInBetweenRate{
    kDisplaySection, "smooth", 0,
    displayForm(parseStoredInBetweenRate, inBetweenRateText, "off, display or 10 to 500")};

}  // namespace

DisplayOptions storedDisplayOptions(platform::Settings& stored) {
    DisplayOptions options;
    options.renderScale = kRenderScale.read(stored);
    options.wide = kWideView.read(stored);
    options.inBetweenRate = kInBetweenRate.read(stored);
    return options;
}

namespace {

struct Aspect {
    int num, den;
};

Aspect aspectOf(WideView wide) {
    switch (wide) {
        case WideView::Off: break;
        case WideView::Wide16x9: return {16, 9};
        case WideView::Wide16x10: return {16, 10};
        case WideView::Wide21x9: return {21, 9};
    }
    return {4, 3};
}

}  // namespace

platform::rm::PictureLayout pictureLayoutFor(const DisplayOptions& options, int nativeHeight) {
    int height = options.renderScale > 0 ? options.renderScale * platform::kScreenHeight
                                         : std::max(nativeHeight, platform::kScreenHeight);
    height = std::min(height, kMaxScale * platform::kScreenHeight);
    const auto [num, den] = aspectOf(options.wide);
    platform::rm::PictureLayout layout;
    layout.height = height;
    layout.areaWidth = height * 4 / 3;
    // Even side bars, so the 4:3 middle sits exactly in the middle.
    layout.width = std::max(layout.areaWidth, (height * num / den) & ~1);
    layout.areaX = (layout.width - layout.areaWidth) / 2;
    return layout;
}

int nativePictureHeight(const DisplayOptions& options) {
    int width = 0, height = 0, refreshRate = 0;
    if (platform::windowSystem().drawableSize(width, height)) {
        const Aspect a = aspectOf(options.wide);
        return static_cast<int>(std::min<int64_t>(height, static_cast<int64_t>(width) * a.den / a.num));
    }
    platform::windowSystem().desktopMode(width, height, refreshRate);
    return height;
}

namespace {

int picturesPerSecond() {
    if (displayOptions.inBetweenRate != kInBetweensAtRefresh) return displayOptions.inBetweenRate;
    int width = 0, height = 0, refreshRate = 0;
    platform::windowSystem().desktopMode(width, height, refreshRate);
    return refreshRate >= 10 ? std::min(refreshRate, 500) : 60;
}

}  // namespace

void waitDeadlineShowingSteps(uint32_t stepMs) {
    Scene3D& s = scene3d();
    if (displayOptions.inBetweenRate == 0 || stepMs == 0 || !s.device || !s.viewport ||
        !s.viewport->keepsSteps()) {
        waitDeadline();
        return;
    }
    static std::vector<uint32_t> between;
    platform::Clock& clock = platform::clock();
    const uint32_t interval =
        std::max<uint32_t>(1, 1000u / static_cast<uint32_t>(picturesPerSecond()));
    uint32_t cost = 0;  // what the last picture took, from drawing to shown
    for (;;) {
        const uint32_t now = clock.tickCount();
        const int32_t left = static_cast<int32_t>(game.frameDeadline - now);
        // The step's own picture comes with the flip at the deadline.
        if (left < static_cast<int32_t>(interval)) break;
        // The last step was shown at the deadline before: this picture is that far on.
        const float t = 1.0f - static_cast<float>(std::min<int32_t>(left, static_cast<int32_t>(stepMs))) /
                                   static_cast<float>(stepMs);
        s.viewport->RenderBetween(t);
        // Nothing 2D over the frame shown: the picture goes from the card to the window. When
        // the in-between pictures follow the display they wait for the vertical blank, as long as
        // that wait (a refresh at most) cannot carry it past the deadline: the race's own pace is
        // never the display's.
        const bool vsync = displayOptions.inBetweenRate == kInBetweensAtRefresh &&
                           left >= static_cast<int32_t>(2 * interval + cost);
        if (platform::cardPictureShown()) {
            const auto kept = s.device->UpdateBetween();
            if (kept && s.device->ShowKept(*kept, game.smoothDisplayOption != 0, vsync)) {
                cost = clock.tickCount() - now;
                clock.waitUntil(now + interval);
                continue;
            }
        }
        s.device->UpdatePicture(between);
        platform::showBetweenPicture(between);
        cost = clock.tickCount() - now;
        clock.waitUntil(now + interval);
    }
    waitDeadline();
}
