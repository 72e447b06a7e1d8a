#include <atomic>
#include <condition_variable>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "platform/clock/steady_clock.h"

namespace platform {

namespace {

// How long before a deadline the sleeping wait hands over to a short busy spin. A woken
// sleeper runs within tens of microseconds; the spin covers that without giving the
// processor away (a yield on a busy machine can cost a whole time slice).
constexpr auto kSpinMargin = std::chrono::microseconds(150);
}  // namespace

template <>
Clock& Service<Clock>::fallback() {
    static SteadyClock steady;
    return steady;
}

struct SteadyClock::Timer {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

SteadyClock::SteadyClock() : origin_(std::chrono::steady_clock::now()) {
#ifdef __linux__
    // Ask for precise wake-ups: the default 50 us of timer slack is a third of the spin.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
#endif
}

SteadyClock::~SteadyClock() {
    std::map<TimerId, std::unique_ptr<Timer>> timers;
    {
        std::lock_guard lock(mutex_);
        timers.swap(timers_);
    }
    for (auto& [id, timer] : timers) {
        {
            std::lock_guard lock(timer->mutex);
            timer->stop = true;
        }
        timer->wake.notify_all();
        if (timer->thread.joinable()) timer->thread.join();
    }
}

uint32_t SteadyClock::tickCount() {
    auto elapsed = std::chrono::steady_clock::now() - origin_;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SteadyClock::sleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t SteadyClock::waitUntil(uint32_t deadline) {
    using namespace std::chrono;
    auto now = steady_clock::now();
    auto elapsedMs = duration_cast<milliseconds>(now - origin_).count();
    uint32_t tick = static_cast<uint32_t>(elapsedMs);
    if (!(deadline > tick)) return tick;

    // The tick count reaches the deadline at this instant.
    auto target = origin_ + milliseconds(elapsedMs + static_cast<int64_t>(deadline - tick));
    if (target - now > kSpinMargin) std::this_thread::sleep_until(target - kSpinMargin);
    for (;;) {
        tick = tickCount();
        if (!(deadline > tick)) return tick;
    }
}

TimerId SteadyClock::startPeriodic(uint32_t periodMs, std::function<void()> callback) {
    if (periodMs == 0 || !callback) return 0;
    auto timer = std::make_unique<Timer>();
    Timer* raw = timer.get();
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;
        timers_[id] = std::move(timer);
    }
    raw->thread = std::thread([raw, periodMs, cb = std::move(callback)] {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(raw->mutex);
        for (;;) {
            next += std::chrono::milliseconds(periodMs);
            if (raw->wake.wait_until(lock, next, [raw] { return raw->stop; })) return;
            lock.unlock();
            cb();
            lock.lock();
            if (raw->stop) return;
        }
    });
    return id;
}

void SteadyClock::stopPeriodic(TimerId id) {
    std::unique_ptr<Timer> timer;
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        timer = std::move(it->second);
        timers_.erase(it);
    }
    {
        std::lock_guard lock(timer->mutex);
        timer->stop = true;
    }
    timer->wake.notify_all();
    if (timer->thread.joinable()) timer->thread.join();
}

}  // namespace platform
