// The eight courses as the game's course records describe them: road model, finish
// section, scale, scenery piece names with their section windows, sky.
#pragma once

#include <string>
#include <vector>

namespace mediagen {

struct PieceGroupSpec {
    bool always = false;
    std::vector<std::string> names;
    std::vector<int> showFrom;
    std::vector<int> hideAfter;
};

struct CourseSpec {
    std::string id;         // "A01"; also the model subfolder
    std::string roadModel;  // "A01_miti.X"
    int finish = 0;
    float scale[3] = {1, 1, 1};
    PieceGroupSpec groups[3];
    std::string sky;  // empty: none
    int seed = 0;      // scenery of the course
    // Sections the player's car starts from in the races on this course (story, free play
    // and the ending drive): the countdown camera swoops in over them.
    std::vector<int> playerStarts;
    int roadSeed = 0;  // shape of the generated road
};

const std::vector<CourseSpec>& courseSpecs();
const CourseSpec* findCourse(const std::string& id);

// Sections every generated road has beyond its finish: the finish sequence and the rivals
// drive on for a while after the line.
constexpr int kSectionsAfterFinish = 48;

}  // namespace mediagen
