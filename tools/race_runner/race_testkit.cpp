/*
 * Builds race fixtures in code and runs races on them headless. generateRoad integrates a list of
 * road pieces into a centre line and a mesh of quads, and courseRoad repeats one fixed pattern to
 * the length asked. writeCourseLines feeds that mesh to buildSections and then drives a car over
 * the resulting section table with recordLine, writing each driving line to a file.
 * FixtureServices stands in for the race's assets, drawing and sound, and hashes every car into
 * per-pass checksum lists; DriverBot answers key polls to steer, boost and quit. runFixtureRace
 * and runFixtureSession reset process state, set global paths and story values, install these
 * objects and run the race or session inside a TestHost.
 */
#include "race/sections.h"
#include "race_testkit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "race/course_math.h"
#include "race/race_loop.h"
#include "race/race_session.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "render/scene.h"

#include <cstdlib>
#include <filesystem>

namespace racekit {

// Each section advances the position by sectionLength along the heading at its midpoint, then
// turns by the piece's full turn. The road ends up with one more edge than it has sections, and
// one face per section.
GeneratedRoad generateRoad(const std::vector<RoadPiece>& pieces, float sectionLength, float width) {
    GeneratedRoad road;
    // Centre line, edge by edge. Heading 0 runs along +z, 90 along +x; right is (cos, -sin).
    double x = 0, y = 0, z = 0, heading = 0;
    std::vector<double> cx{x}, cy{y}, cz{z}, ch{heading};
    for (const RoadPiece& piece : pieces) {
        for (int i = 0; i < piece.sections; ++i) {
            // Stepping along the mid-turn heading follows the chord of the arc. For {15, 1.5, 0}
            // starting at heading 0, the first step uses 0.75°: x grows by about 0.131 and z by
            // about 9.999, and the heading becomes 1.5.
            double mid = (heading + piece.turn / 2) * M_PI / 180;
            x += std::sin(mid) * sectionLength;
            z += std::cos(mid) * sectionLength;
            // Climb is added per section, so a piece {8, 0, -0.3f} drops the road 2.4 units in
            // all.
            y += piece.climb;
            heading += piece.turn;
            cx.push_back(x);
            cy.push_back(y);
            cz.push_back(z);
            ch.push_back(heading);
        }
    }
    // The starting point was pushed before the loop, so courseRoad(100) gives 101 edges and 100
    // faces.
    size_t edges = cx.size();
    for (size_t k = 0; k < edges; ++k) {
        double h = ch[k] * M_PI / 180;
        // At heading 0 this right vector is +x while forward is +z. At heading 90 forward is +x
        // and right is -z.
        double rx = std::cos(h), rz = -std::sin(h);
        double half = width / 2;
        // The first edge is skewed a little so that its two corners have z values of their
        // own, as the section builder expects of a road's start.
        double skew = k == 0 ? 0.25 : 0.0;
        // With width 12, edge 0 at the origin gets A = (-6, 0, -0.25) and B = (6, 0, 0).
        road.ax.push_back(static_cast<float>(cx[k] - rx * half));
        road.az.push_back(static_cast<float>(cz[k] - rz * half - skew));
        road.ay.push_back(static_cast<float>(cy[k]));
        road.bx.push_back(static_cast<float>(cx[k] + rx * half));
        road.bz.push_back(static_cast<float>(cz[k] + rz * half));
        road.by.push_back(static_cast<float>(cy[k]));
        road.headings.push_back(static_cast<float>(ch[k]));
    }
    // Mesh vertex 2k is the left point of edge k, 2k + 1 the right point; each face lists
    // its corners around the quad.
    for (size_t k = 0; k + 1 < edges; ++k) {
        int face = static_cast<int>(k);
        auto corner = [&](size_t edge, bool right) {
            BuildVertex v{};
            v.face = face;
            v.meshIndex = static_cast<int32_t>(2 * edge + (right ? 1 : 0));
            v.x = right ? road.bx[edge] : road.ax[edge];
            v.y = right ? road.by[edge] : road.ay[edge];
            v.z = right ? road.bz[edge] : road.az[edge];
            road.vertices.push_back(v);
        };
        // The corner order is left k, right k, right k+1, left k+1; shuffleFaces keeps this order
        // within each face.
        corner(k, false);
        corner(k, true);
        corner(k + 1, true);
        corner(k + 1, false);
    }
    return road;
}

// The pattern totals 155 sections. courseRoad(30) gives {20, 0, 0} and then {10, 1.5f, 0}, the
// second piece cut from 15 to 10 sections. A zero or negative count gives an empty list.
std::vector<RoadPiece> courseRoad(int sections) {
    // A lead-in, then a pattern of bends, a dip and a climb repeated to the length asked.
    const std::vector<RoadPiece> pattern = {
        {20, 0, 0},     {15, 1.5f, 0},   {10, 0, 0},     {15, -1.5f, 0}, {8, 0, -0.3f},
        {8, 0, 0.3f},   {10, 0, 0},      {12, -2.0f, 0}, {12, 2.0f, 0},  {10, 0, 0.4f},
        {10, 0, 0},     {10, 0, -0.4f},  {15, 0, 0},
    };
    std::vector<RoadPiece> out;
    int left = sections;
    size_t i = 0;
    while (left > 0) {
        RoadPiece piece = pattern[i % pattern.size()];
        // Only the last piece is trimmed, so the section counts always add up to exactly
        // `sections`.
        if (piece.sections > left) piece.sections = left;
        out.push_back(piece);
        left -= piece.sections;
        ++i;
    }
    return out;
}

// This expects four vertices per face, as generateRoad makes them. A given seed gives the same
// order under the same standard library, since mt19937 is fully specified.
void shuffleFaces(GeneratedRoad& road, unsigned seed) {
    size_t faces = road.vertices.size() / 4;
    std::vector<size_t> order(faces);
    for (size_t i = 0; i < faces; ++i) order[i] = i;
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<BuildVertex> out;
    out.reserve(road.vertices.size());
    for (size_t f = 0; f < faces; ++f) {
        for (int c = 0; c < 4; ++c) {
            BuildVertex v = road.vertices[order[f] * 4 + c];
            // Faces are renumbered to their new position, so face ids still run 0..n-1 in vector
            // order.
            v.face = static_cast<int32_t>(f);
            out.push_back(v);
        }
    }
    road.vertices = std::move(out);
}

namespace {

// -1, 0 or +1 to steer the car toward a point three sections ahead, `lane` right of centre.
int steerToward(const CarRecord& car, float lane) {
    // The aim point is clamped to the last section of the table, so the car near the end aims at
    // the final section.
    int target = car.section + 3;
    if (target > sectionCount() - 1) target = sectionCount() - 1;
    const CourseSection& s = sectionAt(target);
    // A→B divided by its length is the unit right vector. The target is the section's midpoint
    // moved `lane` units along it, so lane 3 aims 3 units right of centre.
    float rx = s.bx - s.ax, rz = s.bz - s.az;
    float length = std::sqrt(rx * rx + rz * rz);
    if (length == 0) return 0;
    float tx = (s.ax + s.bx) / 2 + rx / length * lane;
    float tz = (s.az + s.bz) / 2 + rz / length * lane;
    // The heading is measured from the car's newest position, historyX[0] and historyZ[0].
    float desired = headingOf(car.historyX[0], car.historyZ[0], tx, tz);
    // The drift still to come turns the heading by about 6/7 of it once the wheel is
    // straight again, so steer against where the heading is going, not where it is.
    float error = angleDiff(desired, car.heading + car.driftAngle * 0.86f);
    // The ±2 degree dead band holds the wheel straight for small errors instead of flicking it
    // every frame.
    if (error > 2) return 1;
    if (error < -2) return -1;
    return 0;
}

// How far right of the centre line of its section a car is.
float acrossRoad(const CarRecord& car) {
    // This projects the car's offset from the section midpoint onto unit A→B, so a car standing on
    // B gives half the section's width, and one on A gives minus that.
    const CourseSection& s = sectionAt(car.section);
    float rx = s.bx - s.ax, rz = s.bz - s.az;
    float length = std::sqrt(rx * rx + rz * rz);
    // A zero-length section gives 0 rather than dividing by zero.
    if (length == 0) return 0;
    return ((car.historyX[0] - (s.ax + s.bx) / 2) * rx + (car.historyZ[0] - (s.az + s.bz) / 2) * rz) / length;
}

// The default value, lane 0 and clear, is what laneFor returns when there is no traffic near.
struct LaneChoice {
    float lane = 0;
    bool clear = true;                    // no slow car ahead is in the way of that lane
    const CarRecord* blocking = nullptr;  // the nearest slow car ahead, when not clear
};

// Room kept to each side of the car when passing.
constexpr float kRoomMargin = 0.75f;

// The lane that passes the traffic a few sections ahead: of the lanes the wall test leaves
// free (it looks two car lengths to each side of the car's centre), the nearest to where
// the car is that keeps clear of every slow car there, else the one with the most room.
LaneChoice laneFor(const RaceRecord& race, const CarRecord& player) {
    const CourseSection& here = sectionAt(player.section);
    const float rx = here.bx - here.ax, rz = here.bz - here.az;
    const float halfRoad = std::sqrt(rx * rx + rz * rz) / 2;
    // On a 12-unit road halfRoad is 6. With halfLength 2 the widest lane is 6 - 4 - 0.25 = 1.75,
    // and lanes are tried from -1.75 to 1.75 in 0.25 steps, 15 in all. A negative result clamps to
    // 0, which leaves only the centre lane.
    const float widest = std::max(0.0f, halfRoad - 2 * player.halfLength - 0.25f);
    std::vector<const CarRecord*> ahead;
    for (int i = 0; i < race.carCount; ++i) {
        const CarRecord* car = race.cars[i];
        // Only other traffic cars count; rivals and empty slots are skipped.
        if (!car || car == &player || !car->trafficCar) continue;
        int sections = car->section - player.section;
        // The window runs from one section behind the player to eight sections ahead.
        if (sections >= -1 && sections <= 8) ahead.push_back(car);
    }
    if (ahead.empty()) return {};
    const float position = acrossRoad(player);
    float best = 0, bestRoom = -1, nearest = 0, nearestDistance = 1e9f;
    // The 0.01 slack keeps the last lane from being lost to rounding in the repeated float
    // additions.
    for (float lane = -widest; lane <= widest + 0.01f; lane += 0.25f) {
        float room = 1e9f;
        // Room is the smallest gap between the lane and any car's side. It goes negative when the
        // lane runs through a car.
        for (const CarRecord* car : ahead) room = std::min(room, std::fabs(acrossRoad(*car) - lane) - car->halfWidth);
        // The strict comparison keeps the first lane, the one furthest left, among equal rooms.
        if (room > bestRoom) {
            bestRoom = room;
            best = lane;
        }
        // A lane passes when its room covers the player's half width plus the 0.75 margin. Among
        // passing lanes the one nearest the car's position wins, and on a tie the earlier lane is
        // kept.
        if (room >= player.halfWidth + kRoomMargin && std::fabs(lane - position) < nearestDistance) {
            nearestDistance = std::fabs(lane - position);
            nearest = lane;
        }
    }
    // nearestDistance below 1e9 means at least one lane passed the room test.
    if (nearestDistance < 1e9f) return {nearest, true, nullptr};
    const CarRecord* closest = nullptr;
    // The blocking car is the one with the lowest section at or ahead of the player's. Cars one
    // section behind count for room but never block.
    for (const CarRecord* car : ahead)
        if (car->section >= player.section && (!closest || car->section < closest->section)) closest = car;
    return {best, false, closest};
}

}  // namespace

// The record is zeroed byte by byte before the reset, the row base and the tuning are applied.
// `out` must have room for maxPoints entries.
int recordLine(int row, const int tuning[6], float lane, int lastSection, LinePoint* out,
               int maxPoints, int powerCap) {
    auto car = std::make_unique<CarRecord>();
    std::memset(static_cast<void*>(car.get()), 0, sizeof(CarRecord));
    resetCarState(*car, 0);
    applyCarBase(*car, row);
    applyCarTuning(*car, tuning[0], tuning[1], tuning[2], tuning[3], tuning[4], tuning[5]);
    car->driveMode = 2.0f;
    // No point of the (empty) line carries a section, so the car starts at the centre of
    // section 0 heading along its right edge.
    for (auto& point : car->line) point.section = -1;
    placeCarAtSection(*car, 0);
    int count = 0;
    // The loop ends at lastSection or at maxPoints; a car that never gets there fills all
    // maxPoints.
    while (count < maxPoints && car->section < lastSection) {
        car->inputs[kSteering][0] = steerToward(*car, lane);
        // With powerCap 3 the accelerator is held while powerStep is 0, 1 or 2 and released from 3
        // on. Zero or below holds it throughout.
        car->inputs[kAccelerator][0] = powerCap <= 0 || car->powerStep < powerCap ? 1 : 0;
        car->inputs[kBrake][0] = 0;
        // Each frame runs these updates in this order and then moves the car; the recorded point
        // is the state after the move.
        updateRoll(*car);
        updateSteering(*car);
        updatePower(*car);
        updateSpin(*car);
        updatePitch(*car);
        moveCar(*car);
        out[count++] = {car->powerStep, car->section, car->inputs[kSteering][0], car->historyX[0],
                        car->historyZ[0], car->heading};
        car->framesSincePlaced += 1;
    }
    return count;
}

// The road is 40 sections longer than the course's finish section.
int roadSectionsFor(const CourseRecord& course) { return course.finishSection + 40; }

// The road's sections are built into the table that recordLine and steerToward read, so this
// replaces whatever table was built before. The curves and trig tables are built before any car is
// driven.
bool writeCourseLines(const std::string& folder, int courseId) {
    const CourseRecord* course = courseForId(courseId);
    if (!course) return false;
    buildEngineCurves();
    buildTrigTables();
    GeneratedRoad road = generateRoad(courseRoad(roadSectionsFor(*course)));
    buildSections(road.vertices.data(), static_cast<int>(road.vertices.size()));
    std::string sys = folder + "SYS/";
    ::mkdir(sys.c_str(), 0755);

    struct LineFile {
        const char* name;
        int row;
        float lane;
    };
    const int tuning[6] = {1, 3, 3, 2, 0, 0};
    const LineFile files[] = {
        {"r00_00.dat", kRowGta, 0},  {"r01_00.dat", kRowGta, 0},  {"r02_00.dat", kRowGta, 0},
        {"r03_00.dat", kRowGta, 0},  {"r04_00.dat", kRowGta, 0},  {"r05_00.dat", kRowGta, 0},
        {"r06_00.dat", kRowGta, 0},  {"r08_00.dat", kRowGta, 0},  {"r09_00.dat", kRowGta, 0},
        {"r10_00.dat", kRowGta, 0},  {"red_00.dat", kRowGta, 0},  {"r01_01.dat", kRowGta, 2},
        {"r00_01.dat", kRowTruck, 3}, {"r00_02.dat", kRowTruck, -3}, {"r03_01.dat", kRowTruck, 3},
        {"r03_02.dat", kRowTruck, -3}, {"r04_01.dat", kRowTruck, 3}, {"r04_02.dat", kRowTruck, -3},
    };
    std::vector<LinePoint> points(kLinePoints);
    for (const LineFile& file : files) {
        // Every line runs from section 0 to two before the last section, at most kLinePoints
        // points. One buffer is reused, and only the `count` points of each run are written.
        int count = recordLine(file.row, tuning, file.lane, sectionCount() - 2, points.data(),
                               kLinePoints);
        FILE* out = std::fopen((sys + file.name).c_str(), "wb");
        // The function stops at the first failure; the files written before it stay on disk.
        if (!out) return false;
        bool ok = std::fwrite(points.data(), sizeof(LinePoint), static_cast<size_t>(count), out) ==
                  static_cast<size_t>(count);
        // fclose is checked too, since a buffered write can fail only when the file is closed.
        if (std::fclose(out) != 0 || !ok) return false;
    }
    return true;
}

namespace {
// This is the 64-bit FNV-1a step: xor in each byte, then multiply by the FNV prime.
void mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}
template <typename T>
void mixValue(uint64_t& hash, const T& value) {
    // The value's stored bytes are hashed, so values that compare equal but differ in their bytes,
    // such as 0.0f and -0.0f, hash differently.
    mix(hash, &value, sizeof(value));
}
}  // namespace

