// The millisecond clock, sleeps and periodic timers the game paces itself with.
// The game sees only this interface; the real one runs on the steady clock, the test
// host swaps in a virtual clock on which every wait returns at once.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/service.h"

namespace platform {

using TimerId = uint32_t;

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds on a steady clock, wrapping at 2^32 like a tick counter.
    virtual uint32_t tickCount() = 0;

    // Gives up the processor for at least `ms` milliseconds.
    virtual void sleepMs(uint32_t ms) = 0;

    // Returns once tickCount() is no longer below `deadline` (plain unsigned compare, so a
    // deadline that wrapped past zero returns at once). Returns the tick count read last.
    virtual uint32_t waitUntil(uint32_t deadline) = 0;

    // A periodic timer: `callback` runs every `periodMs` ms, first after `periodMs`, on a
    // thread of the clock's own (virtual clock: on the thread that advances time).
    // Returns 0 on failure.
    virtual TimerId startPeriodic(uint32_t periodMs, std::function<void()> callback) = 0;

    // Stops a timer; when it returns the callback is not running and never runs again.
    // Unknown ids and 0 are ignored. Must not be called from the timer's own callback.
    virtual void stopPeriodic(TimerId id) = 0;
};

// The steady clock, unless another is installed (the test host's virtual clock).
template <>
Clock& Service<Clock>::fallback();
inline Clock& clock() { return Service<Clock>::get(); }

}  // namespace platform
