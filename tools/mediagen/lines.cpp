#include "tools/mediagen/lines.h"

#include <cstring>

#include "race/race_records.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "race/vehicle.h"
#include "tools/mediagen/output.h"
#include "tools/race_runner/race_testkit.h"

namespace mediagen {

namespace {

// The engine curves and the trigonometric tables the section table and the car use.
void ensureRaceTables() {
    static const bool built = [] {
        buildEngineCurves();
        buildTrigTables();
        return true;
    }();
    (void)built;
}

}  // namespace

const std::vector<LineSpec>& lineSpecs() {
    // A rival follows its line by pressing the accelerator up to the power step recorded at
    // each point, so each line is driven by that rival's own car and tuning: a line
    // recorded by a weaker car would hold a tuned rival back. Where several races share a
    // line, the strongest story rival on it drives it (a weaker one is held by its own
    // engine anyway). Traffic runs at a fixed power step; only the path of its lines counts.
    // r05_00 serves A07 and free play on A09, whose road continues A07's: it is driven on
    // A09 so that it reaches both finishes. red_00 is driven by the ending car itself.
    // Rivals take no harm from traffic, the player does, and only the player's skill and
    // set-up change over the story, so most lines hold the power step down: a car as it
    // comes from the garage can win the first race, and one with its points spent can win
    // every race that must be won, by less and less as the story goes on. The lines of the
    // races with traffic are held lowest; those on A06 lowest of all, where the traffic
    // takes most of the road.
    static const std::vector<LineSpec> specs = {
        {"r00_00.dat", "A02", kRowGtr, 0, {1, 3, 4, 2, 0, 0}, 75},
        {"r00_01.dat", "A02", kRowTruck, 3.0f, {1, 3, 3, 2, 0, 0}},
        {"r00_02.dat", "A02", kRowTruck, -3.0f, {1, 3, 3, 2, 0, 0}},
        {"r01_00.dat", "A02", kRowWrx, 0, {1, 3, 4, 2, 0, 0}, 110},
        {"r01_01.dat", "A02", kRowS13, 2.5f, {1, 5, 3, 2, 0, 0}, 110},
        {"r02_00.dat", "A03", kRowNs, 0, {0, 1, 3, 2, 0, 0}},
        {"r03_00.dat", "A04", kRowHf, 0, {1, 6, 3, 2, 0, 0}, 90},
        {"r03_01.dat", "A04", kRowTruck, 3.0f, {1, 3, 3, 2, 0, 0}},
        {"r03_02.dat", "A04", kRowTruck, -3.0f, {1, 3, 3, 2, 0, 0}},
        {"r04_00.dat", "A06", kRowLeaning, 0, {1, 3, 3, 2, 0, 0}, 80},
        {"r04_01.dat", "A06", kRowTruck, 3.0f, {1, 3, 3, 2, 0, 0}},
        {"r04_02.dat", "A06", kRowTruck, -3.0f, {1, 3, 3, 2, 0, 0}},
        {"r05_00.dat", "A09", kRowS13, 0, {1, 5, 3, 2, 0, 0}, 100},
        {"r06_00.dat", "A09", kRowSl, -1.0f, {1, 6, 3, 2, 0, 0}, 120},
        {"r08_00.dat", "A08", kRowSl, 0, {1, 5, 3, 2, 0, 0}, 105},
        {"r09_00.dat", "A06", kRowRsr, -1.5f, {1, 6, 3, 2, 0, 0}, 80},
        {"r10_00.dat", "A01", kRowGtr, 0, {1, 8, 3, 2, 0, 0}},
        {"red_00.dat", "A01", kRowGta, 1.0f, {1, 3, 3, 2, 0, 0}},
    };
    return specs;
}

int buildRaceSections(const RoadLayout& road) {
    ensureRaceTables();
    // Four corners a face in the face's own order, each with its mesh vertex index, at the
    // course scale: what the race reads from the road model.
    std::vector<BuildVertex> v;
    for (int k = 0; k + 1 < road.edgeCount(); ++k) {
        size_t i = static_cast<size_t>(k);
        const Vec3 corners[4] = {road.left[i], road.left[i + 1], road.right[i + 1], road.right[i]};
        const int ids[4] = {2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1};
        for (int c = 0; c < 4; ++c) v.push_back({0, k, ids[c], corners[c].x, corners[c].y, corners[c].z});
    }
    return buildSections(v.data(), static_cast<int>(v.size()));
}

std::vector<LinePoint> recordDrivingLine(const LineSpec& spec) {
    ensureRaceTables();
    std::vector<LinePoint> points(kLinePoints);
    int count = racekit::recordLine(spec.row, spec.tuning, spec.lane, sectionCount() - 2, points.data(),
                                    kLinePoints, spec.powerCap);
    points.resize(static_cast<size_t>(count));
    return points;
}

std::string encodeLine(const std::vector<LinePoint>& points) {
    std::string out;
    out.reserve(points.size() * 24);
    for (const LinePoint& p : points) {
        putI32(out, p.powerStep);
        putI32(out, p.section);
        putI32(out, p.steer);
        for (float f : {p.x, p.z, p.heading}) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            putU32(out, bits);
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> drivingLines() {
    std::vector<std::pair<std::string, std::string>> out;
    std::string built;
    RoadLayout road;
    for (const LineSpec& spec : lineSpecs()) {
        // The section table is the race's one global table: rebuild it per road.
        if (spec.course != built) {
            road = buildRoad(*findCourse(spec.course));
            buildRaceSections(road);
            built = spec.course;
        }
        out.emplace_back("SYS/" + spec.file, encodeLine(recordDrivingLine(spec)));
    }
    return out;
}

}  // namespace mediagen
