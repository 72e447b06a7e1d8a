/*
 * Runs scripted input and a headless window against a virtual clock. ScriptedInput keeps two
 * queues: steps, which onPoll uses up one poll at a time, and timed events kept in tick order,
 * which takeDue hands out once they are due. HeadlessWindowSystem::pumpOne drives both: it takes
 * in every due event, handles one per pump, and polls the steps only when no event waits, where an
 * idle poll may move the clock on to the next event. TestHost::run turns the ProcessEnded thrown
 * at process end into an exit code.
 */
#include "platform/testhost/test_host.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/window/single_instance.h"

namespace platform {

Controls Controls::of(std::initializer_list<Key> held) {
    Controls controls;
    // Keys index the array by their enum value; a key named twice is simply held.
    for (Key key : held) controls.keys[static_cast<int>(key)] = true;
    return controls;
}

// ---------------------------------------------------------------------------------------
// Scripted input

ScriptedInput& ScriptedInput::hold(const Controls& controls, int polls) {
    Step step;
    step.controls = controls;
    // A step with 0 or fewer polls is dropped by onPoll without ever being held.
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
    // With until set, onPoll ignores polls: the step lasts while the clock is before tick, so a
    // tick already passed skips it.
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

ScriptedInput& ScriptedInput::add(const Event& event) {
    tailLeft_ = -1;  // more to come: the idle tail starts again after it
    // Stable in time: events at the same moment keep the order they were given in.
    auto at = events_.end();
    while (at != events_.begin() && std::prev(at)->tick > event.tick) --at;
    // Scanning back from the end stops after the last event with the same or an earlier tick: with
    // ticks 10 and 20 queued, a new 20 goes after the old 20 and a new 15 goes between them.
    events_.insert(at, event);
    return *this;
}

ScriptedInput& ScriptedInput::keyDown(Key key, uint32_t tick, bool alt) {
    return add({Event::KeyDown, tick, key, alt});
}

ScriptedInput& ScriptedInput::keyUp(Key key, uint32_t tick) { return add({Event::KeyUp, tick, key, false}); }

ScriptedInput& ScriptedInput::press(Key key, uint32_t tick, uint32_t heldMs, bool alt) {
    keyDown(key, tick, alt);
    // With heldMs 0 both events share a tick, and add keeps the down before the up.
    return keyUp(key, tick + heldMs);
}

ScriptedInput& ScriptedInput::closeWindow(uint32_t tick) { return add({Event::Close, tick, Key::Enter, false}); }

std::optional<ScriptedInput::Event> ScriptedInput::takeDue(uint32_t now) {
    // Only the front needs checking, because add keeps events_ in tick order.
    if (events_.empty() || events_.front().tick > now) return std::nullopt;
    Event event = events_.front();
    events_.pop_front();
    // Key levels change as the event is taken out, before the pump handles it; alt is passed on
    // only with Enter, the one key handleNext checks it for.
    if (event.kind == Event::KeyDown) keys_.press(event.key, event.alt && event.key == Key::Enter);
    if (event.kind == Event::KeyUp) keys_.release(event.key);
    return event;
}

std::optional<uint32_t> ScriptedInput::nextEventTick() const {
    if (events_.empty()) return std::nullopt;
    return events_.front().tick;
}

void ScriptedInput::holdStep(const Controls& controls) {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        // Only changes are sent: a key held by both steps gets no second press, and a key the new
        // step drops is released.
        if (controls.keys[k] && !current_.keys[k]) keys_.press(static_cast<Key>(k));
        if (!controls.keys[k] && current_.keys[k]) keys_.release(static_cast<Key>(k));
    }
    current_ = controls;
}

bool ScriptedInput::onPoll(uint32_t now, int& exitCode, bool& idle) {
    ++polls_;
    idle = false;
    while (!steps_.empty()) {
        Step& step = steps_.front();
        if (step.quit) {
            exitCode = step.exitCode;
            steps_.pop_front();
            return true;
        }
        // A timed step is over once the clock reaches its tick (until 500 at now 500 is over); a
        // counted step loses one poll per call.
        bool live = step.until ? (*step.until > now) : (step.polls > 0);
        if (live) {
            holdStep(step.controls);
            if (!step.until) --step.polls;
            return false;
        }
        // A finished step is dropped and the next one is tried in the same poll, so a poll never
        // passes with no step holding while steps remain.
        steps_.pop_front();
    }
    // Out of steps: let go of what they held. Events still to come keep the script going;
    // after the last, a while with nothing held, then the window closes.
    holdStep(Controls{});
    idle = true;
    if (!events_.empty()) return false;
    // The tail starts counting only once the events have run out, and add resets it to -1 so a
    // later event starts it again. With idleTail_ 16, sixteen idle polls return false and the
    // seventeenth quits with 0.
    if (tailLeft_ < 0) tailLeft_ = idleTail_;
    if (tailLeft_ == 0) {
        exitCode = 0;
        return true;
    }
    --tailLeft_;
    return false;
}

bool ScriptedInput::keyHeld(Key key) { return keys_.read(key); }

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
    // A second create fails while the window exists; after destroy it can be made again.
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
    shown_ = true;  // as the real window: placing shows it
}

