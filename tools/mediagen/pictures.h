// Pictures that carry no text of their own: the opening background, the black scene
// picture, the course and car pictures and their thumbnail sheets (the game writes names
// and descriptions on them), the loading picture, the records board and the choice
// cursor. The views are drawn with the game's own 3D engine from the generated courses.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mediagen/media_set.h"

namespace mediagen {

// Writes the pictures and the opening movie under the options' output folder; returns the
// files written or kept, and adds a line to `errors` for everything that failed.
std::vector<std::string> generateRendered(const GenerateOptions& options, std::vector<std::string>& errors);

// (path relative to the media folder, file bytes).
std::vector<std::pair<std::string, std::string>> plainPictures();

}  // namespace mediagen
