// Loading the course's road and scenery through the model reader, from the course folder
// (which becomes the working folder and the texture search path while a model loads).
#pragma once

#include "race/race_records.h"

// The road model scaled by the course scale: every face's four corners in face order, with
// corners at the same place numbered as one vertex. False when it cannot be loaded or a
// face is not a quad; a road of more than `capacity` corners keeps its first faces.
bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity, int& count);
// A scenery piece or the sky, at the origin with the course scale; none when it cannot be
// loaded.
ModelObject* loadCourseModel(const CourseRecord& course, const char* name);
