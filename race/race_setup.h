// Building a race from a course id, placing and resetting cars, releasing a race.
#pragma once

#include "race/race_records.h"

int setupRace(RaceRecord& race, int courseId, int carType, int fieldKind);
void releaseRace(RaceRecord& race);
void placeCarAtSection(CarRecord& car, int section);
void resetCarState(CarRecord& car, int startSection);
// resetCarState, the car's base row, its models and sounds, then the placement.
void setupCar(CourseRecord& course, CarRecord& car, int row, int startSection);
// Reads a line file of the system folder into the car's line; a missing or short file
// leaves the rest of the line as it was. A damaged file (a point that is not a number or
// lies far off the road) leaves the whole line zero, as a missing one does.
void readLineFile(CarRecord& car, const char* name);
// The number of cars taking part for a course and field kind.
int carCountFor(int courseId, int fieldKind);
// The built-in course definition for a course id, or none.
const CourseRecord* courseForId(int courseId);
// Clears the race record and all car records (before a race is set up from the menu).
void clearRaceRecords();
