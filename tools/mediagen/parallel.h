// The generators' one way of spreading work over threads: jobs taken in turn from a shared
// counter, so long and short jobs even out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

namespace mediagen {

// Runs job(i) for every i in 0..count-1 on up to `threads` threads and returns when all
// are done.
template <class Job>
void parallelFor(int threads, size_t count, Job job) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    const size_t workers =
        std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(1, threads)), count));
    for (size_t t = 0; t < workers; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) job(i);
        });
    for (std::thread& th : pool) th.join();
}

// The same, gathering what each job returns in the order of the jobs. Every job writes a
// result object of its own while the threads run (a std::vector<bool> would pack neighbours
// into one byte, and two threads writing neighbours would race).
template <class Result, class Job>
std::vector<Result> parallelMap(int threads, size_t count, Job job) {
    std::vector<std::optional<Result>> slots(count);
    parallelFor(threads, count, [&](size_t i) { slots[i].emplace(job(i)); });
    std::vector<Result> results;
    results.reserve(count);
    for (std::optional<Result>& slot : slots) results.push_back(std::move(*slot));
    return results;
}

}  // namespace mediagen
