// Line following for rivals and traffic, the catch-up term and traffic recycling.
#include <cmath>

#include "race/course_math.h"
#include "race/race_setup.h"
#include "race/vehicle.h"

// Drives a car from its line: it takes the nearest of up to 24 line points around the last index
// (from 12 back), copies that point's steer, and sets throttle or brake from the point's power
// step. It then runs the same roll, steering, power, spin and pitch updates a driven car uses.
// Finally it sets lineTargetX/Z to where this frame's travel carries the car along the line;
// moveCar takes that target as the position when driveMode is 1.
void followLine(CarRecord& car) {
    const LinePoint* line = car.line;
    float x = car.historyX[0], z = car.historyZ[0];
    // The search window is clipped to the line, e.g. lineIndex 5 searches 0..23 and lineIndex 100
    // searches 88..111.
    int from = car.lineIndex - 12 > 0 ? car.lineIndex - 12 : 0;
    if (from > kLinePoints - 1) from = kLinePoints - 1;
    int last = from + 23 < kLinePoints ? from + 23 : kLinePoints - 1;
    float best = 1000000;
    int index = from;
    for (int i = from; i <= last; ++i) {
        float d = distance(line[i].x, line[i].z, x, z);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    const LinePoint* point = &line[index];
    // When the direction from the nearest point to the car is more than 90 degrees off that
    // point's heading, the car has not reached the point yet, so the previous point is used
    // instead.
    if (std::fabs(angleDiff(headingOf(point->x, point->z, x, z), point->heading)) > 90 && index > 0)
        index -= 1;
    car.lineIndex = index;
    point = &line[index];

    car.inputs[kSteering][0] = point->steer;
    if (!car.trafficCar) {
        // Throttle goes on only while below both the point's power step and the car's own maximum,
        // and brake goes on above either. When the steps are equal, the inputs from the last frame
        // stay as they are.
        if (car.powerStep < point->powerStep && car.powerStep < car.maxPowerStep) {
            car.inputs[kAccelerator][0] = 1;
            car.inputs[kBrake][0] = 0;
        }
        if (point->powerStep < car.powerStep || car.maxPowerStep < car.powerStep) {
            car.inputs[kAccelerator][0] = 0;
            car.inputs[kBrake][0] = 1;
        }
    } else {
        // Traffic cars are reset to power step 30 every frame before updatePower runs, so they
        // never build up speed from the line.
        car.powerStep = 30;
    }
    updateRoll(car);
    updateSteering(car);
    updatePower(car);
    updateSpin(car);
    updatePitch(car);
    // Whatever heading updateSteering produced, the line's heading replaces it.
    car.heading = point->heading;

    // Travel uses the same speed × 4 step that moveCar uses for cars steered by heading.
    float travel = car.speed * 4;
    int next = index + 1 < kLinePoints ? index + 1 : index;
    float seg = distance(point->x, point->z, line[next].x, line[next].z);
    float along = distance(point->x, point->z, x, z) + travel;
    // When the travel stays inside the current segment, the target lies straight ahead of the car
    // itself along the point's heading.
    if (along <= seg) {
        int i = degreeIndex(point->heading);
        car.lineTargetX = x + sinTable[i] * travel;
        car.lineTargetZ = z + cosTable[i] * travel;
        return;
    }
    // The last point of the line is as far as the look-ahead goes.
    while (along > seg && car.lineIndex + 1 < kLinePoints - 1) {
        // Whole segments are used up one after another, e.g. along 10 with segments of 6 then 8
        // moves one point on and leaves 4, which ends the walk because 4 ≤ 8.
        along -= seg;
        car.lineIndex += 1;
        seg = distance(line[car.lineIndex].x, line[car.lineIndex].z, line[car.lineIndex + 1].x,
                       line[car.lineIndex + 1].z);
    }
    // After walking, the target is measured from the point reached, not from the car.
    const LinePoint& at = line[car.lineIndex];
    int i = degreeIndex(at.heading);
    car.lineTargetX = at.x + sinTable[i] * along;
    car.lineTargetZ = at.z + cosTable[i] * along;
}

// Sets the rival's catch-up term, which speedFormula adds to its power factor. A rival more than
// 20 units away gets 0.06 per 40 units of distance, negative when it is sections ahead of the
// player and positive when it is behind. For example, 80 units behind gives +0.12. The term is
// zero within 20 units, in the player's own section, and once the player is within the last 50
// sections before the finish.
void updateCatchUp(RaceRecord& race, CarRecord& car) {
    const CarRecord& player = *race.cars[kPlayerSlot];
    float d = distance(player.historyX[0], player.historyZ[0], car.historyX[0], car.historyZ[0]);
    car.distanceToPlayer = d;
    if (player.section > race.course->finishSection - 50)
        car.catchUpFactor = 0;
    else if (car.section > player.section && d > 20)
        car.catchUpFactor = -0.06f * d / 40;
    else if (car.section < player.section && d > 20)
        car.catchUpFactor = 0.06f * d / 40;
    else
        car.catchUpFactor = 0;
}

// Keeps traffic near the lead car, which is the last car found with leadCar set. Traffic more than
// trafficTrail+2 sections behind it is moved trafficLead sections ahead, if that section exists.
// Traffic more than trafficLead+2 ahead is moved back to trafficTrail behind, if that is past
// section 0. For example, with the lead at 100, trail 10 and lead 20, a car at 87 goes to 120 and
// one at 123 goes to 90.
void recycleTraffic(RaceRecord& race) {
    CarRecord* lead = nullptr;
    for (int i = 0; i < race.carCount; ++i)
        if (race.cars[i]->leadCar) lead = race.cars[i];
    if (!lead) return;
    const CourseRecord& course = *race.course;
    for (int i = 0; i < race.carCount; ++i) {
        CarRecord& car = *race.cars[i];
        if (car.trafficCar != 1 || car.leadCar) continue;
        if (car.section < lead->section - course.trafficTrail - 2) {
            int target = lead->section + course.trafficLead;
            if (target < sectionCount()) placeCarAtSection(car, target);
        } else if (car.section > lead->section + course.trafficLead + 2 &&
                   lead->section - course.trafficTrail > 0) {
            placeCarAtSection(car, lead->section - course.trafficTrail);
        }
    }
}
