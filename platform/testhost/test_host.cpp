#include "platform/testhost/test_host.h"

#include <cstdio>
#include <cstring>

#include "platform/window/single_instance.h"

namespace platform {

Controls Controls::of(std::initializer_list<Key> held) {
    Controls controls;
    for (Key key : held) controls.keys[static_cast<int>(key)] = true;
    return controls;
}

// ---------------------------------------------------------------------------------------
// Scripted input

ScriptedInput& ScriptedInput::hold(const Controls& controls, int polls) {
    Step step;
    step.controls = controls;
    step.polls = polls;
    steps_.push_back(step);
    return *this;
}

ScriptedInput& ScriptedInput::hold(std::initializer_list<Key> keys, int polls) {
    return hold(Controls::of(keys), polls);
}

ScriptedInput& ScriptedInput::release(int polls) { return hold(Controls{}, polls); }

ScriptedInput& ScriptedInput::holdUntil(const Controls& controls, uint32_t tick) {
    Step step;
    step.controls = controls;
    step.until = tick;
    steps_.push_back(step);
    return *this;
}

ScriptedInput& ScriptedInput::quit(int exitCode) {
    Step step;
    step.quit = true;
    step.exitCode = exitCode;
    steps_.push_back(step);
    return *this;
}

bool ScriptedInput::onPoll(uint32_t now, int& exitCode) {
    ++polls_;
    while (!steps_.empty()) {
        Step& step = steps_.front();
        if (step.quit) {
            exitCode = step.exitCode;
            steps_.pop_front();
            return true;
        }
        bool live = step.until ? (*step.until > now) : (step.polls > 0);
        if (live) {
            current_ = step.controls;
            if (!step.until) --step.polls;
            return false;
        }
        steps_.pop_front();
    }
    // Out of script: let go of everything for a while, then close the window.
    current_ = Controls{};
    if (tailLeft_ < 0) tailLeft_ = idleTail_;
    if (tailLeft_ == 0) {
        exitCode = 0;
        return true;
    }
    --tailLeft_;
    return false;
}

bool ScriptedInput::keyHeld(Key key) { return current_.keys[static_cast<int>(key)]; }

bool ScriptedInput::joystickCaps(JoystickCaps& caps) {
    if (!caps_) return false;
    caps = *caps_;
    return true;
}

bool ScriptedInput::readJoystick(JoystickPosition& position) {
    if (!caps_ || !current_.joystick) return false;
    position = *current_.joystick;
    return true;
}

// ---------------------------------------------------------------------------------------
// Headless window system

bool HeadlessWindowSystem::create(const std::string& title, int x, int y, int width, int height) {
    if (failCreate || exists_) return false;
    exists_ = true;
    destroyed_ = false;
    title_ = title;
    placement_ = {x, y, width, height};
    return true;
}

void HeadlessWindowSystem::place(int x, int y, int width, int height, bool captioned) {
    placement_ = {x, y, width, height};
    captioned_ = captioned;
}

bool HeadlessWindowSystem::workArea(Rect& area) {
    if (!fakeWorkArea) return false;
    area = *fakeWorkArea;
    return true;
}

bool HeadlessWindowSystem::decorationSizes(Borders& borders) {
    borders = {};
    if (!exists_ || !fakeBorders) return false;
    if (captioned_) borders = *fakeBorders;
    return true;
}

void HeadlessWindowSystem::destroy() {
    exists_ = false;
    destroyed_ = true;
    postQuit(0);
}

PumpResult HeadlessWindowSystem::pumpOne(int& exitCode) {
    // A second start's request, as the real window system takes it.
    if (instance_ && instance_->takeRaiseRequest()) {
        raise();
        return PumpResult::Dispatched;
    }
    if (pendingQuit_) {
        exitCode = *pendingQuit_;
        pendingQuit_.reset();
        return PumpResult::Quit;
    }
    if (input_.onPoll(clock_.tickCount(), exitCode)) return PumpResult::Quit;
    return PumpResult::Empty;
}

void HeadlessWindowSystem::present(const FrameView& frame) {
    CapturedFrame captured = captureFrame(frame);
    captured.tick = clock_.tickCount();
    captured.index = presented_++;
    if (onFrame) onFrame(captured);
    if (keepFrames == 0) return;
    frames_.push_back(std::move(captured));
    while (frames_.size() > keepFrames) frames_.pop_front();
}

void HeadlessWindowSystem::messageBox(const std::string& title, const std::string& text) {
    messages_.emplace_back(title, text);
}

bool HeadlessWindowSystem::askYesNo(const std::string& title, const std::string& text) {
    questions_.emplace_back(title, text);
    return yesNoAnswer;
}

// ---------------------------------------------------------------------------------------
// Host

TestHost::TestHost(uint32_t startTick) : clock_(startTick), window_(clock_, input_) {}

std::optional<int> TestHost::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProcessEnded& ended) {
        return ended.exitCode;
    }
    return std::nullopt;
}

CapturedFrame captureFrame(const FrameView& frame) {
    CapturedFrame out;
    out.width = frame.width;
    out.height = frame.height;
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return out;
    out.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    const auto* base = static_cast<const uint8_t*>(frame.pixels);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = base + static_cast<ptrdiff_t>(y) * frame.pitch;
        uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x) {
            switch (frame.format) {
                case PixelFormat::Rgb565: {
                    uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
                    uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                    dst[x] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
                    break;
                }
                case PixelFormat::Rgb888:
                    dst[x] = (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) |
                             row[3 * x];
                    break;
                case PixelFormat::Xrgb8888: {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * x, 4);
                    dst[x] = v & 0xFFFFFF;
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace platform
