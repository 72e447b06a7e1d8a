// The real clock: std::chrono::steady_clock, with waits that sleep instead of spinning.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/clock/clock.h"

namespace platform {

class SteadyClock final : public Clock {
public:
    SteadyClock();
    ~SteadyClock() override;

    uint32_t tickCount() override;
    void sleepMs(uint32_t ms) override;
    uint32_t waitUntil(uint32_t deadline) override;
    TimerId startPeriodic(uint32_t periodMs, std::function<void()> callback) override;
    void stopPeriodic(TimerId id) override;

    // The instant the tick count was 0.
    std::chrono::steady_clock::time_point origin() const { return origin_; }

private:
    struct Timer;
    std::chrono::steady_clock::time_point origin_;
    std::mutex mutex_;
    std::map<TimerId, std::unique_ptr<Timer>> timers_;
    TimerId nextId_ = 1;
};

}  // namespace platform