// Only the newest slot of each history and of each input channel goes in, starting from the FNV
// offset basis.
uint64_t carChecksum(const CarRecord& c) {
    uint64_t hash = 14695981039346656037ull;
    mixValue(hash, c.section);
    mixValue(hash, c.previousSection);
    for (const auto& channel : c.inputs) mixValue(hash, channel[0]);
    mixValue(hash, c.airborne);
    mixValue(hash, c.powerStep);
    mixValue(hash, c.decelCounter);
    mixValue(hash, c.fallStep);
    mixValue(hash, c.distanceToPlayer);
    mixValue(hash, c.driftHeading);
    mixValue(hash, c.heading);
    mixValue(hash, c.steerAngle);
    mixValue(hash, c.driftAngle);
    mixValue(hash, c.spinAngle);
    mixValue(hash, c.speed);
    mixValue(hash, c.bodyPitch);
    mixValue(hash, c.bodyRoll);
    mixValue(hash, c.slopeFactor);
    mixValue(hash, c.catchUpFactor);
    mixValue(hash, c.framesSincePlaced);
    mixValue(hash, c.spinState);
    mixValue(hash, c.lineIndex);
    mixValue(hash, c.boostsLeft);
    mixValue(hash, c.boostTimer);
    mixValue(hash, c.historyX[0]);
    mixValue(hash, c.historyY[0]);
    mixValue(hash, c.historyZ[0]);
    mixValue(hash, c.wallHit);
    mixValue(hash, c.box);
    mixValue(hash, c.wheelKeys);
    return hash;
}

