// Pictures that need no text: the opening background and the black scene picture. They are
// drawn with the game's own 3D engine from the generated courses.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mediagen {

// (path relative to the media folder, file bytes).
std::vector<std::pair<std::string, std::string>> plainPictures();

}  // namespace mediagen
