// Cross-fade cost: one full-screen (640 x 480) blend step and one checkerboard half-step at
// 16, 24 and 32 bits, with the vector kernels and with the scalar ones. Prints the median
// and the best of many runs in milliseconds. The screen copy itself is not included.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/surface/surface.h"
#include "render/blend_rows.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/surfaces.h"

namespace {

// Runs `step` `runs` times, passing the run index so each call can vary its inputs, then sorts the
// times. The median is element size/2, which is the upper middle for an even count (200 runs gives
// index 100), and the best is the first element.
template <typename F>
void measure(const char* what, int runs, F step) {
    using clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto start = clock::now();
        step(i);
        ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-44s median %7.3f ms   best %7.3f ms\n", what, ms[ms.size() / 2], ms.front());
}

}  // namespace

int main(int argc, char** argv) {
    // A missing, zero or unparseable count becomes 1 through std::max, so measure never sorts an
    // empty vector.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::printf("cross-fade, 640 x 480, %d runs each; vector unit: %s\n", runs,
                blendrows::vectorUnit() ? "yes" : "no");
    for (int bits : {16, 24, 32}) {
        if (!startDirectDraw(bits, 0)) return 1;
        Surface* before = createSurface(640, 480, 1);
        Surface* work = createSurface(640, 480, 1);
        Surface* source = createSurface(640, 480, 1);
        Surface* screen = createSurface(640, 480, 1);  // stands in for the screen
        // A fixed seed means every depth and every kernel choice blends the same random pixel
        // bytes, so their times are comparable.
        std::mt19937 random(1);
        for (Surface* s : {before, source}) {
            for (auto& byte : s->memory) byte = static_cast<uint8_t>(random());
        }
        const SourceRect all{0, 0, 640, 480};
        for (bool vector : {true, false}) {
            // Scalar kernels are always measured, and vector ones only when the unit is present.
            if (vector && !blendrows::vectorUnit()) continue;
            blendrows::useVector(vector);
            std::printf("%d bits, %s kernels\n", bits, vector ? "vector" : "scalar");
            measure("blendRect (one full step's blend)", runs,
                    [&](int i) { blendRect(work, 0, 0, source, all, 2 + i % 98); });
            measure("full step: refresh work + blendRect", runs, [&](int i) {
                // Copying `before` back first makes each step blend onto the same picture rather
                // than onto the previous result.
                copySurface(work, 0, 0, before, 0);
                blendRect(work, 0, 0, source, all, 2 + i % 98);
            });
            measure("half-step: blendHalf + copyHalf", runs, [&](int i) {
                // The last argument alternates 0 and 1, so consecutive runs cover both
                // checkerboard halves, while the level cycles through 5..94.
                blendHalf(work, 0, 0, source, 0, 0, 640, 480, 5 + i % 90, i % 2);
                copyHalf(screen, 0, 0, work, 0, 0, 640, 480, i % 2);
            });
        }
        // Puts back the vector selection after the scalar pass.
        blendrows::useVector(true);
        for (Surface* s : {before, work, source, screen}) releaseSurface(s);
        releaseDisplay();
    }
    return 0;
}
