// The generators' work spread over threads, run under ThreadSanitizer: results gathered per
// job, bools included (packed into shared bytes they would race), and every job run once.
#include <atomic>
#include <cstdio>
#include <vector>

#include "tools/mediagen/parallel.h"

int main() {
    int failures = 0;
    for (int threads : {1, 3, 8}) {
        for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{4096}}) {
            std::vector<std::atomic<int>> runs(count);
            const std::vector<bool> odd =
                mediagen::parallelMap<bool>(threads, count, [&](size_t i) {
                    runs[i]++;
                    return i % 2 == 1;
                });
            bool right = odd.size() == count;
            for (size_t i = 0; right && i < count; ++i)
                right = odd[i] == (i % 2 == 1) && runs[i] == 1;
            if (!right) {
                std::fprintf(stderr,
                             "%d threads, %zu jobs: results out of place or jobs not run once\n",
                             threads, count);
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
