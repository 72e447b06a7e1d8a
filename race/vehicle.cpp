// The vehicle model: power from the curve, drift steering, tilt, spin and the move.
#include "race/vehicle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/input.h"
#include "race/collision.h"
#include "race/course_math.h"
#include "race/power_curves.h"
#include "race/race_services.h"
#include "race/sections.h"

// One row per car row, read only through applyCarBase; the columns follow the header comment.
const CarBase kCarBase[kCarRows] = {
    // decel max brake steer return maxSteer bonus tilt curve drift halfW halfL traffic lean
    {4, 200, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 200, 1, 1, 0.5f, 1.5f, 0, 0},    // gta
    {4, 200, 0.6f, 0.9f, 0.9f, 0.9f, 0.1f, 150, 1, 1, 0.5f, 1.5f, 0, 0},    // gtr
    {5, 200, 1.2f, 1.2f, 1.2f, 1.1f, -0.1f, 200, 1, 1, 0.5f, 1.5f, 0, 0},   // hf
    {4, 200, 0.8f, 0.9f, 0.8f, 0.9f, 0.15f, 100, 1, 1, 0.5f, 1.5f, 0, 0},   // ns
    {3, 200, 1.1f, 0.8f, 0.8f, 0.8f, 0.2f, 100, 1, 1, 0.5f, 1.5f, 0, 0},    // rsr
    {4, 200, 1.2f, 1.0f, 1.0f, 0.9f, 0.05f, 150, 1, 1, 0.5f, 1.5f, 0, 0},   // s13
    {3, 200, 1.2f, 1.0f, 1.0f, 0.8f, 0.12f, 150, 1, 1, 0.5f, 1.5f, 0, 0},   // sl
    {4, 200, 0.5f, 1.1f, 1.1f, 1.1f, 0.08f, 220, 1, 1, 0.5f, 1.5f, 0, 0},   // wrx
    {3, 100, 2.8f, 0.2f, 0.1f, 1.0f, 0.0f, 200, 0, 0, 0.9f, 2.0f, 1, 0},    // truck
    {3, 100, 2.8f, 0.2f, 0.1f, 1.0f, 0.0f, 200, 0, 0, 0.5f, 1.0f, 1, 0},    // van
    {5, 200, 1.2f, 0.6f, 0.6f, 1.1f, 0.3f, 200, 1, 1, 0.3f, 1.0f, 0, 1},    // leaning car
};

void applyCarBase(CarRecord& car, int row) {
    // An out-of-range row falls back to the kRowGta row rather than failing.
    if (row < 0 || row >= kCarRows) row = kRowGta;
    const CarBase& b = kCarBase[row];
    car.decelPeriod = b.decelPeriod;
    car.maxPowerStep = b.maxPowerStep;
    car.brakeRate = b.brakeRate;
    car.steerRate = b.steerRate;
    car.steerReturn = b.steerReturn;
    car.maxSteer = b.maxSteer;
    car.modelSpeedBonus = b.modelSpeedBonus;
    car.tiltGain = b.tiltGain;
    car.powerCurve = powerCurves[b.curve];
    car.driftEnabled = b.driftEnabled;
    car.halfWidth = b.halfWidth;
    car.halfLength = b.halfLength;
    car.trafficCar = b.trafficCar;
    car.leaningBody = b.leaningBody;
    car.carRow = row;
}

