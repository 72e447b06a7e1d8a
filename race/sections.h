// The section table built from the road model: point location, road height with the fall
// after a section change.
#pragma once

#include "race/race_records.h"

// Builds the section table from n build vertices (four per road face). Returns the
// section count (also stored with the table); 0 when there is no face.
int buildSections(BuildVertex* vertices, int n);

// A section for reading: out-of-range indices give an all-zero section.
const CourseSection& sectionAt(int index);

int locateSection(int hint, float x, float z);
int locateCar(const CarRecord& car, float x, float z);
float plainRoadHeight(int section, float x, float z);
float roadHeight(CarRecord& car, float x, float z);
extern const float kFallTable[32];
