// A clock for tests: time only moves when somebody waits or sleeps, and then it jumps.
// Periodic timers fire synchronously while time is advanced, in due order, so a test that
// runs a screen for a minute of game time sees every timer tick exactly when it was due.
#pragma once

#include <functional>
#include <map>

#include "platform/clock/clock.h"

namespace platform {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}

    uint32_t tickCount() override;
    void sleepMs(uint32_t ms) override;
    uint32_t waitUntil(uint32_t deadline) override;
    TimerId startPeriodic(uint32_t periodMs, std::function<void()> callback) override;
    void stopPeriodic(TimerId id) override;

    // Moves time forward, firing timers that fall due on the way.
    void advance(uint32_t ms);
    void set(uint32_t now) { now_ = now; }

    // Called after every advance with the new time (the test host hooks audio pulls here).
    void setAdvanceHook(std::function<void(uint32_t)> hook) { hook_ = std::move(hook); }

    uint64_t totalAdvanced() const { return total_; }
    int activeTimers() const { return static_cast<int>(timers_.size()); }

private:
    struct Timer {
        uint32_t period;
        uint64_t due;  // on the unwrapped time line
        std::function<void()> callback;
    };
    uint32_t now_;
    uint64_t total_ = 0;  // unwrapped ms advanced since construction
    std::map<TimerId, Timer> timers_;
    TimerId nextId_ = 1;
    std::function<void(uint32_t)> hook_;
};

}  // namespace platform
