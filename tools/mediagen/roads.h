// Course roads: the chain of four-corner faces the race sections, built from a smooth
// centre line. Everything here is in world units (after the course scale); the model file
// stores the same points divided by the scale.
#pragma once

#include <string>
#include <vector>

#include "tools/mediagen/course_tables.h"
#include "tools/mediagen/xfile_writer.h"

namespace mediagen {

struct RoadLayout {
    const CourseSpec* course = nullptr;
    float halfWidth = 5.5f;
    std::vector<Vec3> centre;      // one per edge
    std::vector<float> heading;    // degrees, 0 along +z, 90 along +x, per edge
    std::vector<Vec3> left;        // left and right point of every edge
    std::vector<Vec3> right;
    int edgeCount() const { return static_cast<int>(centre.size()); }
};

// The section table the road is built to give: section k spans edge k to edge k + 1.
struct IntendedSection {
    int idA = 0, idB = 0;  // mesh vertex indices of the left and right point
    Vec3 a, b;             // world coordinates
    float headingLeft = 0, headingRight = 0;  // degrees of A->A' and B->B', in [0, 360)
};

RoadLayout buildRoad(const CourseSpec& course);
std::vector<IntendedSection> intendedSections(const RoadLayout& road);

// The road model: one top-level mesh whose face k has the corners A_k, A_k+1, B_k+1, B_k
// (left near, left far, right far, right near), so that it faces up. Vertex 2k is edge k's
// left point and 2k + 1 its right point.
XFile roadModel(const RoadLayout& road);

// Heading of the direction from a to b in the x-z plane, degrees in [0, 360).
float headingBetween(Vec3 a, Vec3 b);

// World point -> model point of a course (undoes the course scale).
Vec3 toModel(const CourseSpec& course, Vec3 world);

}  // namespace mediagen