// Replaces the curve and maximum step by engine class (0 gives 140, 1 gives 256, and any other
// value gives 376) and scales the base rates by level. It reads steerRate, brakeRate and tiltGain
// as applyCarBase left them, so it must follow that call, and a second call would compound them.
// For example, base steerRate 1.0 at steerLevel 2 gives 1.0×0.06×2+0.08 = 0.2, and base brakeRate
// 1.0 at brakeLevel 2 gives 2.5.
void applyCarTuning(CarRecord& car, int engineClass, int powerLevel, int steerLevel,
                    int brakeLevel, int bodyLevel, int boosts) {
    if (engineClass == 0) {
        car.powerCurve = powerCurves[0];
        car.maxPowerStep = 140;
    } else if (engineClass == 1) {
        car.powerCurve = powerCurves[1];
        car.maxPowerStep = 256;
    } else {
        car.powerCurve = powerCurves[2];
        car.maxPowerStep = 376;
    }
    car.powerFactor = 1 + 0.05f * powerLevel;
    car.steerRate = car.steerRate * 0.06f * steerLevel + 0.08f;
    car.steerReturn = 10.0f;
    car.maxSteer = 4.0f;
    car.tiltGain = car.tiltGain - 60;
    car.rollMin = -6.2f;
    car.rollMax = 6.2f;
    car.pitchMin = -2.1f;
    car.pitchMax = 2.1f;
    car.brakeRate = car.brakeRate * 0.5f * brakeLevel + 1.5f;
    car.wallGrip = bodyLevel * 0.8f;
    car.boostsLeft = boosts < 3 ? boosts : 3;
}

// The step is clamped to the curve, and a car without a curve has no power.
float curveAt(const CarRecord& car, int step) {
    if (!car.powerCurve) return 0.0f;
    if (step < 0) step = 0;
    if (step >= kCurveLength) step = kCurveLength - 1;
    return car.powerCurve[step];
}

// The curve value is divided by 160 and multiplied by the sum of all speed factors, e.g. a curve
// value of 320 with powerFactor 1.1 and the other factors 0 gives 2.2.
float speedFormula(const CarRecord& car, int step) {
    return curveAt(car, step) / 160 *
           (car.powerFactor + car.catchUpFactor + car.modelSpeedBonus + car.slopeFactor +
            car.boostTimer);
}

namespace {
// Shared by all cars; seedRaceRandom resets it, so the same seed repeats the same heightJitter
// sequence.
uint32_t g_randomState = 1;

// Moves a history one place toward its start, puts `newest` last and returns the sum of the
// whole history, added from the oldest on (the order the race's replays rely on).
template <size_t N>
float pushHistory(float (&history)[N], float newest) {
    float sum = 0;
    for (size_t i = 0; i + 1 < N; ++i) {
        history[i] = history[i + 1];
        sum += history[i];
    }
    history[N - 1] = newest;
    return sum + newest;
}
}  // namespace

