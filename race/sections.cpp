// Building the section table from the road faces, and locating points in it.
#include "race/sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "race/course_math.h"

namespace {

// Returned by sectionAt for every index outside the built table; its zero planes make
// plainRoadHeight give 0 there.
const CourseSection kNoSection{};

// Only the x and z of the vertices count, so the corner is measured in the ground plane.
float cornerCosV(const BuildVertex& p, const BuildVertex& q, const BuildVertex& r) {
    return cornerCos(p.x, p.z, q.x, q.z, r.x, r.z);
}

// Build vertices grouped by mesh vertex (in index order inside a group), so that finding
// the other corners that carry a mesh vertex does not scan the whole road.
int g_byMesh[kMaxSections * 4];
int g_groupOf[kMaxSections * 4];  // position in g_byMesh where the vertex's group starts

// Sorts vertex indexes by meshIndex, then by index, and notes where each vertex's group starts.
// For example, meshIndex 7,5,7,5 for vertices 0..3 gives g_byMesh 1,3,0,2, with g_groupOf 0 for
// vertices 1 and 3 and 2 for vertices 0 and 2.
void groupByMeshVertex(const BuildVertex* v, int n) {
    for (int i = 0; i < n; ++i) g_byMesh[i] = i;
    std::sort(g_byMesh, g_byMesh + n, [v](int a, int b) {
        return v[a].meshIndex != v[b].meshIndex ? v[a].meshIndex < v[b].meshIndex : a < b;
    });
    for (int k = 0; k < n; ++k) {
        bool starts = k == 0 || v[g_byMesh[k]].meshIndex != v[g_byMesh[k - 1]].meshIndex;
        g_groupOf[g_byMesh[k]] = starts ? k : g_groupOf[g_byMesh[k - 1]];
    }
}

// The vertex not yet used, other than `self`, that carries the same mesh vertex: all such
// are marked used and the last one is taken (0 when there is none).
int nextCopy(BuildVertex* v, int n, int self) {
    int found = 0;
    // Because the groups are sorted, the scan stops at the first vertex carrying a different mesh
    // vertex.
    for (int k = g_groupOf[self]; k < n && v[g_byMesh[k]].meshIndex == v[self].meshIndex; ++k) {
        int i = g_byMesh[k];
        if (i == self || v[i].used) continue;
        v[i].used = 1;
        found = i;
    }
    return found;
}

void setEdge(CourseSection& s, const BuildVertex& left, const BuildVertex& right) {
    s.idA = left.meshIndex;
    s.ax = left.x;
    s.ay = left.y;
    s.az = left.z;
    s.idB = right.meshIndex;
    s.bx = right.x;
    s.by = right.y;
    s.bz = right.z;
}

// Plane a x + b y + c z + d = 0 through three points, and its surface angles.
void planeThrough(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                  float z3, float* plane, float& pitch, float& roll) {
    // a, b and c are the cross product of the two edges, that is, the plane's normal. d is the
    // value that puts the first point on the plane.
    float a = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
    float b = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
    float c = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    float d = -(x1 * (y2 * z3 - y3 * z2) + x2 * (y3 * z1 - y1 * z3) + x3 * (y1 * z2 - y2 * z1));
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
    // Pitch comes from the normal's z share of its y-z part and roll from its x share of its x-y
    // part. The signs are flipped by the sign of b, and each angle is moved by 270 degrees and
    // turned into radians.
    float pitchRatio = c == 0.0f ? 0.0f : c / std::sqrt(b * b + c * c);
    if (b > 0) pitchRatio = -pitchRatio;
    pitch = (acosDeg(pitchRatio) + 270) * 3.1415f / 180;
    float rollRatio = a == 0.0f ? 0.0f : a / std::sqrt(b * b + a * a);
    if (b < 0) rollRatio = -rollRatio;
    roll = (acosDeg(rollRatio) + 270) * 3.1415f / 180;
}

}  // namespace

const CourseSection& sectionAt(int index) {
    // Both the table size and the built count bound the index, so a table still being built (count
    // 0) gives only kNoSection.
    if (index < 0 || index >= kMaxSections || index >= sectionCount()) return kNoSection;
    return sectionTable()[index];
}

