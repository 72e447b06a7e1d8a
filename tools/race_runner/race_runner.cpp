// Runs one race headless on a generated road with generated lines and prints the
// outcome, the race time and a checksum of every car's state per frame. The same options
// give the same figures on every run.
//
//   race_runner [--course N] [--field K] [--car T] [--script] [--per-frame] [--quit-replay F]
//               [--story engine,power,steering,brake,body,boosts] [--media DIR]
//   race_runner --margins --media DIR [--story ...]
//
// Without --media the course is a generated road with lines recorded on it; with it, the
// course models and line files of that media tree. --margins races every story and free
// race of the media tree with the driver and prints by how many frames the leading rival finished
// behind (positive) or ahead of (negative) the player.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "race/race_setup.h"
#include "race_testkit.h"

namespace {

uint64_t combine(const std::vector<uint64_t>& frames) {
    uint64_t hash = 14695981039346656037ull;
    for (uint64_t frame : frames) {
        hash ^= frame;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Every story race (full field) and every free-play race (one rival; the player's car type
// cycles through the eight) with the driver as the player; one line per race.
int printMargins(racekit::RunOptions options, const std::string& media) {
    options.realCourse = true;
    const int courses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 27};
    for (int course : courses) {
        options.courseId = course;
        options.fieldKind = course >= 20 ? 1 : 2;
        options.carType = course >= 20 ? course - 20 : 0;
        racekit::RunResult r = racekit::runFixtureRace(options, media);
        if (!r.setUp) {
            std::printf("course %d: set-up failed\n", course);
            return 1;
        }
        const CourseRecord* record = courseForId(course);
        racekit::FinishMargin m = racekit::finishMargin(r, record ? record->finishSection : 0);
        std::printf("course %d outcome %d player %d frames (%d at a wall) ", course,
                    r.outcome ? static_cast<int>(*r.outcome) : -1, m.playerFrame,
                    m.playerWallFrames);
        if (m.rivalFrame >= 0)
            std::printf("rival %d frames margin %+d\n", m.rivalFrame, m.rivalFrame - m.playerFrame);
        else
            std::printf("rival %d sections short at the end\n", m.rivalShort);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    racekit::RunOptions options;
    bool perFrame = false;
    bool margins = false;
    std::string media;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto number = [&](int& out) {
            if (i + 1 >= argc) return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        bool ok = true;
        if (arg == "--course") ok = number(options.courseId);
        else if (arg == "--field") ok = number(options.fieldKind);
        else if (arg == "--car") ok = number(options.carType);
        else if (arg == "--quit-replay") ok = number(options.quitOnReplayFrame);
        else if (arg == "--script") options.useBot = false;
        else if (arg == "--story" && i + 1 < argc)
            ok = std::sscanf(argv[++i], "%d,%d,%d,%d,%d,%d", &options.story[0], &options.story[1],
                             &options.story[2], &options.story[3], &options.story[4],
                             &options.story[5]) == 6;
        else if (arg == "--per-frame") perFrame = true;
        else if (arg == "--margins") margins = true;
        else if (arg == "--media" && i + 1 < argc) media = argv[++i];
        else if (arg == "--render-scale" && i + 1 < argc) ok = parseRenderScale(argv[++i], options.display.renderScale);
        else if (arg == "--wide" && i + 1 < argc) ok = parseWideView(argv[++i], options.display.wide);
        else if (arg == "--smooth" && i + 1 < argc)
            ok = parseInBetweenRate(argv[++i], options.display.inBetweenRate);
        else ok = false;
        if (!ok) {
            std::fprintf(stderr,
                         "usage: race_runner [--course N] [--field K] [--car T] [--script] "
                         "[--per-frame] [--quit-replay F] [--story e,p,s,b,b,n] [--media DIR] "
                         "[--render-scale N] [--wide 16:9|16:10|21:9] [--smooth HZ]\n");
            return 2;
        }
    }
    if (!media.empty()) {
        // The race makes each course folder the working folder before loading its models, so
        // a folder named relative to where the runner started would no longer be found.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(media, ec);
        if (!ec) media = absolute.string();
    }
    if (margins) {
        if (media.empty()) {
            std::fprintf(stderr, "--margins needs --media DIR\n");
            return 2;
        }
        if (media.back() != '/') media += '/';
        return printMargins(options, media);
    }
    if (!media.empty()) {
        // A media tree of its own: its course models and driving lines.
        if (media.back() != '/') media += '/';
        options.realCourse = true;
    }
    std::string folder = media.empty() ? racekit::makeTempFolder() : media;
    if (folder.empty() || (media.empty() && !racekit::writeCourseLines(folder, options.courseId))) {
        std::fprintf(stderr, "cannot write the lines of course %d\n", options.courseId);
        if (media.empty()) racekit::removeFolder(folder);
        return 1;
    }
    racekit::RunResult result = racekit::runFixtureRace(options, folder);
    if (media.empty()) racekit::removeFolder(folder);
    if (!result.setUp) {
        std::printf("course %d: set-up failed\n", options.courseId);
        return 1;
    }
    if (perFrame) {
        for (size_t f = 0; f < result.firstPass.size(); ++f)
            std::printf("race %zu %016llx\n", f, static_cast<unsigned long long>(result.firstPass[f]));
        for (size_t f = 0; f < result.replayPass.size(); ++f)
            std::printf("replay %zu %016llx\n", f,
                        static_cast<unsigned long long>(result.replayPass[f]));
    }
    std::printf("course %d field %d cars %d\n", options.courseId, options.fieldKind, result.carCount);
    std::printf("outcome %d\n", result.outcome ? static_cast<int>(*result.outcome) : -1);
    std::printf("time %d%d%d.%d\n", result.lastTime[0], result.lastTime[1], result.lastTime[2],
                result.lastTime[3]);
    std::printf("race frames %zu checksum %016llx\n", result.firstPass.size(),
                static_cast<unsigned long long>(combine(result.firstPass)));
    std::printf("replay frames %zu checksum %016llx\n", result.replayPass.size(),
                static_cast<unsigned long long>(combine(result.replayPass)));
    bool same = result.replayPass.empty() || result.replayPass == result.firstPass;
    std::printf("replay matches race: %s\n", result.replayPass.empty() ? "no replay" : same ? "yes" : "NO");
    return 0;
}
