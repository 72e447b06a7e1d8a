/*
 * Simulated clock in which time moves only when asked: sleeps and waits call advance, which fires
 * due periodic timers on the calling thread in due order. now_ is the wrapping 32-bit tick and
 * total_ a 64-bit running time for due times; both move together, and hook_ gets each new tick.
 */
#include "platform/clock/virtual_clock.h"

namespace platform {

uint32_t VirtualClock::tickCount() { return now_; }

void VirtualClock::sleepMs(uint32_t ms) { advance(ms); }

uint32_t VirtualClock::waitUntil(uint32_t deadline) {
    // A deadline at or below now_ returns at once; now_ 100 and deadline 150 advance by 50.
    if (deadline > now_) advance(deadline - now_);
    return now_;
}

TimerId VirtualClock::startPeriodic(uint32_t periodMs, std::function<void()> callback) {
    if (periodMs == 0 || !callback) return 0;
    TimerId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    // The first firing comes one period after the current total: total_ 1000 and period 16 give
    // due 1016.
    timers_[id] = Timer{periodMs, total_ + periodMs, std::move(callback)};
    return id;
}

void VirtualClock::stopPeriodic(TimerId id) { timers_.erase(id); }

void VirtualClock::advance(uint32_t ms) {
    const uint64_t end = total_ + ms;
    // Fire due timers in time order; a callback may start or stop timers, so look again
    // after each one.
    for (;;) {
        auto earliest = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= end &&
                (earliest == timers_.end() || it->second.due < earliest->second.due)) {
                earliest = it;
            }
        }
        if (earliest == timers_.end()) break;
        // Time is moved up to the due instant first, so the callback reads that tick.
        now_ += static_cast<uint32_t>(earliest->second.due - total_);
        total_ = earliest->second.due;
        earliest->second.due += earliest->second.period;
        TimerId id = earliest->first;
        auto callback = earliest->second.callback;  // the callback may stop its own timer
        callback();
        (void)id;
    }
    // Whatever remains after the last due timer is added last.
    now_ += static_cast<uint32_t>(end - total_);
    total_ = end;
    if (hook_) hook_(now_);
}

}  // namespace platform
