// The course's models: the road's sections, the scenery pieces and the sky, and the pieces
// switched on and off by the player's section.
#pragma once

#include "race/race_records.h"

// 1 on success.
int loadCourseModels(CourseRecord& course);
void releaseCourse(CourseRecord& course);
void initPieceVisibility(CourseRecord& course);
void updatePieceVisibility(CourseRecord& course, int playerSection);
void drawCourse(CourseRecord& course, const CarRecord& player);
