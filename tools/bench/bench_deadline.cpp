// Frame pacing: 1000 frames of 45 ms through armDeadline/waitDeadline on the real clock.
// Prints the lateness past each deadline (mean, p99, max) and the processor time used
// while waiting, as a percent of one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/game_state.h"
#include "core/pacing.h"
#include "platform/clock/steady_clock.h"
#include "tools/bench/cpu_time.h"

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 1000;
    const uint32_t period = 45;
    using clock = std::chrono::steady_clock;
    std::vector<double> lateness;
    lateness.reserve(frames);

    // The tick counter counts whole milliseconds from the clock's origin; lateness is measured
    // against the instant the counter reaches the deadline.
    platform::SteadyClock ticks;
    platform::Install<platform::Clock> steady(ticks);
    auto origin = ticks.origin();
    double cpuStart = cpuSeconds();
    auto wallStart = clock::now();
    for (int i = 0; i < frames; ++i) {
        armDeadline(period);
        uint32_t deadline = game.frameDeadline;
        waitDeadline();
        auto due = origin + std::chrono::milliseconds(deadline);
        lateness.push_back(std::chrono::duration<double, std::milli>(clock::now() - due).count());
    }
    double wall = std::chrono::duration<double>(clock::now() - wallStart).count();
    double cpu = cpuSeconds() - cpuStart;

    std::sort(lateness.begin(), lateness.end());
    double mean = 0;
    for (double v : lateness) mean += v;
    mean /= lateness.size();
    double p99 = lateness[static_cast<size_t>(lateness.size() * 0.99) - 1];
    std::printf("deadline wait: %d frames of %u ms in %.2f s\n", frames, period, wall);
    std::printf("  lateness mean %.3f ms, p99 %.3f ms, max %.3f ms\n", mean, p99, lateness.back());
    std::printf("  cpu %.2f %% of one core (goal: p99 <= 1 ms, cpu <= 3 %%)\n", 100.0 * cpu / wall);
    return 0;
}
