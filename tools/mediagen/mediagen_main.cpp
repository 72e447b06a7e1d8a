// Generates the demo media tree: mediagen --out <folder> --recipes <media/recipes>
//   [--only models|sounds|music|pictures|lines] [--threads n] [--list <file>] [--cameras <header>]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/mediagen/lines.h"
#include "tools/mediagen/media_set.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/pictures.h"
#include "tools/mediagen/story_scripts.h"

int main(int argc, char** argv) {
    mediagen::GenerateOptions options;
    std::string only, list;
    mediagen::StoryOptions story;
    // argc counts the program name, so complete flag and value pairs make it odd: "mediagen --out
    // x" gives 3, while a trailing "--out" alone gives 2 and is rejected.
    if (argc % 2 == 0) {
        std::fprintf(stderr, "mediagen: every option takes a value\n");
        return 2;
    }
    // Flags are read strictly in pairs; a value that looks like a flag is taken as a value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--out") options.outputFolder = value;
        else if (flag == "--recipes") options.recipeFolder = value;
        else if (flag == "--only") only = value;
        else if (flag == "--threads") options.threads = std::atoi(value.c_str());
        else if (flag == "--list") list = value;
        else if (flag == "--cameras") options.cameraHeader = value;
        else if (flag == "--story") story.storyFolder = value;
        else if (flag == "--voice-cache") story.voiceCache = value;
        else if (flag == "--story-names") story.namesList = value;
        else {
            std::fprintf(stderr, "mediagen: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (options.outputFolder.empty() || options.recipeFolder.empty()) {
        std::fprintf(stderr, "usage: mediagen --out <folder> --recipes <folder> [--only models|sounds|music|pictures|lines]\n");
        return 2;
    }
    // --only switches each of the five stages on only if it matches, so any other value, such as
    // "story", turns all five off.
    if (!only.empty()) {
        options.models = only == "models";
        options.sounds = only == "sounds";
        options.music = only == "music";
        options.pictures = only == "pictures";
        options.lines = only == "lines";
    }
    std::vector<std::string> errors;
    // Models, sounds and music come first; pictures and driving lines then add to the same list
    // and error lines.
    std::vector<std::string> files = mediagen::generateMedia(options, errors);
    if (options.pictures) {
        std::vector<std::string> rendered = mediagen::generateRendered(options, errors);
        files.insert(files.end(), rendered.begin(), rendered.end());
    }
    if (options.lines) {
        // Driving lines are written directly by path, not through the Sink, and are counted only
        // when the write succeeds.
        for (auto& [rel, bytes] : mediagen::drivingLines()) {
            if (mediagen::writeFileIfChanged(options.outputFolder + "/" + rel, bytes))
                files.push_back(rel);
            else
                errors.push_back("cannot write " + rel);
        }
    }
    // The story stage runs only when --story was given and --only is absent or names "story".
    if (!story.storyFolder.empty() && (only.empty() || only == "story")) {
        story.outputFolder = options.outputFolder;
        story.threads = options.threads;
        std::vector<std::string> storyFiles = mediagen::generateStory(story, errors);
        files.insert(files.end(), storyFiles.begin(), storyFiles.end());
    }
    for (const std::string& e : errors) std::fprintf(stderr, "mediagen: %s\n", e.c_str());
    // The list is written even when errors occurred, with every path that any stage reported.
    if (!list.empty()) {
        std::ofstream out(list, std::ios::trunc);
        for (const std::string& f : files) out << f << '\n';
    }
    std::printf("mediagen: %zu files in %s\n", files.size(), options.outputFolder.c_str());
    // Exit code 0 when nothing failed and 1 when any stage added an error; usage problems returned
    // 2 earlier.
    return errors.empty() ? 0 : 1;
}
