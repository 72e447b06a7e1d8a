// The records every part of the race works on: the course definition and its section
// table, the per-car record, the race record, the input log and the race-wide flags. They
// are allocated once for the whole program (raceStorage) and reused by every race, so a
// race frame never allocates.
#pragma once

#include <cstddef>
#include <cstdint>

struct ModelObject;    // a loaded 3D model
struct ModelInstance;  // a model with a heading and a sequence player
struct SoundBuffer;    // one loaded sound

constexpr int kLinePoints = 10240;
constexpr int kInputLogEntries = 20480;
constexpr int kMaxSections = 4096;
constexpr int kCarRecords = 10;
constexpr int kPlayerSlot = 10;
constexpr int kWheelKeys = 38;

// The course events of the race tables: a train, a helicopter, the planes of B03 and A04.
enum class CourseEvent { None = -1, Train = 0, Helicopter = 1, PlaneB03 = 2, PlaneA04 = 3 };

// Which camera a race frame is seen from: the chase camera while racing, the swoop of the
// finish sequence and of the countdown.
enum class CameraPhase { Racing = 0, Finish = 1, Countdown = 2 };

// One point of a recorded driving line; a line file is a raw array of these.
struct LinePoint {
    int32_t powerStep;
    int32_t section;
    int32_t steer;  // -1, 0, +1
    float x;
    float z;
    float heading;  // degrees
};
static_assert(sizeof(LinePoint) == 24);
static_assert(offsetof(LinePoint, x) == 12);
static_assert(offsetof(LinePoint, heading) == 20);

// Scenery pieces of a course that are switched on and off by the player's section.
struct PieceGroup {
    int32_t alwaysVisible;
    int32_t count;  // at most 16
    int32_t showFrom[16];
    int32_t hideAfter[16];
    int32_t visible[16];
    char names[16][32];
    ModelObject* handles[16];
};

struct CameraRow {
    int32_t mode;  // 0 fixed, 1 beside the car, 2 behind on the x axis, 9 empty
    int32_t untilSection;
    float x, y, z;
};

struct CourseRecord {
    int32_t finishSection;
    int32_t trafficLead;
    int32_t trafficTrail;
    char folder[32];
    char roadModelName[32];
    float scale[3];
    CameraRow cameraTable[40];
    PieceGroup groups[3];
    int32_t hasSky;
    char skyModelName[32];
    ModelObject* skyHandle;
};

// One quad of the road between edge k (A left, B right) and edge k+1 (A', B').
struct CourseSection {
    int32_t idA;
    float ax, ay, az;
    int32_t idB;
    float bx, by, bz;
    int32_t headingLeft;   // A -> A', whole degrees
    int32_t headingRight;  // B -> B'
    float cosA, cosBNext, cosANext, cosB;
    float plane1[4];  // a, b, c, d through A, B, A'
    float pitch1, roll1;
    float plane2[4];  // through B', A', B
    float pitch2, roll2;
};
static_assert(sizeof(CourseSection) == 26 * 4);

// A corner of one road face while the section table is being built.
struct BuildVertex {
    int32_t used;
    int32_t face;
    int32_t meshIndex;
    float x, y, z;
};

// Position and orientation of a car's frame in scene space: row vectors, so the rows of
// `m` are the frame's right, up and forward axes. The renderer copies these into the
// car's model frames; the physics reads them back like frame positions.
struct RacePose {
    float m[3][3];
    float x, y, z;
};

enum InputChannel { kVertical = 0, kSteering = 1, kAccelerator = 2, kBrake = 3 };

