// How long the demo media take to generate, stage by stage, and how big they are. The build
// runs the whole generation every time the generator changes; it must stay well under a
// minute on two cores.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/mediagen/media_set.h"
#include "tools/mediagen/lines.h"
#include "tools/mediagen/pictures.h"

int main(int argc, char** argv) {
    std::string recipes = argc > 1 ? argv[1] : "media/recipes";
    std::string out = (std::filesystem::temp_directory_path() / "velmor_bench_media").string();
    // Clears leftovers from an earlier run; each stage also clears the folder again before it
    // starts.
    std::filesystem::remove_all(out);
    struct Stage {
        const char* name;
        bool models, sounds, music, pictures;
    };
    // Each stage runs once on one thread and once on two, which shows what the second core gains.
    for (int threads : {1, 2}) {
        for (Stage s : {Stage{"models", true, false, false, false}, Stage{"sounds", false, true, false, false},
                        Stage{"music", false, false, true, false}, Stage{"pictures", false, false, false, true}}) {
            mediagen::GenerateOptions o;
            o.outputFolder = out;
            o.recipeFolder = recipes;
            o.models = s.models;
            o.sounds = s.sounds;
            o.music = s.music;
            o.threads = threads;
            std::filesystem::remove_all(out);
            std::vector<std::string> errors;
            auto start = std::chrono::steady_clock::now();
            // The pictures stage goes through generateRendered. Each of the other three stages
            // sets exactly one of models, sounds and music and goes through generateMedia.
            auto files = s.pictures ? mediagen::generateRendered(o, errors) : mediagen::generateMedia(o, errors);
            double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            uintmax_t bytes = 0;
            // Sizes are read from disk, so the returned names are treated as paths relative to the
            // output folder.
            for (const auto& f : files) bytes += std::filesystem::file_size(out + "/" + f);
            // Errors only add a mark to the line, so a stage that failed is still timed and sized.
            std::printf("%-8s threads %d: %6.2f s, %4zu files, %7.1f MB%s\n", s.name, threads, secs, files.size(),
                        static_cast<double>(bytes) / 1e6, errors.empty() ? "" : " (errors)");
        }
    }
    {
        auto start = std::chrono::steady_clock::now();
        // Driving lines are produced in memory rather than written, so their size is the sum of
        // the second member of each returned pair. They are timed on one thread only.
        auto lines = mediagen::drivingLines();
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        size_t bytes = 0;
        for (auto& l : lines) bytes += l.second.size();
        std::printf("lines    threads 1: %6.2f s, %4zu files, %7.1f MB\n", secs, lines.size(), static_cast<double>(bytes) / 1e6);
    }
    std::filesystem::remove_all(out);
    return 0;
}
