// Replay camera rows of the courses, fitted to the generated roads (A01 keeps its own
// fixed rows), and the C++ header that carries them into the program.
#pragma once

#include <string>
#include <vector>

#include "tools/mediagen/roads.h"

namespace mediagen {

struct CameraRow {
    int mode = 9;          // 0 fixed at (x, y, z), 1 beside the car, 2 behind it on x, 9 empty
    int untilSection = 0;  // the row serves sections below this
    float x = 0, y = 0, z = 0;
};

constexpr int kCameraRows = 40;

// At most 40 rows ordered by untilSection, the last used one with 999.
std::vector<CameraRow> cameraRows(const RoadLayout& road);

// "course_cameras.h": a table of 40 rows per course (unused rows mode 9).
std::string cameraTablesHeader();

}  // namespace mediagen
