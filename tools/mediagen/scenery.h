// Scenery of a course: the visible road (group 1), walls and lamps (group 2), the city
// beside the expressway (group 3), each split into the course's pieces by section windows,
// and the night sky panorama.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mediagen/roads.h"

namespace mediagen {

// Where a course has tunnels (first and last face, both included) and bridges crossing
// over it (faces).
struct CourseFeatures {
    std::vector<std::pair<int, int>> tunnels;
    std::vector<int> overpasses;
    bool inTunnel(int face) const;
};
CourseFeatures courseFeatures(const RoadLayout& road);

// For every piece of a group, the road faces (face j spans edge j to j + 1) it draws. A
// face goes to a piece that is visible from well before the face until the player has
// passed it, so that the road ahead is always there.
std::vector<std::vector<int>> assignSections(const PieceGroupSpec& group, int faceCount);

// detail 1: the standard models; 2: the high-detail set.
std::vector<std::pair<std::string, XFile>> sceneryPieces(const RoadLayout& road, int detail);

// One building of the city group: a box of half sizes around its centre, turned to a
// heading (degrees, 0 along +z), in world units.
struct BuildingBox {
    Vec3 centre;
    Vec3 half;
    float headingDeg = 0;
    bool contains(Vec3 p) const;
};
// Every box the city pieces of a course are built from (the same ones sceneryPieces draws).
std::vector<BuildingBox> buildingBoxes(const RoadLayout& road, int detail);

// The countdown camera comes in over the player's start from up to 45 units in -x, 90 in -z
// and 38 up, aiming at the car; the race's car rolls on meanwhile. These are the x-z lines
// from camera to car over that swoop, for every start of the course, which no building may
// stand in.
struct SightLine {
    Vec3 camera, car;
};
std::vector<SightLine> countdownSightLines(const RoadLayout& road);

// The sky panorama placed in front of the camera (only for courses that have one).
XFile skyModel(const RoadLayout& road, int detail);

}  // namespace mediagen