// Per-car hashes are folded in slot order, so swapping two cars changes the result. Every slot
// below carCount is dereferenced and must hold a car.
uint64_t raceChecksum(const RaceRecord& race) {
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < race.carCount; ++i) {
        uint64_t car = carChecksum(*race.cars[i]);
        mixValue(hash, car);
    }
    return hash;
}

bool FixtureServices::loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity,
                                    int& count) {
    count = 0;
    // With failRoad the load fails and count stays 0.
    if (failRoad) return false;
    if (realCourse) return gameAssets_.loadRoadFaces(course, out, capacity, count);
    GeneratedRoad road = generateRoad(courseRoad(roadSectionsFor(course)));
    int n = static_cast<int>(road.vertices.size());
    // This cuts to capacity rounded down to whole faces: a capacity of 10 copies 8 vertices, two
    // faces.
    if (n > capacity) n = capacity - capacity % 4;
    std::memcpy(out, road.vertices.data(), sizeof(BuildVertex) * static_cast<size_t>(n));
    count = n;
    return true;
}

ModelObject* FixtureServices::loadCourseModel(const CourseRecord& course, const char* name) {
    ++loadedModels;
    if (realCourse) return gameAssets_.loadCourseModel(course, name);
    // A handle without frames: the fixtures never draw it, they only count.
    static ModelObject token;
    return &token;
}