// Chains the road faces into sections, each section being an edge across the road. It starts at
// the face holding the lowest-z vertex: that face's near edge becomes section 0 and its far edge
// section 1. Each next face is reached through the mesh vertices shared with the previous far
// corners, and its far corners give the next edge. Every section that has a successor then gets
// headings, corner cosines and two triangle planes.
int buildSections(BuildVertex* v, int n) {
    CourseSection* table = sectionTable();
    sectionCount() = 0;
    // A trailing partial face is dropped, e.g. 10 vertices give 8.
    n -= n % 4;
    if (n < 4) return 0;
    // A road of more faces than the table holds keeps its first sections.
    int count = (n + 4) / 4;
    // Each face adds one edge to the first, e.g. 8 vertices give 2 faces and 3 sections. When the
    // table is full, n is cut back to the vertices of count−1 faces.
    if (count > kMaxSections) {
        count = kMaxSections;
        n = (count - 1) * 4;
    }
    std::memset(table, 0, sizeof(CourseSection) * static_cast<size_t>(count));
    groupByMeshVertex(v, n);

    int start = 0;
    for (int i = 1; i < n; ++i)
        if (v[i].z <= v[start].z) start = i;
    v[start].used = 1;
    // Rounds down to the face's first vertex, e.g. vertex 13 is in face 12.
    int face = start / 4 * 4;

    // The other corner of the first edge: its z is carried by no other vertex of the road.
    int second = -1;
    for (int i = face; i < face + 4; ++i) {
        if (i == start) continue;
        bool unique = true;
        for (int j = 0; j < n && unique; ++j)
            if (j != i && v[j].z == v[i].z) unique = false;
        if (unique && (second < 0 || v[i].z <= v[second].z)) second = i;
    }
    if (second < 0) {
        // A road whose first edge lies square to z: take the lowest other corner.
        for (int i = face; i < face + 4; ++i)
            if (i != start && (second < 0 || v[i].z <= v[second].z)) second = i;
    }
    v[second].used = 1;
    int rest[2], r = 0;
    for (int i = face; i < face + 4; ++i)
        if (i != start && i != second) rest[r++] = i;
    // Of the two corners left, c is the lower-z one (the later one on a tie) and d the other; both
    // become used so nextCopy skips them.
    int c = v[rest[1]].z <= v[rest[0]].z ? rest[1] : rest[0];
    int d = c == rest[0] ? rest[1] : rest[0];
    v[c].used = 1;
    v[d].used = 1;

    // The first edge is ordered by x; on equal x, `second` is taken as left.
    int left0 = v[second].x <= v[start].x ? second : start;
    int right0 = left0 == second ? start : second;
    int farLeft, farRight;
    // Of the two far corners, the one with the larger cornerCos from the first edge becomes the
    // far right corner. Each later face uses the same rule.
    if (cornerCosV(v[left0], v[right0], v[c]) >= cornerCosV(v[left0], v[right0], v[d])) {
        farLeft = d;
        farRight = c;
    } else {
        farLeft = c;
        farRight = d;
    }
    setEdge(table[0], v[left0], v[right0]);
    if (count > 1) setEdge(table[1], v[farLeft], v[farRight]);

    // pl and pr hold the far corners of the last face. nextCopy finds the unused vertices carrying
    // the same mesh vertices, which are the near corners of the next face.
    int pl = farLeft, pr = farRight;
    for (int k = 2; k < count; ++k) {
        int b = nextCopy(v, n, pl);
        int cc = nextCopy(v, n, pr);
        int f = b / 4 * 4;
        int other[2], o = 0;
        for (int i = f; i < f + 4 && o < 2; ++i)
            if (i != b && i != cc) other[o++] = i;
        // Fewer than two remaining corners in b's face means the next face does not share both
        // near corners.
        if (o < 2) {
            // A face that does not continue the strip: the chain ends here.
            count = k;
            break;
        }
        int dd = v[other[1]].z <= v[other[0]].z ? other[1] : other[0];
        int e = dd == other[0] ? other[1] : other[0];
        v[dd].used = 1;
        v[e].used = 1;
        // Swaps so that dd, the corner with the larger cornerCos from the previous edge, goes on
        // the right.
        if (cornerCosV(v[b], v[cc], v[dd]) < cornerCosV(v[b], v[cc], v[e])) {
            int swap = dd;
            dd = e;
            e = swap;
        }
        setEdge(table[k], v[e], v[dd]);
        pl = e;
        pr = dd;
    }

    // The last section has no successor, so it keeps the zero headings and planes from the memset.
    for (int k = 0; k + 1 < count; ++k) {
        CourseSection& s = table[k];
        const CourseSection& t = table[k + 1];
        s.headingLeft = static_cast<int32_t>(headingOf(s.ax, s.az, t.ax, t.az));
        s.headingRight = static_cast<int32_t>(headingOf(s.bx, s.bz, t.bx, t.bz));
        // These four cosines are the limits that locateSection tests a point against at each
        // corner of the quad.
        s.cosA = cornerCos(s.ax, s.az, s.bx, s.bz, t.ax, t.az);
        s.cosBNext = cornerCos(t.bx, t.bz, t.ax, t.az, s.bx, s.bz);
        s.cosANext = cornerCos(t.ax, t.az, s.ax, s.az, t.bx, t.bz);
        s.cosB = cornerCos(s.bx, s.bz, t.bx, t.bz, s.ax, s.az);
        // The quad is split into triangles (a, b, next a) and (next b, next a, b); plainRoadHeight
        // averages the two.
        planeThrough(s.ax, s.ay, s.az, s.bx, s.by, s.bz, t.ax, t.ay, t.az, s.plane1, s.pitch1,
                     s.roll1);
        planeThrough(t.bx, t.by, t.bz, t.ax, t.ay, t.az, s.bx, s.by, s.bz, s.plane2, s.pitch2,
                     s.roll2);
    }
    // The count is stored only once the table is complete.
    sectionCount() = count;
    return count;
}

