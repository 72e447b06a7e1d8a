// The whole generated media tree: which files exist, and writing them under one folder.
#pragma once

#include <string>
#include <vector>

namespace mediagen {

struct GenerateOptions {
    std::string outputFolder;   // e.g. build/media
    std::string recipeFolder;   // media/recipes of the source tree
    std::string cameraHeader;   // where to write course_cameras.h (none when empty)
    bool models = true;
    bool sounds = true;
    bool music = true;
    bool pictures = true;  // pictures and the opening movie (mediagen_render)
    bool lines = true;     // driving lines (mediagen_lines)
    int threads = 2;
};

// Writes everything; returns the files written or kept (paths relative to the output
// folder, '/' separated) and adds a line to `errors` for everything that failed.
std::vector<std::string> generateMedia(const GenerateOptions& options, std::vector<std::string>& errors);

}  // namespace mediagen