void FixtureServices::releaseModel(ModelObject* model) {
    ++releasedModels;
    if (realCourse) gameAssets_.releaseModel(model);
}

void FixtureServices::updateSounds(RaceRecord& race) {
    (raceWide.replayMode ? replayPass : firstPass).push_back(raceChecksum(race));
    const CarRecord& player = *race.cars[kPlayerSlot];
    int rivalSection = -1;
    for (int i = 0; i < race.carCount; ++i) {
        const CarRecord* car = race.cars[i];
        // rivalSection ends as the highest section of any non-traffic car other than the player,
        // or -1 when there is none.
        if (car && car != &player && !car->trafficCar) rivalSection = std::max(rivalSection, car->section);
    }
    frames.push_back({raceWide.replayMode, cameraPhase, raceWide.raceClock, player.section,
                      player.wallHit, player.rank, rivalSection});
    // The environment is read on every frame, so setting RACE_DEBUG takes effect without
    // rebuilding.
    if (std::getenv("RACE_DEBUG")) {
        const CarRecord& p = *race.cars[kPlayerSlot];
        std::printf("%d clock %d P%d x%.2f z%.2f h%.1f w%d p%d", raceWide.replayMode, raceWide.raceClock, p.section, p.historyX[0], p.historyZ[0], p.heading, p.wallHit, p.powerStep);
        for (int i = 0; i < race.carCount; ++i) {
            const CarRecord& c = *race.cars[i];
            std::printf(" | s%d p%d v%.2f h%.1f d%.1f st%.2f w%d x%.1f z%.1f", c.section, c.powerStep,
                        c.speed, c.heading, c.driftAngle, c.steerAngle, c.wallHit, c.historyX[0],
                        c.historyZ[0]);
        }
        std::printf("\n");
    }
}

