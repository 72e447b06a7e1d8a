// What the race benchmarks share: wall-clock milliseconds, the median of samples, and the
// generated media folder they race on (the argument, or build/media beside the program).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/process_state.h"
#include "race/race_tables.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millis(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The media folder ending in '/', with the game pointed at it and its tables built; empty
// (and said why) when it holds no generated media.
inline std::string useRaceMedia(int argc, char** argv) {
    std::filesystem::path media = argc > 1 ? std::filesystem::path(argv[1])
                                           : std::filesystem::path(argv[0]).parent_path().parent_path() / "media";
    if (!std::filesystem::exists(media / "XXX" / "A04")) {
        std::fprintf(stderr, "no generated media in %s (give the folder as the argument)\n", media.string().c_str());
        return {};
    }
    std::string folder = std::filesystem::absolute(media).string() + "/";
    platform::resetProcessState();
    layerPaths.moduleFolder = folder;
    layerPaths.userFolder = folder;
    layerPaths.resourceFolder = folder;
    buildEngineCurves();
    buildTrigTables();
    return folder;
}

}  // namespace bench
