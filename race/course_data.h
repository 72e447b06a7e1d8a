// The course definitions built into the program.
#pragma once

#include "race/race_records.h"

enum CourseLetter {
    kCourseA01 = 0, kCourseA02, kCourseA03, kCourseA04, kCourseA06, kCourseA07, kCourseA08,
    kCourseA09, kCourseCount
};

const CourseRecord& builtInCourse(int course);
