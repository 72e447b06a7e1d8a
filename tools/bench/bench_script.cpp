// The story text window: the work of one scroll step (three per line, each given 20 ms) and
// of a whole line with its drawing, at each screen depth, on the test host's virtual clock so
// the waits cost nothing; and reading every script of a media tree into display lines.
//   bench_script [media folder] [lines]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "l10n/text_bridge.h"
#include "platform/testhost/test_host.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "story/script_engine.h"
#include "story/text_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void scrollFigures(int lines) {
    std::string line;
    // Converts a fixed sentence into the game's text form once; each depth shows the same bytes.
    toGameText("巷子尽头，一间小车库还亮着灯。卷帘门半开着，里面传来扳手落地的声音。", line);
    for (int bits : {16, 24, 32}) {
        // A fresh test host for each depth; keepFrames 0 keeps no shown frames.
        platform::TestHost host;
        host.window().keepFrames = 0;
        // A depth without a display or work surfaces is reported and skipped.
        if (!startDirectDraw(bits, 0) || !createWorkSurfaces()) {
            std::printf("  %d bits: no display\n", bits);
            continue;
        }
        Surface* layer = createSurface(640, 480, 1);
        Surface* composite = createSurface(640, 480, 1);
        fillSurface(layer, 0);
        auto start = Clock::now();
        // Full lines, each with its drawing: the per-line figure.
        for (int i = 0; i < lines; ++i) showLine(line.data(), static_cast<int>(line.size()), layer, composite);
        double perLine = msSince(start) / lines;
        start = Clock::now();
        // Zero-length lines leave only the scroll; the total over lines and three steps gives one
        // step: 200 lines in 60 ms make 0.1 ms per step.
        for (int i = 0; i < lines; ++i) showLine(line.data(), 0, layer, composite);
        double perStep = msSince(start) / lines / 3;
        std::printf("  %d bits: %.3f ms per scroll step (budget 20 ms), %.3f ms per drawn line\n", bits,
                    perStep, perLine);
        releaseSurface(layer);
        releaseSurface(composite);
        releaseWorkSurfaces();
        releaseDisplay();
    }
}

void parseFigures(const std::string& media) {
    std::vector<std::string> files;
    const std::string sys = media + "/SYS";
    if (!std::filesystem::is_directory(sys)) {
        std::printf("no scripts: %s is not a folder\n", sys.c_str());
        return;
    }
    for (const auto& e : std::filesystem::directory_iterator(sys)) {
        // Only files whose names begin with "tx" are read; rfind at position 0 tests the prefix.
        if (e.path().filename().string().rfind("tx", 0) != 0) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // One table of kMaxScriptLines entries reused for every script.
    std::vector<ScriptLine> table(kMaxScriptLines);
    size_t bytes = 0;
    int lines = 0;
    const int rounds = 20;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const auto& f : files) {
            LoadedScript s = expandScript(f.data(), f.size(), 1);
            const char* block = s.begin();
            // When the script holds "#T\r\n", its lines start just after those four characters;
            // otherwise the whole text is read.
            const size_t at = std::string_view(s.begin(), s.length).find("#T\r\n");
            if (at != std::string_view::npos) block += at + 4;
            lines += buildLineTable(block, s.end(), table.data(), kMaxScriptLines);
            bytes += f.size();
        }
    }
    // Time, bytes and lines are all averages over the 20 rounds.
    double ms = msSince(start) / rounds;
    std::printf("  %zu scripts, %zu bytes, %d display lines: %.3f ms to read them all "
                "(the table of 8192 lines cleared for each)\n",
                files.size(), bytes / rounds, lines / rounds, ms);
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults: build/media and 200 lines.
    const std::string media = argc > 1 ? argv[1] : "build/media";
    const int lines = argc > 2 ? std::atoi(argv[2]) : 200;
    std::printf("text window scroll, %d lines\n", lines);
    scrollFigures(lines);
    std::printf("script reading, %s\n", media.c_str());
    parseFigures(media);
    return 0;
}