// Tests the quads between section i and i+1 for i from hint−7 to hint+6, clipped to the table;
// e.g. hint 20 with 100 sections tests 13..26. A point is inside when, at all four corners, its
// cornerCos is larger than the neighbouring corner's, so it lies within every corner's angle.
// Returns −1 when no tested quad holds it.
int locateSection(int hint, float x, float z) {
    int from = hint - 7 > 0 ? hint - 7 : 0;
    int to = hint + 7 < sectionCount() - 1 ? hint + 7 : sectionCount() - 1;
    if (to > kMaxSections - 1) to = kMaxSections - 1;
    const CourseSection* table = sectionTable();
    for (int i = from; i < to; ++i) {
        const CourseSection& s = table[i];
        const CourseSection& t = table[i + 1];
        if (cornerCos(s.ax, s.az, s.bx, s.bz, x, z) > s.cosA &&
            cornerCos(t.bx, t.bz, t.ax, t.az, x, z) > s.cosBNext &&
            cornerCos(s.bx, s.bz, t.bx, t.bz, x, z) > s.cosB &&
            cornerCos(t.ax, t.az, s.ax, s.az, x, z) > s.cosANext)
            return i;
    }
    return -1;
}

int locateCar(const CarRecord& car, float x, float z) {
    // Cars not in driveMode 1 must have all four corners of a square of halfWidth on the road;
    // line followers test only their centre.
    if (car.driveMode != 1.0f) {
        float w = car.halfWidth;
        const float corners[4][2] = {{x - w, z - w}, {x + w, z - w}, {x + w, z + w}, {x - w, z + w}};
        for (const auto& corner : corners)
            if (locateSection(car.section, corner[0], corner[1]) < 0) return -1;
    }
    return locateSection(car.section, x, z);
}

float plainRoadHeight(int section, float x, float z) {
    const CourseSection& s = sectionAt(section);
    // The height is found by solving each plane for y, so a zero y coefficient (as in kNoSection)
    // gives 0 instead of a division by zero.
    if (s.plane1[1] == 0.0f || s.plane2[1] == 0.0f) return 0.0f;
    float h1 = (-s.plane1[0] * x - s.plane1[2] * z - s.plane1[3]) / s.plane1[1];
    float h2 = (-s.plane2[0] * x - s.plane2[2] * z - s.plane2[3]) / s.plane2[1];
    return (h1 + h2) / 2;
}

const float kFallTable[32] = {0.16f, 0.24f, 0.32f, 0.48f, 0.64f, 0.96f, 1.28f, 2.56f,
                              5.12f, 10,     20,     40,     100,    200,    800,    800,
                              800,   800,    800,    800,    800,    800,    800,    800,
                              800,   800,    800,    800,    800,    800,    800,    800};

// After moveCar marks a section change as airborne, the car starts at the average of the old and
// new section heights. It then drops by growing kFallTable amounts until it is below the new
// section's height or the 32nd step is reached, then snaps to the new height. For example, with an
// old height of 10 and a new one of 4, the first call gives 7 − 0.16 = 6.84.
float roadHeight(CarRecord& car, float x, float z) {
    float hNew = plainRoadHeight(car.section, x, z);
    if (!car.airborne) return hNew;
    float hOld = plainRoadHeight(car.previousSection, x, z);
    // An out-of-range fallStep is treated as 31, so that call lands at once.
    int step = car.fallStep >= 0 && car.fallStep < 32 ? car.fallStep : 31;
    float t = kFallTable[step];
    car.fallStep = step + 1;
    float h = (hNew + hOld) / 2 - t;
    if (hNew > h || car.fallStep == 32) {
        car.fallStep = 0;
        car.airborne = 0;
        return hNew;
    }
    return h;
}
