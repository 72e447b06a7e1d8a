// Course geometry: the section table built from the road model, point location, road
// height with the fall after a section change, walls, car boxes and car contact, and the
// scenery pieces switched by the player's section.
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

void wallResponse(CarRecord& car);
void wallSpeedLoss(CarRecord& car);
void updateBox(CarRecord& car);
bool boxesTouch(const CarRecord& first, const CarRecord& second);
void carContact(CarRecord& first, CarRecord& second, RaceRecord& race);

// Course models: the road's sections, the pieces and the sky. 1 on success.
int loadCourseModels(CourseRecord& course);
void releaseCourse(CourseRecord& course);
void initPieceVisibility(CourseRecord& course);
void updatePieceVisibility(CourseRecord& course, int playerSection);
void drawCourse(CourseRecord& course, const CarRecord& player);