// The course and car are set even when the answer is Back. Answers are used front first and are
// gone once used.
PreRaceChoice FixtureServices::preRaceMenu(int, int, int& courseId, int& carType) {
    courseId = freeCourse;
    carType = freeCar;
    if (menuChoices.empty()) return PreRaceChoice::Back;
    const PreRaceChoice choice = menuChoices.front();
    menuChoices.erase(menuChoices.begin());
    return choice;
}

namespace {
// The slow car alongside when there is no way past it, else null.
const CarRecord* blockedBy(const RaceRecord& race, const CarRecord& player) {
    // A car is returned only when no lane passes and the nearest slow car shares the player's
    // section.
    LaneChoice choice = laneFor(race, player);
    if (choice.clear || !choice.blocking || choice.blocking->section != player.section) return nullptr;
    return choice.blocking;
}
}  // namespace

// quitStage_ drives the quitting. It goes to 1 on the chosen replay frame or section, and to 100
// when the race aborts. From 1, counting the polls that follow: Escape is held for two polls, Down
// for one, then nothing for one, then Enter for one, and after that no keys at all.
bool DriverBot::keyHeld(platform::Key key) {
    if (quitStage_ == 0 && quitOnReplayFrame >= 0 && raceWide.replayMode &&
        raceWide.raceClock >= quitOnReplayFrame)
        quitStage_ = 1;
    if (quitStage_ == 0 && quitAtSection >= 0 && !raceWide.replayMode) {
        const CarRecord* car = raceStorage().race.cars[kPlayerSlot];
        if (car && car->section >= quitAtSection) quitStage_ = 1;
    }
    if (quitStage_ == 0 && raceWide.raceAborted) quitStage_ = 100;
    if (quitStage_ >= 100) {
        // The time-over picture: press Enter once, then let go.
        if (key == platform::Key::Left) ++quitStage_;
        // From 100, Enter stays held until the third Left poll pushes the stage past 102.
        return key == platform::Key::Enter && quitStage_ <= 102;
    }
    if (quitStage_ > 0) {
        // One poll is one pass over the keys, which starts with Left.
        if (key == platform::Key::Left) ++quitStage_;
        int stage = quitStage_ - 1;
        switch (key) {
            case platform::Key::Escape: return stage == 1 || stage == 2;
            case platform::Key::Down: return stage == 3;
            case platform::Key::Enter: return stage == 5;
            default: return false;
        }
    }
    const RaceRecord& race = raceStorage().race;
    const CarRecord* player = race.cars[kPlayerSlot];
    switch (key) {
        // No way past the slow car alongside: ease off, and brake when much faster than it,
        // rather than ram it at full speed.
        case platform::Key::Z: return accelerate && !(player && blockedBy(race, *player));
        case platform::Key::X: {
            const CarRecord* blocking = accelerate && player ? blockedBy(race, *player) : nullptr;
            // The bot brakes only above 1.3 times the blocking car's speed: against a car at 10 it
            // brakes above 13.
            return blocking && player->speed > 1.3f * blocking->speed;
        }
        case platform::Key::Up:
        case platform::Key::Down: {
            // A quick up-then-down tap fires a boost whenever one is ready.
            if (!player || !useBoosts || player->boostsLeft == 0 || player->boostTimer != 0)
                return false;
            // Within every 8 clock ticks Up is held at phases 0 and 1 and Down at 2 and 3, one tap
            // per cycle while a boost is ready.
            int phase = raceWide.raceClock % 8;
            return key == platform::Key::Up ? phase <= 1 : phase == 2 || phase == 3;
        }
        case platform::Key::Left:
        case platform::Key::Right: {
            if (!player || !steer) return false;
            // pushIntoWall forces -1, so Left stays held and Right never is.
            int direction = pushIntoWall ? -1 : steerToward(*player, laneFor(race, *player).lane);
            return key == platform::Key::Left ? direction < 0 : direction > 0;
        }
        default: return false;
    }
}

