// Walls and car-to-car contact.
#include "race/collision.h"

#include <cmath>

#include "race/course_math.h"
#include "race/sections.h"
#include "race/vehicle.h"

void wallResponse(CarRecord& car) {
    const CourseSection& here = sectionAt(car.section);
    const CourseSection& next = sectionAt(car.section + 1);
    // More than 90 degrees from the section's right-edge heading, the car is turned to the
    // opposite of that heading: edge 10 and heading 200 differ by -170, so the heading becomes
    // 190.
    if (std::fabs(angleDiff(static_cast<float>(here.headingRight), car.heading)) > 90)
        car.heading = static_cast<float>(here.headingRight) + 180;
    float x = car.historyX[0], z = car.historyZ[0];
    float reach = 2 * car.halfLength;
    // The probe point lies one car length (2 × halfLength) off the car's side.
    int left = degreeIndex(car.heading - 90);
    if (locateSection(car.section, x + sinTable[left] * reach, z + cosTable[left] * reach) == -1) {
        float turn = angleDiff(static_cast<float>(next.headingLeft), static_cast<float>(here.headingLeft));
        // The next section's left edge is followed when it turns more than 3 degrees past this
        // one's; adding 3 steers toward the right side (heading + 90), away from the left edge.
        car.heading = static_cast<float>(turn > 3 ? next.headingLeft : here.headingLeft) + 3;
        if (car.heading >= 360) car.heading -= 360;
    }
    int right = degreeIndex(car.heading + 90);
    if (locateSection(car.section, x + sinTable[right] * reach, z + cosTable[right] * reach) == -1) {
        float turn =
            angleDiff(static_cast<float>(next.headingRight), static_cast<float>(here.headingRight));
        // Mirror of the left case: subtracting 3 steers toward the left side.
        car.heading = static_cast<float>(turn >= -3 ? here.headingRight : next.headingRight) - 3;
        if (car.heading < 0) car.heading += 360;
    }
    car.driftHeading = car.heading;
    car.driftAngle = 0;
}

// Keeps 0.55 + 0.05 × wallGrip of the power step, truncated: 100 with wallGrip 2 loses 35 and
// keeps 65, while a step of 9 or below stops the car.
void wallSpeedLoss(CarRecord& car) {
    if (car.powerStep > 9)
        car.powerStep -= static_cast<int>((0.45 - car.wallGrip * 0.05) * car.powerStep);
    else
        car.powerStep = 0;
}

// box[0..3] hold x and box[4..7] hold z of the corners rear-left, rear-right, front-right,
// front-left, built from driftHeading; heading 0 puts corner 0 at (X - halfWidth, Z - halfLength).
void updateBox(CarRecord& car) {
    for (int i = 0; i < 8; ++i) car.previousBox[i] = car.box[i];
    int i = degreeIndex(car.driftHeading);
    float c = cosTable[i], s = sinTable[i];
    float w = car.halfWidth, l = car.halfLength;
    float X = car.historyX[0], Z = car.historyZ[0];
    // Forward (s, c) and right (c, -s) in x-z.
    const float along[4] = {-l, -l, l, l};
    const float across[4] = {-w, w, w, -w};
    for (int k = 0; k < 4; ++k) {
        car.box[k] = X + along[k] * s + across[k] * c;
        car.box[4 + k] = Z + along[k] * c - across[k] * s;
    }
}

namespace {

// Segment A-B meets C-D with the ends included; parallel, collinear or zero-length segments give
// false.
bool segmentsCross(float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz) {
    float rx = bx - ax, rz = bz - az;
    float sx = dx - cx, sz = dz - cz;
    float denominator = rx * sz - rz * sx;
    if (denominator == 0.0f) return false;
    float qx = cx - ax, qz = cz - az;
    float t = (qx * sz - qz * sx) / denominator;
    float u = (qx * rz - qz * rx) / denominator;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

}  // namespace

// Tests swept paths, not overlap: each corner's move since the last updateBox against each corner
// move of the other car, then the second car's corner moves against first's rear (1-0) and front
// (3-2) edges. A corner that did not move never hits.
bool boxesTouch(const CarRecord& first, const CarRecord& second) {
    const float* fb = first.box;
    const float* fp = first.previousBox;
    const float* sb = second.box;
    const float* sp = second.previousBox;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (segmentsCross(fp[i], fp[4 + i], fb[i], fb[4 + i], sb[j], sb[4 + j], sp[j], sp[4 + j]))
                return true;
    for (int i = 0; i < 4; ++i)
        if (segmentsCross(sb[i], sb[4 + i], sp[i], sp[4 + i], fb[1], fb[5], fb[0], fb[4]))
            return true;
    for (int i = 0; i < 4; ++i)
        if (segmentsCross(sb[i], sb[4 + i], sp[i], sp[4 + i], fb[3], fb[7], fb[2], fb[6]))
            return true;
    return false;
}

void carContact(CarRecord& first, CarRecord& second, RaceRecord& race) {
    second.bumpSound = 0;
    second.crashSound = 0;
    // No contact for 20 frames after either car is placed, or while the second car spins.
    if (first.framesSincePlaced <= 19 || second.framesSincePlaced <= 19 || second.spinState != 0)
        return;
    bool concerned = second.trafficCar || second.leadCar || &first == race.cars[kPlayerSlot];
    if (!concerned || !boxesTouch(first, second)) return;

    // The second car is set back to its previous position, and both poses follow.
    second.historyX[0] = second.historyX[1];
    second.historyY[0] = second.historyY[1];
    second.historyZ[0] = second.historyZ[1];
    second.bodyPose.x = second.wheelPose.x = second.historyX[0];
    second.bodyPose.y = second.wheelPose.y = second.historyY[0];
    second.bodyPose.z = second.wheelPose.z = second.historyZ[0];

    int gap = second.powerStep - first.powerStep;
    // Power steps more than 140 apart make a crash with a spin, otherwise a bump; traffic cars get
    // neither but are still set back and slowed.
    if (gap > 140 || gap < -140) {
        if (!second.trafficCar) {
            second.crashSound = 1;
            second.spinState = 2;
            second.spinCounter = 0;
        }
    } else if (!second.trafficCar) {
        second.bumpSound = 1;
        second.spinCounter = 0;
    }
    int a = 0;
    // Finds the highest step below first's maxPowerStep at which the second car is slower than the
    // first; the second loses 30% of that step, so step 50 costs 15.
    for (int i = first.maxPowerStep - 1; i >= 0; --i) {
        if (speedFormula(second, i) < first.speed) {
            a = i;
            break;
        }
    }
    second.powerStep -= static_cast<int>(a * 0.3);
}