int raceRandom() {
    g_randomState = g_randomState * 214013u + 2531011u;
    // Gives bits 16..30 of the new state, a value from 0 to 32767.
    return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

void seedRaceRandom(unsigned seed) { g_randomState = seed; }

// ---------------------------------------------------------------------------------------
// Input

void readInput(CarRecord& car) {
    // A spinning car gets zero inputs, and its histories are not shifted that frame.
    if (car.spinState != 0) {
        for (auto& channel : car.inputs) channel[0] = 0;
        return;
    }
    // Each channel keeps 32 frames with the newest at [0]; boostCheck reads this history.
    for (auto& channel : car.inputs)
        for (int k = 31; k >= 1; --k) channel[k] = channel[k - 1];
    InputState state{};
    int polled = pollInput(state);
    // When polling fails or input is off, [0] still holds the copy of the last frame made by the
    // shift, so the last input repeats.
    if (polled && raceWide.inputEnabled) {
        car.inputs[kVertical][0] = state.vertical;
        car.inputs[kSteering][0] = state.horizontal;
        car.inputs[kAccelerator][0] = state.buttons[0];
        car.inputs[kBrake][0] = state.buttons[1];
    }
    if (car.airborne)
        for (auto& channel : car.inputs) channel[0] = 0;
}

void logInput(CarRecord& car) {
    // One log entry per frame: a replay overwrites the inputs with the logged ones, and a normal
    // race records them.
    int32_t* entry = raceStorage().inputLog[raceWide.inputCursor];
    if (raceWide.replayMode) {
        for (int c = 0; c < 4; ++c) car.inputs[c][0] = entry[c];
    } else {
        for (int c = 0; c < 4; ++c) entry[c] = car.inputs[c][0];
    }
    raceWide.inputCursor += 1;
    // Once the log is full, the cursor stays on its last entry and the race is marked aborted.
    if (raceWide.inputCursor > kInputLogEntries - 1) {
        raceWide.inputCursor = kInputLogEntries - 1;
        raceWide.raceAborted = 1;
    }
}

void boostCheck(CarRecord& car) {
    // The timer falls by 0.001 per frame, so a boost of 0.4 lasts 400 frames. A new boost is
    // possible only when the timer is zero and boosts remain.
    car.boostTimer -= 0.001f;
    if (car.boostTimer < 0) car.boostTimer = 0;
    if (car.boostTimer != 0 || car.boostsLeft == 0) return;
    const int32_t* vertical = car.inputs[kVertical];
    // A boost needs a nonzero vertical input and its opposite no more than 4 frames newer, both
    // within frames 2..29. For example, vertical[6]=1 and vertical[3]=−1 fire a boost.
    for (int i = 2; i <= 29; ++i) {
        if (vertical[i] == 0) continue;
        for (int j = 2; j <= i - 1; ++j) {
            if (vertical[j] == -vertical[i] && i - j <= 4) {
                raceWide.boostUsed = 1;
                car.boostTimer = 0.4f;
                car.boostsLeft -= 1;
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Driving

void updateSteering(CarRecord& car) {
    // Steering moves steerAngle by steerRate while held. When released, it returns toward zero by
    // steerReturn without passing zero, and it is clamped to ±maxSteer.
    if (car.spinState != 0) return;
    int steer = car.inputs[kSteering][0];
    bool accelerator = car.inputs[kAccelerator][0] != 0;
    bool brake = car.inputs[kBrake][0] != 0;
    if (steer == -1) {
        car.steerAngle -= car.steerRate;
    } else if (steer == 1) {
        car.steerAngle += car.steerRate;
    } else if (car.steerAngle > 0) {
        car.steerAngle -= car.steerReturn;
        if (car.steerAngle < 0) car.steerAngle = 0;
    } else if (car.steerAngle < 0) {
        car.steerAngle += car.steerReturn;
        if (car.steerAngle > 0) car.steerAngle = 0;
    }
    if (car.steerAngle > car.maxSteer) car.steerAngle = car.maxSteer;
    if (car.steerAngle < -car.maxSteer) car.steerAngle = -car.maxSteer;

    // p is the nose-up pitch share, taken as zero when not positive, and r is the share of maximum
    // power. Grip is 1.5−r, scaled by the pedals and capped at 1. For example, r=0.5 with the
    // throttle gives 1.2, which is capped to 1.
    float p = car.bodyPitch / car.pitchMax;
    if (!(p > 0)) p = 0;
    float r = static_cast<float>(car.powerStep) / static_cast<float>(car.maxPowerStep);
    float grip = 1.5f - r;
    if (accelerator)
        grip *= 1.2f;
    else if (brake)
        grip *= 0.8f;
    if (grip > 1.0f) grip = 1.0f;

    // The steering push grows with power and pitch, and brake adds a fifth; it is added to the
    // drift angle before the drift decays.
    float push = car.steerAngle * 1.4f + car.steerAngle * r * r * 1.2f + car.steerAngle * p * 1.2f;
    if (brake) push *= 1.2f;
    car.driftAngle += push;

    float turnScale = 1.0f;
    if ((car.driftAngle > 0 && steer == -1) || (car.driftAngle < 0 && steer == 1)) turnScale = 0.8f;
    float a = std::fabs(car.driftAngle);
    // Each frame the drift loses 14% × grip² and turns the heading by 12% × grip², or 80% of that
    // when steering against the drift. For example, drift 10 with grip 1 loses 1.4 and turns 1.2.
    float decay = a * 0.14f * grip * grip;
    float turn = a * 0.12f * grip * grip * turnScale;
    if (car.driftAngle > 0) {
        car.driftAngle -= decay;
        car.heading += turn;
        if (car.driftAngle < 0) car.driftAngle = 0;
    } else if (car.driftAngle < 0) {
        car.driftAngle += decay;
        car.heading -= turn;
        if (car.driftAngle > 0) car.driftAngle = 0;
    } else {
        car.heading += push;
    }
    car.driftHeading = car.heading + car.driftAngle;
    // Only one turn is wrapped, so changes of less than 360 degrees per frame are assumed.
    if (car.heading >= 360) car.heading -= 360;
    if (car.heading < 0) car.heading += 360;
    if (car.driftHeading >= 360) car.driftHeading -= 360;
    if (car.driftHeading < 0) car.driftHeading += 360;
    // Cars without drift still had their heading turned by this frame's drift before it is
    // cleared.
    if (!car.driftEnabled) {
        car.driftAngle = 0;
        car.spinAngle = 0;
    }
}

// Finds the highest step below maxPowerStep whose speed is under the current speed reduced by
// brakeRate percent, e.g. 2.0 at brakeRate 2.5 targets 1.95. It gives 0 when no step is slower.
void brakeStep(CarRecord& car) {
    float v = speedFormula(car, car.powerStep);
    float target = v - v * car.brakeRate / 100;
    int found = 0;
    for (int i = car.maxPowerStep - 1; i >= 0; --i) {
        if (speedFormula(car, i) < target) {
            found = i;
            break;
        }
    }
    car.powerStep = found;
}

void updatePower(CarRecord& car) {
    if (car.inputs[kAccelerator][0])
        car.powerStep += 1;
    else if (car.inputs[kBrake][0])
        brakeStep(car);
    // Every decelPeriod+1 frames the car loses 2 steps, e.g. the fifth frame when decelPeriod is
    // 4. This happens whatever the pedals are doing.
    car.decelCounter += 1;
    if (car.decelCounter > car.decelPeriod) {
        car.powerStep -= 2;
        car.decelCounter = 0;
    }
    if (car.powerStep > car.maxPowerStep) car.powerStep = car.maxPowerStep;
    if (car.powerStep < 0) car.powerStep = 0;
    car.speed = speedFormula(car, car.powerStep);
}

void updateRoll(CarRecord& car) {
    if (car.spinState != 0) return;
    // The roll comes from tiltGain/100 × steerAngle × power share × 4. The rolled sum of the
    // history is divided by 8 and clamped to rollMin..rollMax.
    float raw = car.tiltGain / 100 * car.steerAngle *
                (static_cast<float>(car.powerStep) / static_cast<float>(car.maxPowerStep)) * 4;
    car.bodyRoll = pushHistory(car.rollHistory, raw) / 8;
    if (car.bodyRoll < car.rollMin) car.bodyRoll = car.rollMin;
    if (car.bodyRoll > car.rollMax) car.bodyRoll = car.rollMax;
    // The skid sound plays only for cars with drift enabled and a drift over 10 degrees.
    car.skidSound = car.driftEnabled && std::fabs(car.driftAngle) > 10 ? 1 : 0;
}

void updatePitch(CarRecord& car) {
    if (car.trafficCar) {
        car.bodyPitch = 0;
    } else {
        float newest = curveAt(car, car.powerStep) / 160;
        // Pitch compares the history sum divided by 24 with the newest curve value. Power rising
        // above the history's level therefore pitches the other way from falling power.
        car.bodyPitch = car.tiltGain * (pushHistory(car.accelHistory, newest) / 24 - newest) / 2;
        if (car.bodyPitch < car.pitchMin) car.bodyPitch = car.pitchMin;
        if (car.bodyPitch > car.pitchMax) car.bodyPitch = car.pitchMax;
    }
    // The jitter runs from 0 up to about 0.0082.
    car.heightJitter = static_cast<float>(raceRandom()) / 4000000;
    // Off the throttle, drift bleeds power: 1 step above 10 degrees and 2 steps above 30 degrees.
    if (!car.inputs[kAccelerator][0]) {
        float drift = std::fabs(car.driftAngle);
        if (drift > 10) car.powerStep -= 1;
        if (drift > 30) car.powerStep -= 1;
        if (car.powerStep < 0) car.powerStep = 0;
    }
}

void updateSpin(CarRecord& car) {
    if (car.spinState == 0) return;
    // While spinning, the spin angle turns 18 degrees per frame, opposite to the roll's sign.
    car.spinAngle += car.bodyRoll > 0 ? -18.0f : 18.0f;
    // The truncated 5% loss is zero below step 20, e.g. step 19 gives 0.95, which becomes 0.
    car.powerStep -= static_cast<int>(car.powerStep * 0.05);
    car.spinCounter += 1;
    // The spin ends once spinCounter reaches 40; nothing here resets spinCounter.
    if (car.spinCounter >= 40) {
        car.spinAngle = 0;
        car.framesSincePlaced = 0;
        car.spinState = 0;
    }
}

// Finds the nearest of up to 32 points starting 16 before lineIndex; the earliest point wins a
// tie, and there is no backing off as in followLine.
void trackLine(CarRecord& car) {
    int from = car.lineIndex - 16 > 0 ? car.lineIndex - 16 : 0;
    if (from > kLinePoints - 1) from = kLinePoints - 1;
    int last = from + 31 < kLinePoints ? from + 31 : kLinePoints - 1;
    float x = car.historyX[0], z = car.historyZ[0];
    int best = 0;
    float bestDistance = 0;
    for (int i = from; i <= last; ++i) {
        float d = distance(car.line[i].x, car.line[i].z, x, z);
        if (i == from || d < bestDistance) {
            bestDistance = d;
            best = i - from;
        }
    }
    car.lineIndex = from + best;
}

// ---------------------------------------------------------------------------------------
// Frames

void resetOrientation(RacePose& pose) {
    std::memset(pose.m, 0, sizeof(pose.m));
    pose.m[0][0] = pose.m[1][1] = pose.m[2][2] = 1.0f;
}

// pose.m becomes r × pose.m, so each call puts its rotation in front of those already added; axes
// 0, 1 and 2 are x, y and z.
void addRotationBefore(RacePose& pose, int axis, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    float r[3][3] = {};
    if (axis == 0) {
        r[0][0] = 1;
        r[1][1] = c; r[1][2] = s;
        r[2][1] = -s; r[2][2] = c;
    } else if (axis == 1) {
        r[0][0] = c; r[0][2] = -s;
        r[1][1] = 1;
        r[2][0] = s; r[2][2] = c;
    } else {
        r[0][0] = c; r[0][1] = s;
        r[1][0] = -s; r[1][1] = c;
        r[2][2] = 1;
    }
    float out[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = r[i][0] * pose.m[0][j] + r[i][1] * pose.m[1][j] + r[i][2] * pose.m[2][j];
    std::memcpy(pose.m, out, sizeof(out));
}

namespace {

void normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is.
    if (length == 0) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Takes 38 away while the key is above 38 (fmod is exact, so this is the same number the
// repeated subtraction gives, without looping on a huge speed).
float wrapKey(float k) {
    // NaN and values up to 38 come back unchanged. Exact multiples give 38 rather than 0, e.g. 76
    // gives 38 and 80 gives 4.
    if (!(k > 38.0f)) return k;
    float rest = std::fmod(k, 38.0f);
    return rest == 0.0f ? 38.0f : rest;
}

}  // namespace

void moveCar(CarRecord& car) {
    float oldX = car.bodyPose.x, oldZ = car.bodyPose.z;
    resetOrientation(car.bodyPose);
    float x, z;
    // Cars not in driveMode 1 step speed × 4 along their heading; line followers jump to the
    // target that followLine set.
    if (car.driveMode != 1.0f) {
        float radians = car.heading * kDegToRad;
        car.bodyPose.x += std::sin(radians) * car.speed * 4;
        car.bodyPose.z += std::cos(radians) * car.speed * 4;
        x = car.bodyPose.x;
        z = car.bodyPose.z;
    } else {
        x = car.lineTargetX;
        z = car.lineTargetZ;
    }
    float y;
    int found = locateCar(car, x, z);
    car.wallHit = 0;
    // When off the road, the car keeps its last position and the wall handlers run.
    if (found < 0) {
        car.wallHit = 1;
        x = oldX;
        z = oldZ;
        y = roadHeight(car, x, z);
        wallResponse(car);
        wallSpeedLoss(car);
    } else {
        // A section change saves the old section and starts roadHeight's fall between the two
        // sections' heights.
        if (found != car.section) {
            car.previousSection = car.section;
            car.section = found;
            car.airborne = 1;
        }
        y = roadHeight(car, x, z);
    }

    // Position history is shifted after the move. followLine, trackLine and updateCatchUp read [0]
    // from it on the next frame.
    for (int k = 15; k >= 1; --k) car.throttleHistory[k] = car.throttleHistory[k - 1];
    car.throttleHistory[0] = car.inputs[kAccelerator][0];
    for (int k = 16; k >= 1; --k) {
        car.historyX[k] = car.historyX[k - 1];
        car.historyY[k] = car.historyY[k - 1];
        car.historyZ[k] = car.historyZ[k - 1];
    }
    car.bodyPose.x = x;
    // The jitter goes only on the drawn body, not into the history.
    car.bodyPose.y = y + car.heightJitter;
    car.bodyPose.z = z;
    resetOrientation(car.bodyPose);
    car.historyX[0] = x;
    car.historyY[0] = y;
    car.historyZ[0] = z;

    raceDrawing().updateBackfire(car);

    const CourseSection& s = sectionAt(car.section);
    // Road pitch and roll are averaged over the section's two triangles.
    float pitchA = (s.pitch1 + s.pitch2) / 2;
    float rollA = (s.roll1 + s.roll2) / 2;
    float yaw = (car.driftHeading + car.spinAngle) * kDegToRad;

    RacePose& wheel = car.wheelPose;
    wheel.x = x;
    wheel.y = y;
    wheel.z = z;
    resetOrientation(wheel);
    addRotationBefore(wheel, 0, pitchA);
    addRotationBefore(wheel, 2, rollA);
    addRotationBefore(wheel, 1, yaw);
    // forward is the wheel pose's third row laid flat and up is its second row. For unit vectors,
    // (2−gap)/2 is their dot product, so slope is the angle between them, clamped to 85..95.
    float forward[3] = {wheel.m[2][0], 0.0f, wheel.m[2][2]};
    float up[3] = {wheel.m[1][0], wheel.m[1][1], wheel.m[1][2]};
    normalise(forward);
    normalise(up);
    float gap = 0;
    for (int i = 0; i < 3; ++i) gap += (forward[i] - up[i]) * (forward[i] - up[i]);
    float slope = acosDeg((2 - gap) / 2);
    if (slope < 85) slope = 85;
    if (slope > 95) slope = 95;
    // The slope gives a target of at most ±1/6, e.g. 95 gives −0.167. slopeFactor moves toward it
    // by 0.01 per frame and feeds speedFormula.
    car.slopeTarget = (slope - 90) / -30;
    if (car.slopeTarget > car.slopeFactor)
        car.slopeFactor += 0.01f;
    else if (car.slopeTarget < car.slopeFactor)
        car.slopeFactor -= 0.01f;

    // The body takes the road's orientation first, then its own pitch and roll given in degrees.
    addRotationBefore(car.bodyPose, 0, pitchA);
    addRotationBefore(car.bodyPose, 2, rollA);
    addRotationBefore(car.bodyPose, 1, yaw);
    addRotationBefore(car.bodyPose, 0, car.bodyPitch * kDegToRad);
    addRotationBefore(car.bodyPose, 2, car.bodyRoll * kDegToRad);

    car.auxRoll = 0;
    car.leanKey = 0;
    if (car.leaningBody) {
        // The lean is −15 × steerAngle clamped to ±40, and the key comes from its size. For
        // example, steerAngle 2 gives lean −30 and key 16, and steerAngle −2 gives lean 30 and key
        // 56.
        float lean = -15 * car.steerAngle;
        if (lean < -40) lean = -40;
        if (lean > 40) lean = 40;
        int m = static_cast<int>(-lean);
        int magnitude = m < 0 ? -m : m;
        car.leanKey = static_cast<float>(magnitude / 2 + (m < 0 ? 41 : 1));
        addRotationBefore(car.bodyPose, 2, lean * kDegToRad);
        addRotationBefore(wheel, 2, lean * kDegToRad);
        car.auxRoll = -lean * kDegToRad;
    }

    // groundHeight is the road under the car without the fall.
    car.groundHeight = plainRoadHeight(car.section, x, z);

    float base = 1;
    // The key base follows the steering: full positive lock 80, full negative 160, other positive
    // 40, other negative 120, centred 1.
    if (car.steerAngle == car.maxSteer)
        base = 80;
    else if (car.steerAngle == -car.maxSteer)
        base = 160;
    else if (car.steerAngle > 0)
        base = 40;
    else if (car.steerAngle < 0)
        base = 120;
    for (int q = 0; q < kWheelKeys; ++q) {
        // For example, speed 2 with q=1 gives 53.9, which wraps to 15.9, so the key is 15 + base.
        float k = wrapKey(car.speed * 1024 / 38 * q);
        car.wheelKeys[q] = std::trunc(k) + base;
    }
}

// ---------------------------------------------------------------------------------------
// One frame for all cars

void stepCars(RaceRecord& race) {
    // Traffic is moved first, so the sorts and contacts below see its new sections.
    recycleTraffic(race);
    int count = race.carCount;
    CarRecord** cars = race.cars;
    // Sorts by section, highest first. The second pass orders cars in the same section by speed,
    // slowest first, and never breaks the section order.
    for (int sweep = 0; sweep < count; ++sweep)
        for (int i = 0; i + 1 < count; ++i)
            if (cars[i]->section < cars[i + 1]->section) {
                CarRecord* swap = cars[i];
                cars[i] = cars[i + 1];
                cars[i + 1] = swap;
            }
    for (int sweep = 0; sweep < count; ++sweep)
        for (int i = 0; i + 1 < count; ++i)
            if (cars[i]->section == cars[i + 1]->section && cars[i]->speed > cars[i + 1]->speed) {
                CarRecord* swap = cars[i];
                cars[i] = cars[i + 1];
                cars[i + 1] = swap;
            }

    CarRecord* player = cars[kPlayerSlot];
    for (int i = 0; i < count; ++i) {
        CarRecord& car = *cars[i];
        // Catch-up is set only for rivals that are not traffic.
        if (&car != player && !car.trafficCar) updateCatchUp(race, car);
        car.framesSincePlaced += 1;
        // The counter never rises above 1001; it falls back to 25.
        if (car.framesSincePlaced > 1000) car.framesSincePlaced = 25;
        // driveMode 2 cars read input, log it (or take it from the replay) and check for a boost.
        // They then drive either from their line (autopilot) or from their own inputs; trackLine
        // keeps their lineIndex current.
        if (car.driveMode == 2.0f) {
            readInput(car);
            logInput(car);
            boostCheck(car);
            if (car.autopilot) {
                followLine(car);
            } else {
                updateRoll(car);
                updateSteering(car);
                updatePower(car);
                updateSpin(car);
            }
            updatePitch(car);
            trackLine(car);
        } else {
            followLine(car);
        }
        moveCar(car);
        updateBox(car);
    }
    // Contact is tested only between neighbours in the sorted order, each pair once per frame.
    for (int i = 0; i + 1 < count; ++i) carContact(*cars[i], *cars[i + 1], race);
}
