// Outlined text: the cost of one story line (drawText at height 20, nine passes) on a 640 x
// 480 surface of each depth, the first time (glyphs not yet rendered) and afterwards.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "l10n/text_bridge.h"
#include "platform/surface/surface.h"
#include "render/draw_text.h"

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    using clock = std::chrono::steady_clock;
    std::string line;
    toGameText("第一章　夜晚的城市高速公路，赛车故事开始了。你好世界测试文字 Velmor 1999", line);
    std::printf("drawText, height 20, %zu bytes of text\n", line.size());
    bool first = true;
    for (auto format : {platform::PixelFormat::Rgb565, platform::PixelFormat::Rgb888,
                        platform::PixelFormat::Xrgb8888}) {
        Surface* s = platform::makeSurface(640, 480, format);
        auto start = clock::now();
        drawText(s, 20, 24, 456, line.c_str());
        double cold = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        start = clock::now();
        for (int i = 0; i < runs; ++i) drawText(s, 20, 24, 456, line.c_str());
        double warm = std::chrono::duration<double, std::milli>(clock::now() - start).count() / runs;
        std::printf("  %2d bits: %s %.3f ms, then %.3f ms per line\n",
                    platform::bitsPerPixel(format), first ? "first line" : "first line (glyphs cached)",
                    cold, warm);
        first = false;
        platform::destroySurface(s);
    }
    return 0;
}