RunResult runFixtureRace(const RunOptions& options, const std::string& folder) {
    // Every race as the first of a program.
    platform::resetProcessState();
    RunResult result;
    platform::TestHost host;
    // The script never runs out during a race; the driver (or the script) decides.
    if (options.useBot) {
        host.input().release(1 << 30);
    } else {
        host.input().hold({platform::Key::Z}, 1 << 30);
    }
    DriverBot bot;
    bot.quitOnReplayFrame = options.quitOnReplayFrame;
    bot.pushIntoWall = options.pushIntoWall;
    bot.accelerate = options.accelerate;
    bot.useBoosts = options.useBoosts;
    std::optional<platform::Install<platform::InputDevice>> botInput;
    // The bot is emplaced as the input device only with useBot; otherwise only the host's script
    // drives the keys.
    if (options.useBot) botInput.emplace(bot);

    layerPaths.moduleFolder = folder;
    layerPaths.userFolder = folder;
    layerPaths.resourceFolder = folder;
    game.mediaDriveIndex = 25;
    game.displayQualityOption = 1;
    game.story.engineClass = options.story[0];
    game.story.powerLevel = options.story[1];
    game.story.steeringLevel = options.story[2];
    game.story.brakeLevel = options.story[3];
    game.story.bodyLevel = options.story[4];
    game.story.unspentPoints = options.story[5];
    buildEngineCurves();
    buildTrigTables();

    // A real course needs the 3D scene its models are loaded into.
    std::vector<uint32_t> pixels;
    // pixels is declared outside this block, so the render target's memory outlives the block
    // while the device still draws into it.
    if (options.realCourse) {
        pixels.assign(640 * 480, 0);
        // The pitch is 640 * 4 bytes because each Xrgb8888 pixel takes four bytes.
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        auto device = engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target);
        rm::PictureLayout layout = pictureLayoutFor(options.display, 0);
        // A picture is set only when the layout differs from the 640×480 target or in-between
        // frames are asked for.
        if (layout.width != 640 || layout.height != 480 || options.display.inBetweenRate != 0) device->SetPicture(layout);
        displayOptions = options.display;
        attachDevice3D(device);
        createScene();
    }
    FixtureServices services;
    services.realCourse = options.realCourse;
    services.firstPass.reserve(4096);
    services.replayPass.reserve(4096);
    services.frames.reserve(8192);
    std::optional<InstallRaceServices> installed;
    std::optional<platform::Install<RaceAssets>> assets;
    std::optional<platform::Install<RaceDrawing>> drawing;
    std::optional<platform::Install<RaceAudio>> audio;
    // With gameScreens only assets, drawing and audio come from services; otherwise
    // InstallRaceServices installs them as the race services.
    if (options.gameScreens) {
        assets.emplace(services);
        drawing.emplace(services);
        audio.emplace(services);
    } else {
        installed.emplace(services);
    }
    if (options.prepare) options.prepare(host);
    // A fixed seed makes two runs with the same options comparable through their checksums.
    seedRaceRandom(1);
    raceWide.inputEnabled = 1;
    raceWide.endingDemo = options.endingDemo ? 1 : 0;
    clearRaceRecords();
    // The first four values of every input log entry are cleared.
    for (auto& entry : raceStorage().inputLog) entry[0] = entry[1] = entry[2] = entry[3] = 0;
    RaceRecord& race = raceStorage().race;
    // The set-up and the race run inside the host's callback. quitAtSection is set after set-up
    // because it counts from the player's start section.
    result.ended = host.run([&] {
        result.setUp = setupRace(race, options.courseId, options.carType, options.fieldKind) != 0;
        result.carCount = race.carCount;
        if (result.setUp && race.cars[kPlayerSlot]) {
            result.startSection = race.cars[kPlayerSlot]->section;
            if (options.quitAfterSections > 0) bot.quitAtSection = result.startSection + options.quitAfterSections;
        }
        if (result.setUp) result.outcome = runRace(race);
    });
    for (int i = 0; i < 4; ++i) result.lastTime[i] = raceWide.lastTime[i];
    result.raceAborted = raceWide.raceAborted;
    result.frames = std::move(services.frames);
    // endingDemo is global, so it is cleared here to keep it out of later runs.
    raceWide.endingDemo = 0;
    result.firstPass = std::move(services.firstPass);
    result.replayPass = std::move(services.replayPass);
    // The scene is released only when it was created above.
    if (options.realCourse) releaseScene3D();
    return result;
}

