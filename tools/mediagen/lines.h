// Driving lines: recorded by driving the game's own car physics round each generated road
// with an autopilot (the race kit's recorder), one point a frame, from section 0 to the
// end of the road, as the plain arrays of 24-byte points the race reads. Each line is
// driven by the car and tuning of the rival the races set on it, so that the power steps
// it records are the ones that rival's engine reaches.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mediagen/roads.h"

struct LinePoint;

namespace mediagen {

struct LineSpec {
    std::string file;    // "r00_00.dat"
    std::string course;  // the road it is recorded on
    int row;             // car row of the recording car
    float lane;          // units right of the centre line
    int tuning[6];       // engine class, power, steering, brake, body, boosts of that car
    int powerCap = 0;    // > 0: the recording driver holds the power step at or below it
};

// Every line file the race tables name, with the road each is driven on.
const std::vector<LineSpec>& lineSpecs();

// Builds the race's section table from a generated road (the same faces as its model).
// Returns the section count.
int buildRaceSections(const RoadLayout& road);

// Records one line on the current section table; the points, as many as were driven.
std::vector<LinePoint> recordDrivingLine(const LineSpec& spec);

// The file bytes of a line: little-endian records, no header.
std::string encodeLine(const std::vector<LinePoint>& points);

// (path relative to the media folder, bytes) of every line file.
std::vector<std::pair<std::string, std::string>> drivingLines();

}  // namespace mediagen