bool HeadlessWindowSystem::workArea(Rect& area) {
    if (!fakeWorkArea) return false;
    area = *fakeWorkArea;
    return true;
}

bool HeadlessWindowSystem::decorationSizes(Borders& borders) {
    borders = {};
    if (!exists_ || !fakeBorders) return false;
    // An uncaptioned window reports no borders but still returns success.
    if (captioned_) borders = *fakeBorders;
    return true;
}

void HeadlessWindowSystem::destroy() {
    exists_ = false;
    destroyed_ = true;
    // The next pumpOne returns this pending quit with code 0.
    postQuit(0);
}

bool HeadlessWindowSystem::takeRaiseRequest() { return instance_ && instance_->takeRaiseRequest(); }

std::string HeadlessWindowSystem::raiseNote() { return instance_ ? instance_->raiseNote() : std::string(); }

// Moves every event that is due at the current clock into the queue at once; pumpOne then handles
// them one per call.
void HeadlessWindowSystem::takeIn() {
    while (auto event = input_.takeDue(clock_.tickCount())) queue_.push_back(*event);
}

// Handles one event taken in before; true when it ends the game.
bool HeadlessWindowSystem::handleNext(int& exitCode) {
    ScriptedInput::Event event = queue_.front();
    queue_.pop_front();
    ++eventsHandled_;
    if (event.kind == ScriptedInput::Event::Close) {
        exitCode = 0;
        return true;
    }
    // Alt+Enter toggles full screen here and counts as a switch; takeDue has already set the key
    // levels.
    if (event.kind == ScriptedInput::Event::KeyDown && event.alt && event.key == Key::Enter) {
        fullscreen_ = !fullscreen_;
        ++fullscreenSwitches_;
    }
    return false;
}

PumpResult HeadlessWindowSystem::pumpOne(int& exitCode) {
    // A second start's request, as the real window system takes it.
    if (takeRaiseRequest()) {
        raise();
        if (!raiseNote().empty()) raiseNotes_.push_back(raiseNote());
        return PumpResult::Dispatched;
    }
    // A posted quit is returned after any raise request but before any queued input.
    if (pendingQuit_) {
        exitCode = *pendingQuit_;
        pendingQuit_.reset();
        return PumpResult::Quit;
    }
    // Pacing is asked at the start of the pump and told by done at the end; an idle poll waits
    // only when it allows.
    const bool mayWait = pacing_.mayWait(clock_.tickCount());
    takeIn();
    PumpResult result = PumpResult::Empty;
    // Queued events come first: steps advance only on pumps with no event waiting, so a step's
    // poll count is a count of pumps without an event.
    if (!queue_.empty()) {
        result = handleNext(exitCode) ? PumpResult::Quit : PumpResult::Dispatched;
    } else {
        bool idle = false;
        if (input_.onPoll(clock_.tickCount(), exitCode, idle)) {
            result = PumpResult::Quit;
        } else if (idle && mayWait) {
            // Waits for the next event as SDL does, for as long as the real pump would.
            uint32_t until = clock_.tickCount() + PollPacing::kIdleWaitMs;
            // The wait ends at the earlier of kIdleWaitMs ahead and the next event, and the signed
            // difference keeps that comparison right when ticks wrap. An event already past due
            // clamps until to now, so the clock never goes back.
            if (auto next = input_.nextEventTick(); next && static_cast<int32_t>(*next - until) < 0)
                until = std::max(*next, clock_.tickCount());
            clock_.waitUntil(until);
            takeIn();
            // Only an event that fell due during the wait is handled; otherwise the pump returns
            // Empty.
            if (!queue_.empty()) result = handleNext(exitCode) ? PumpResult::Quit : PumpResult::Dispatched;
        }
    }
    pacing_.done(clock_.tickCount());
    return result;
}

void HeadlessWindowSystem::present(const FrameView& frame) {
    CapturedFrame captured = captureFrame(frame);
    captured.tick = clock_.tickCount();
    // presented_ counts every frame, kept or not: the first frame has index 0.
    captured.index = presented_++;
    if (onFrame) onFrame(captured);
    // With keepFrames 0 nothing is stored, but onFrame still sees every frame. Otherwise the
    // oldest frames are dropped, so the default 4 keeps indices n-3 to n.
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
        // Only ProcessEnded is caught; any other exception reaches the test.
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
    // A frame with no pixels or an empty size comes back with its size only.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return out;
    out.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    const auto* base = static_cast<const uint8_t*>(frame.pixels);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = base + static_cast<ptrdiff_t>(y) * frame.pitch;
        uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x) {
            switch (frame.format) {
                case PixelFormat::Rgb565: {
                    // 5-6-5 stored little-endian. Widening repeats the top bits: red 31 becomes
                    // 31<<3 | 31>>2 = 255, red 16 becomes 132, and 0 stays 0.
                    uint16_t v = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
                    uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                    dst[x] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
                    break;
                }
                case PixelFormat::Rgb888:
                    // 24-bit pixels store bytes B, G, R, so byte 2 is red.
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