// Frames are counted from the first frame, not by raceClock, and counting stops at the first
// replay frame. Wall hits are summed only until the player reaches the finish. rivalShort is
// overwritten each frame, so it ends as the last race frame's value: a rival at 97 with the finish
// at 100 gives 3.
FinishMargin finishMargin(const RunResult& result, int finishSection) {
    FinishMargin m;
    int frame = 0;
    for (const FixtureServices::Frame& f : result.frames) {
        if (f.replay) break;
        if (m.playerFrame < 0 && f.section >= finishSection) m.playerFrame = frame;
        if (m.rivalFrame < 0 && f.rivalSection >= finishSection) m.rivalFrame = frame;
        if (m.playerFrame < 0) m.playerWallFrames += f.wallHit;
        m.rivalShort = f.rivalSection >= 0 ? std::max(0, finishSection - f.rivalSection) : 0;
        ++frame;
    }
    return m;
}

SessionResult runFixtureSession(int freePlay, int storyCourse,
                                const std::vector<PreRaceChoice>& choices,
                                SystemMenuResult systemChoice, const std::string& folder,
                                std::optional<RaceOutcome>* records) {
    // The bot is always installed here, and the story is reset to RunOptions' default car set-up.
    platform::resetProcessState();
    platform::TestHost host;
    host.input().release(1 << 30);
    DriverBot bot;
    platform::Install<platform::InputDevice> botInput(bot);
    layerPaths.moduleFolder = folder;
    layerPaths.userFolder = folder;
    layerPaths.resourceFolder = folder;
    game.mediaDriveIndex = 25;
    game.story = StoryState{};
    RunOptions defaults;
    game.story.engineClass = defaults.story[0];
    game.story.powerLevel = defaults.story[1];
    game.story.steeringLevel = defaults.story[2];
    game.story.brakeLevel = defaults.story[3];
    game.story.bodyLevel = defaults.story[4];
    game.story.unspentPoints = defaults.story[5];
    buildEngineCurves();
    buildTrigTables();
    FixtureServices services;
    services.menuChoices = choices;
    services.systemChoice = systemChoice;
    // storyCourse 3 makes the pre-race menu hand back course 23.
    services.freeCourse = 20 + storyCourse;
    InstallRaceServices installed(services);
    platform::Install<RaceMenus> menus(services);
    seedRaceRandom(1);
    raceWide.inputEnabled = 1;
    // Left stays the result if the host returns before raceSession does.
    SessionResult result = SessionResult::Left;
    host.run([&] { result = raceSession(freePlay, storyCourse); });
    if (records) *records = services.recordsOutcome;
    return result;
}

// mkdtemp needs a writable, NUL-terminated buffer whose trailing XXXXXX it replaces. On failure
// the result is an empty string; on success the trailing '/' lets callers append names such as
// "SYS/" directly.
std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-race-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return {};
    return std::string(buffer.data()) + "/";
}

void removeFolder(const std::string& folder) {
    std::error_code ignored;
    // An empty string, such as a failed makeTempFolder result, is skipped. The error_code form
    // never throws, and errors are dropped.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace racekit