struct CarRecord {
    ModelObject* bodyModel;
    ModelObject* spareModels[11];
    ModelObject* auxModel;
    ModelObject* backfireModel;
    ModelObject* backfireBaseModel;
    ModelInstance* animatedBody;
    ModelInstance* wheels;
    const float* powerCurve;  // 512 entries
    int32_t section;
    int32_t previousSection;
    int32_t inputs[4][32];  // [channel][age], age 0 = this frame
    int32_t airborne;
    int32_t powerStep;
    int32_t decelCounter;
    int32_t fallStep;
    float distanceToPlayer;
    float driftHeading;
    float heading;
    float steerAngle;
    float heightJitter;
    float driftAngle;
    float spinAngle;
    float wallGrip;
    float speed;
    float bodyPitch;
    float bodyRoll;
    float rollHistory[8];
    float accelHistory[24];
    float halfWidth;
    float halfLength;
    float slopeFactor;
    float slopeTarget;
    int32_t autopilot;
    int32_t driftEnabled;
    int32_t leaningBody;
    int32_t trafficCar;
    int32_t framesSincePlaced;
    int32_t leadCar;
    int32_t spinState;
    int32_t spinCounter;
    int32_t lineIndex;
    int32_t rank;
    int32_t boostsLeft;
    float boostTimer;
    int32_t decelPeriod;
    int32_t maxPowerStep;
    float powerFactor;
    float catchUpFactor;
    float modelSpeedBonus;
    float brakeRate;
    float steerRate;
    float steerReturn;
    float maxSteer;
    float tiltGain;
    float rollMin, rollMax, pitchMin, pitchMax;
    int32_t auxEnabled;
    int32_t backfireEnabled;
    char exhaustFrameName[32];
    int32_t throttleHistory[16];
    int32_t backfireStep;
    int32_t backfireActive;
    float historyX[128];  // index 0 = this frame's position
    float historyY[128];
    float historyZ[128];
    float groundHeight;
    float driveMode;  // 1.0 line follower, 2.0 player-driven
    float lineTargetX;
    float lineTargetZ;
    float box[8];  // x0..x3, z0..z3
    float previousBox[8];
    SoundBuffer* sounds[6];
    float cameraDistance;
    int32_t wallHit;
    int32_t bumpSound;
    int32_t crashSound;
    int32_t skidSound;

    // What the renderer shows of the car this frame (its frames and animation keys).
    RacePose bodyPose;
    RacePose wheelPose;
    float auxRoll;               // extra rotation about z of the aux model, radians
    float wheelKeys[kWheelKeys]; // sequence 0 of the wheel model
    float leanKey;               // sequence 0 key of the leaning car's body, 0 otherwise
    int32_t carRow;              // row of the car table it was set up with, -1 none

    LinePoint line[kLinePoints];
};

struct RaceRecord {
    CourseRecord* course;
    int32_t carCount;
    CarRecord* cars[11];
    ModelObject* speedDigits[10];
    ModelObject* timeDigits[10];
    ModelObject* rankSigns[3];
    ModelObject* spare1[7];
    ModelObject* endingSign;
    ModelObject* boostGauge;
    ModelObject* speedLabel;
    ModelObject* timeLabel;
    ModelObject* boostLabel;
    ModelObject* boostDigits[4];
    ModelObject* spare2[6];
    ModelInstance* eventObject;
    SoundBuffer* eventSound;
    int32_t eventEmitterCount;
    char eventEmitterNames[10][64];
    int32_t carsSetUp;  // cars setupRace set up (slots 0..carsSetUp-1), released at the end
};

// Flags and counters of the race in progress.
struct RaceWide {
    int32_t raceClock;  // ticks of 1/24 s, one per frame
    int32_t replayMode;
    int32_t endingDemo;
    int32_t boostUsed;
    int32_t raceAborted;
    int32_t inputCursor;
    int32_t lastTime[4];  // hundreds, tens, units of seconds, tenths
    int32_t inputEnabled; // race input is read (off during countdown and after the finish)
};

// Everything the race needs, allocated once for the program.
struct RaceStorage {
    CarRecord cars[kCarRecords];
    CarRecord backupCars[kCarRecords];
    RaceRecord race;
    RaceRecord backupRace;
    CourseRecord course;
    CourseRecord backupCourse;
    int32_t inputLog[kInputLogEntries][4];
    CourseSection sections[kMaxSections];
    int32_t sectionCount;
};

RaceStorage& raceStorage();
extern RaceWide raceWide;

// The section table of the race being run.
inline CourseSection* sectionTable() { return raceStorage().sections; }
inline int32_t& sectionCount() { return raceStorage().sectionCount; }
