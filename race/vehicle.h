// The vehicle model: one fixed step per race frame for every car.
#pragma once

#include "race/race_records.h"

// Base parameters of a car type (the rows of the car table).
enum CarRow {
    kRowGta = 0, kRowGtr, kRowHf, kRowNs, kRowRsr, kRowS13, kRowSl, kRowWrx,
    kRowTruck, kRowVan, kRowLeaning, kCarRows
};

struct CarBase {
    int decelPeriod;
    int maxPowerStep;
    float brakeRate, steerRate, steerReturn, maxSteer, modelSpeedBonus, tiltGain;
    int curve;  // 0 POWER01, 1 POWER02, 2 POWER03
    int driftEnabled;
    float halfWidth, halfLength;
    int trafficCar, leaningBody;
};
extern const CarBase kCarBase[kCarRows];

// Writes the base parameters of `row` into the car.
void applyCarBase(CarRecord& car, int row);
void applyCarTuning(CarRecord& car, int engineClass, int powerLevel, int steerLevel,
                    int brakeLevel, int bodyLevel, int boosts);

// The curve entry at a power step (a step outside the curve reads its nearest end).
float curveAt(const CarRecord& car, int step);
// curve[step] / 160 x the five speed terms.
float speedFormula(const CarRecord& car, int step);

// The small random generator of the C library the game was made with (0..32767, the
// same sequence on every machine), for the drawing jitter of the cars.
int raceRandom();
void seedRaceRandom(unsigned seed);

void stepCars(RaceRecord& race);
void readInput(CarRecord& car);
void logInput(CarRecord& car);
void boostCheck(CarRecord& car);
void updateSteering(CarRecord& car);
void updatePower(CarRecord& car);
void brakeStep(CarRecord& car);
void updateRoll(CarRecord& car);
void updatePitch(CarRecord& car);
void updateSpin(CarRecord& car);
void trackLine(CarRecord& car);
void moveCar(CarRecord& car);

// Orientation helpers on a pose (row vectors; "before" = applied first, in local space).
void resetOrientation(RacePose& pose);
void addRotationBefore(RacePose& pose, int axis, float radians);  // axis 0 x, 1 y, 2 z

// Rivals and traffic.
void followLine(CarRecord& car);
void updateCatchUp(RaceRecord& race, CarRecord& car);
void recycleTraffic(RaceRecord& race);
