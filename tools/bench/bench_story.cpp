// How long the story takes to generate: scripts alone, voices spoken with an
// empty cache (a first build) and with a full one (every later build), on 1 and 2 threads.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/mediagen/story_scripts.h"

int main(int argc, char** argv) {
    std::string media = argc > 1 ? argv[1] : "media";
    std::string out = (std::filesystem::temp_directory_path() / "velmor_bench_story").string();
    auto run = [&](const char* what, int threads, bool voices, bool clearCache) {
        if (clearCache) std::filesystem::remove_all(out);
        mediagen::StoryOptions o;
        o.storyFolder = media + "/story";
        o.outputFolder = out;
        o.voiceCache = voices ? out + "/cache" : "";
        o.espeak = voices ? "espeak-ng" : "/nonexistent";
        o.threads = threads;
        std::vector<std::string> errors;
        auto t0 = std::chrono::steady_clock::now();
        auto files = mediagen::generateStory(o, errors);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%-24s threads %d: %8.1f ms, %zu files, %zu errors\n", what, threads, ms, files.size(),
                    voices ? errors.size() : size_t{0});
    };
    for (int threads : {1, 2}) {
        run("scripts only", threads, false, true);
        run("voices, empty cache", threads, true, true);
        run("voices, full cache", threads, true, false);
    }
    std::filesystem::remove_all(out);
    return 0;
}
