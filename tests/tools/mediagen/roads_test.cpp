// Course roads: the model's faces section into exactly the table each road was built to
// give, in the face layout the sectioning expects, and the scenery pieces cover the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "media/course_cameras.h"
#include "tools/mediagen/camera_tables.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scenery.h"
#include "xfile_check.h"

using namespace mediagen;

namespace {

// One build vertex as the sectioning sees it: a used flag, the face it came from, its index in the
// mesh's vertex list, and its position after scaling.
struct V {
    int used, face, mesh;
    float x, y, z;
};

// Cosine of the angle at p between q and r in the x-z plane, by the law of cosines on squared
// distances; a larger value means a narrower angle. With p at (0,0), q at (1,0) and r at (0,1): pq
// = pr = 1 and qr = 2, so (1 + 1 - 2) / 2 = 0, a right angle. Returns 0 when p sits on q or r.
float cornerCos(const V& p, const V& q, const V& r) {
    auto d2 = [](const V& a, const V& b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); };
    float pq = d2(p, q), pr = d2(p, r), qr = d2(q, r);
    float den = 2 * std::sqrt(pq) * std::sqrt(pr);
    return den == 0 ? 0 : (pq + pr - qr) / den;
}

// The sectioning steps the race applies to a road's build vertices, written out
// independently here: the edges it finds, as (left mesh index, right mesh index).
std::vector<std::pair<int, int>> sectionEdges(std::vector<V> v) {
    // The start is the vertex with the smallest z; because of <=, a tie goes to the later index.
    const int n = static_cast<int>(v.size());
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (v[static_cast<size_t>(i)].z <= v[static_cast<size_t>(start)].z) start = i;
    v[static_cast<size_t>(start)].used = 1;
    // face is the first of the start's four vertices. The second near corner is another corner of
    // that face whose z no other vertex shares, which leaves out corners copied into a
    // neighbouring face; among those, the lowest z wins.
    int face = start / 4 * 4, second = -1;
    for (int i = face; i < face + 4; ++i) {
        if (i == start) continue;
        bool unique = true;
        for (int j = 0; j < n; ++j)
            if (j != i && v[static_cast<size_t>(j)].z == v[static_cast<size_t>(i)].z) unique = false;
        if (unique && (second < 0 || v[static_cast<size_t>(i)].z <= v[static_cast<size_t>(second)].z)) second = i;
    }
    // With no such corner there is no start edge, and so no sections.
    if (second < 0) return {};
    v[static_cast<size_t>(second)].used = 1;
    std::vector<int> rest;
    for (int i = face; i < face + 4; ++i)
        if (i != start && i != second) rest.push_back(i);
    // These are the first face's two remaining corners: c has the lower z, taking rest[1] on a
    // tie.
    int c = v[static_cast<size_t>(rest[1])].z <= v[static_cast<size_t>(rest[0])].z ? rest[1] : rest[0];
    int d = c == rest[0] ? rest[1] : rest[0];
    v[static_cast<size_t>(c)].used = v[static_cast<size_t>(d)].used = 1;
    // The near corner with the smaller x is the left one, with second chosen on a tie.
    int left0 = v[static_cast<size_t>(second)].x <= v[static_cast<size_t>(start)].x ? second : start;
    int right0 = left0 == second ? start : second;
    int farLeft = c, farRight = d;
    // Seen from left0, the far corner at the narrower angle toward right0 lies on the right. So
    // when c's angle is at most d's, c is far right and d is far left.
    if (cornerCos(v[static_cast<size_t>(left0)], v[static_cast<size_t>(right0)], v[static_cast<size_t>(c)]) >=
        cornerCos(v[static_cast<size_t>(left0)], v[static_cast<size_t>(right0)], v[static_cast<size_t>(d)])) {
        farLeft = d;
        farRight = c;
    }
    std::vector<std::pair<int, int>> edges = {{left0, right0}, {farLeft, farRight}};
    // Marks and returns an unused vertex with the same mesh index as self, taken from another
    // face's list. When several match it keeps the last one, and it returns 0 when none does.
    auto copyOf = [&](int self) {
        int found = 0;
        for (int i = 0; i < n; ++i) {
            if (i == self || v[static_cast<size_t>(i)].used || v[static_cast<size_t>(i)].mesh != v[static_cast<size_t>(self)].mesh) continue;
            v[static_cast<size_t>(i)].used = 1;
            found = i;
        }
        return found;
    };
    // There is one more edge than there are faces: with n = 8 build vertices (two faces), count =
    // 3, so two edges are found above and one in the loop.
    const int count = (n + 4) / 4;
    for (int k = 2; k < count; ++k) {
        // The previous far corners reappear as the next face's near corners. Their copies give b
        // and cc, and f is the face that b belongs to.
        int b = copyOf(edges.back().first), cc = copyOf(edges.back().second);
        int f = b / 4 * 4;
        std::vector<int> other;
        for (int i = f; i < f + 4; ++i)
            if (i != b && i != cc) other.push_back(i);
        // When b and cc are not both in face f, the walk stops and returns the edges gathered so
        // far.
        if (other.size() != 2) return edges;
        int dd = v[static_cast<size_t>(other[1])].z <= v[static_cast<size_t>(other[0])].z ? other[1] : other[0];
        int e = dd == other[0] ? other[1] : other[0];
        v[static_cast<size_t>(dd)].used = v[static_cast<size_t>(e)].used = 1;
        // As for the first face: after the swap, dd is the remaining corner at the narrower angle
        // from b toward cc, so dd is the right end and e the left.
        if (cornerCos(v[static_cast<size_t>(b)], v[static_cast<size_t>(cc)], v[static_cast<size_t>(dd)]) <
            cornerCos(v[static_cast<size_t>(b)], v[static_cast<size_t>(cc)], v[static_cast<size_t>(e)]))
            std::swap(dd, e);
        edges.push_back({e, dd});
    }
    // Edges are reported as mesh vertex indices, the same kind of ids the intended table holds.
    std::vector<std::pair<int, int>> ids;
    for (auto [l, r] : edges) ids.push_back({v[static_cast<size_t>(l)].mesh, v[static_cast<size_t>(r)].mesh});
    return ids;
}

// Build vertices as the race reads them from the model file: four per face, scaled.
std::vector<V> buildVertices(const CheckedModel& m, const CourseSpec& c) {
    std::vector<V> v;
    // Takes the last top-level mesh. Each face lists its four corners, so a vertex shared by two
    // faces appears twice, once per face.
    const CheckedMesh& mesh = m.meshes[static_cast<size_t>(m.topLevelMeshes.back())];
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        for (int idx : mesh.faces[f]) {
            size_t i = static_cast<size_t>(idx) * 3;
            v.push_back({0, static_cast<int>(f), idx, mesh.vertices[i] * c.scale[0], mesh.vertices[i + 1] * c.scale[1],
                         mesh.vertices[i + 2] * c.scale[2]});
        }
    return v;
}

// Smallest difference between two headings in degrees around a circle: 350 and 10 give 340, so the
// result is 20.
float angleGap(float a, float b) {
    float d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// Runs each test for every course id in the instantiation below. spec() dereferences findCourse's
// result, so each id must name a course.
class Course : public ::testing::TestWithParam<std::string> {
protected:
    const CourseSpec& spec() const { return *findCourse(GetParam()); }
};

}  // namespace

TEST_P(Course, RoadModelSectionsIntoItsIntendedTable) {
    const CourseSpec& c = spec();
    RoadLayout road = buildRoad(c);
    std::vector<IntendedSection> want = intendedSections(road);
    ASSERT_EQ(road.edgeCount(), c.finish + kSectionsAfterFinish);
    ASSERT_GE(road.edgeCount(), c.finish + 2);

    CheckedModel m = checkXFile(writeXFile(roadModel(road)));
    ASSERT_TRUE(m.errors.empty()) << m.errors[0];
    ASSERT_EQ(m.topLevelMeshes.size(), 1u);  // the race takes the road from the top level
    const CheckedMesh& mesh = m.meshes[0];
    // Road vertices come in pairs, one pair per edge, and face k joins edge k to edge k + 1: face
    // 1 is {2, 4, 5, 3}.
    ASSERT_EQ(static_cast<int>(mesh.faces.size()), road.edgeCount() - 1);
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        int k = static_cast<int>(f);
        ASSERT_EQ(mesh.faces[f], (std::vector<int>{2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1})) << f;
    }

    // Running the sectioning over the file must give back, in order, the edge ids intended when
    // the road was built.
    auto edges = sectionEdges(buildVertices(m, c));
    ASSERT_EQ(edges.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(edges[k].first, want[k].idA) << "section " << k;
        ASSERT_EQ(edges[k].second, want[k].idB) << "section " << k;
    }
}

TEST_P(Course, RoadIsSmoothConvexAndStartsAtItsLowestZ) {
    RoadLayout road = buildRoad(spec());
    std::vector<IntendedSection> s = intendedSections(road);
    // The start edge's corners carry the two smallest z values of the road, and differ.
    float lowest = std::min(s[0].a.z, s[0].b.z), other = std::max(s[0].a.z, s[0].b.z);
    EXPECT_NE(s[0].a.z, s[0].b.z);
    // Every later edge lies wholly above the start edge's larger z, so the start corner and its
    // partner are the two lowest points on the road.
    for (size_t k = 1; k < s.size(); ++k) {
        ASSERT_GT(std::min(s[k].a.z, s[k].b.z), other) << k;
    }
    EXPECT_LT(lowest, other);
    for (size_t k = 0; k + 1 < s.size(); ++k) {
        SCOPED_TRACE(k);
        const IntendedSection &p = s[k], &q = s[k + 1];
        // Faces face up and are convex: every corner turns the same way.
        Vec3 corners[4] = {p.a, q.a, q.b, p.b};
        for (int i = 0; i < 4; ++i) {
            Vec3 e1 = corners[(i + 1) % 4] - corners[i], e2 = corners[(i + 2) % 4] - corners[(i + 1) % 4];
            ASSERT_GT(cross(e1, e2).y, 0.0f);
        }
        // The step between the midpoints of consecutive edges, measured in x-z, must be between 8
        // and 40 units, with a rise under 8% of it.
        Vec3 d = (q.a + q.b) * 0.5f - (p.a + p.b) * 0.5f;
        float len = std::sqrt(d.x * d.x + d.z * d.z);
        ASSERT_GT(len, 8.0f);
        ASSERT_LT(len, 40.0f);
        ASSERT_LT(std::fabs(d.y) / len, 0.08f);  // climbs and dips a car can drive
        // Headings change by under 6 degrees per step, except into the last edge, and each edge's
        // two sides differ by under 8 degrees.
        if (k + 2 < s.size()) {
            ASSERT_LT(angleGap(p.headingLeft, q.headingLeft), 6.0f);
            ASSERT_LT(angleGap(p.headingRight, q.headingRight), 6.0f);
        }
        ASSERT_LT(angleGap(p.headingLeft, p.headingRight), 8.0f);
    }
}

TEST_P(Course, EverySectionCentreIsFoundInItsOwnSectionOnly) {
    // The race's point test: strictly inside all four corner angles of the section.
    RoadLayout road = buildRoad(spec());
    std::vector<IntendedSection> s = intendedSections(road);
    auto v = [](Vec3 p) { return V{0, 0, 0, p.x, p.y, p.z}; };
    // At each corner, P must lie at a narrower angle from the first neighbour than the section's
    // other corner does. Equality fails, so a point on a dividing edge belongs to neither section.
    auto inside = [&](size_t k, Vec3 p) {
        V A = v(s[k].a), B = v(s[k].b), A2 = v(s[k + 1].a), B2 = v(s[k + 1].b), P = v(p);
        return cornerCos(A, B, P) > cornerCos(A, B, A2) && cornerCos(B2, A2, P) > cornerCos(B2, A2, B) &&
               cornerCos(B, B2, P) > cornerCos(B, B2, A) && cornerCos(A2, A, P) > cornerCos(A2, A, B2);
    };
    // Each section's centre is inside that section and outside both neighbours; the first and last
    // sections have only one neighbour to check.
    for (size_t k = 0; k + 1 < s.size(); ++k) {
        Vec3 centre = (s[k].a + s[k].b + s[k + 1].a + s[k + 1].b) * 0.25f;
        ASSERT_TRUE(inside(k, centre)) << k;
        if (k > 0) {
            ASSERT_FALSE(inside(k - 1, centre)) << k;
        }
        if (k + 2 < s.size()) {
            ASSERT_FALSE(inside(k + 1, centre)) << k;
        }
    }
}

// Faces number one fewer than edges. Within each group no face has two pieces, and every face up
// to the finish has one. Unless the group is always shown, the owning piece's show range must
// include that face.
TEST_P(Course, PiecesShareOutEveryFaceAndShowItAhead) {
    const CourseSpec& c = spec();
    const int faces = c.finish + kSectionsAfterFinish - 1;
    for (const PieceGroupSpec& g : c.groups) {
        auto parts = assignSections(g, faces);
        ASSERT_EQ(parts.size(), g.names.size());
        std::vector<int> owner(static_cast<size_t>(faces), -1);
        for (size_t p = 0; p < parts.size(); ++p)
            for (int j : parts[p]) {
                ASSERT_EQ(owner[static_cast<size_t>(j)], -1) << j;
                owner[static_cast<size_t>(j)] = static_cast<int>(p);
            }
        for (int j = 0; j <= c.finish; ++j) {
            ASSERT_GE(owner[static_cast<size_t>(j)], 0) << j;
            if (g.always) continue;
            size_t p = static_cast<size_t>(owner[static_cast<size_t>(j)]);
            // While the player is on the face, its piece is shown.
            EXPECT_LE(g.showFrom[p], j) << g.names[p] << " face " << j;
            EXPECT_GE(g.hideAfter[p], j) << g.names[p] << " face " << j;
        }
    }
}

// Both detail levels must give one piece per name in the first three groups, each well-formed and
// with a mesh. The sky is checked only where the course has one.
TEST_P(Course, SceneryPiecesAndSkyAreWellFormed) {
    const CourseSpec& c = spec();
    RoadLayout road = buildRoad(c);
    std::set<std::string> names;
    for (int detail : {1, 2}) {
        auto pieces = sceneryPieces(road, detail);
        size_t expected = c.groups[0].names.size() + c.groups[1].names.size() + c.groups[2].names.size();
        ASSERT_EQ(pieces.size(), expected);
        for (auto& [name, file] : pieces) {
            names.insert(name);
            CheckedModel m = checkXFile(writeXFile(file));
            ASSERT_TRUE(m.errors.empty()) << name << ": " << m.errors[0];
            ASSERT_FALSE(m.meshes.empty()) << name;
        }
        if (!c.sky.empty()) {
            CheckedModel m = checkXFile(writeXFile(skyModel(road, detail)));
            ASSERT_TRUE(m.errors.empty()) << m.errors[0];
        }
    }
    for (const PieceGroupSpec& g : c.groups)
        for (const std::string& n : g.names) EXPECT_TRUE(names.count(n)) << n;
}

// Two independent builds must write identical text for the road and for the first scenery piece.
TEST_P(Course, GenerationIsDeterministic) {
    RoadLayout a = buildRoad(spec()), b = buildRoad(spec());
    EXPECT_EQ(writeXFile(roadModel(a)), writeXFile(roadModel(b)));
    EXPECT_EQ(writeXFile(sceneryPieces(a, 1)[0].second), writeXFile(sceneryPieces(b, 1)[0].second));
}

INSTANTIATE_TEST_SUITE_P(AllCourses, Course,
                         ::testing::Values("A01", "A02", "A03", "A04", "A06", "A07", "A08", "A09"));

// Each row checks the 40 road centres before its until section: row {63, 151, 775} looks at
// sections 23 to 62. The first row, which covers the start, allows 200 units and skips the lower
// bound.
TEST(Roads, A01PassesItsFixedReplayCameras) {
    // A01's replay cameras are fixed points; each should see the road it covers from close by.
    struct Row {
        int until;
        float x, z;
    };
    const Row rows[] = {{10, -64, -162},   {63, 151, 775},    {85, 327, 1243},   {125, 807, 1685},
                        {236, 2408, 2809}, {273, 3256, 3184}, {298, 3903, 3576}, {363, 3711, 4633}};
    RoadLayout road = buildRoad(*findCourse("A01"));
    for (const Row& r : rows) {
        float best = 1e9f;
        for (int k = std::max(0, r.until - 40); k < r.until; ++k) {
            Vec3 p = road.centre[static_cast<size_t>(k)];
            best = std::min(best, std::hypot(p.x - r.x, p.z - r.z));
        }
        EXPECT_LT(best, r.until <= 10 ? 200.0f : 60.0f) << "camera until " << r.until;
        if (r.until > 10) {
            EXPECT_GT(best, 12.0f) << "camera until " << r.until;  // beside the road, not over it
        }
    }
}

// Rows are capped at kCameraRows, end with 999 and rise strictly. Each fixed row (mode 0) serves
// the sections from the previous row's until up to its own, capped at edgeCount. The nearest
// centre among those sections must be within 60 units and farther than half the road width.
TEST_P(Course, CameraRowsFollowTheRoad) {
    RoadLayout road = buildRoad(spec());
    std::vector<CameraRow> rows = cameraRows(road);
    ASSERT_LE(rows.size(), static_cast<size_t>(kCameraRows));
    ASSERT_EQ(rows.back().untilSection, 999);
    for (size_t i = 1; i < rows.size(); ++i) ASSERT_GT(rows[i].untilSection, rows[i - 1].untilSection);
    if (GetParam() == "A01") return;  // A01's rows are fixed
    EXPECT_GE(rows.size(), 14u);
    int from = 0;
    for (const CameraRow& r : rows) {
        if (r.mode == 0) {
            float best = 1e9f;
            for (int k = from; k < std::min(r.untilSection, road.edgeCount()); ++k) {
                Vec3 c = road.centre[static_cast<size_t>(k)];
                best = std::min(best, std::hypot(c.x - r.x, c.z - r.z));
            }
            EXPECT_LT(best, 60.0f) << "row until " << r.untilSection;
            EXPECT_GT(best, road.halfWidth) << "row until " << r.untilSection;  // beside the road, not on it
        }
        from = r.untilSection;
    }
}

// kCourses is the compiled table, indexed in courseSpecs() order. Its x values may differ by up to
// 0.06 from the freshly built rows, and slots past the last row, up to 40, carry mode 9.
TEST(Roads, CameraHeaderCarriesTheRows) {
    // The header compiled into the program holds the same rows, 40 per course.
    std::string h = cameraTablesHeader();
    for (const CourseSpec& c : courseSpecs()) EXPECT_NE(h.find("{\"" + c.id + "\""), std::string::npos) << c.id;
    for (size_t i = 0; i < courseSpecs().size(); ++i) {
        const auto& generated = media_cameras::kCourses[i];
        std::vector<CameraRow> rows = cameraRows(buildRoad(courseSpecs()[i]));
        EXPECT_EQ(courseSpecs()[i].id, generated.id);
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(generated.rows[r].mode, rows[r].mode);
            EXPECT_EQ(generated.rows[r].untilSection, rows[r].untilSection);
            EXPECT_NEAR(generated.rows[r].x, rows[r].x, 0.06f);
        }
        for (size_t r = rows.size(); r < 40; ++r) EXPECT_EQ(generated.rows[r].mode, 9);
    }
}

// Tunnels begin at section 60 or later and end before the finish edge. Each lasts at least 14
// faces (last - first >= 13), and at least one face separates a tunnel from the next.
TEST_P(Course, TunnelsAndBridgesStayInsideTheRace) {
    RoadLayout road = buildRoad(spec());
    CourseFeatures f = courseFeatures(road);
    std::vector<CameraRow> rows = cameraRows(road);
    int previousEnd = -1;
    for (const auto& [first, last] : f.tunnels) {
        EXPECT_GE(first, 60);  // never over the starting grid
        EXPECT_LE(last, spec().finish - 1);
        EXPECT_GT(first, previousEnd + 1);
        EXPECT_GE(last - first, 13);
        previousEnd = last;
        // No fixed replay camera serves a tunnel face: it would look at the tunnel wall.
        int from = 0;
        // A fixed row serves faces from the previous row's until up to its own. It must end by the
        // tunnel's first face or begin after its last face.
        for (const CameraRow& r : rows) {
            if (r.mode == 0) {
                EXPECT_TRUE(r.untilSection <= first || from > last) << "row until " << r.untilSection;
            }
            from = r.untilSection;
        }
    }
    // Overpasses lie outside every tunnel and on an existing face index.
    for (int o : f.overpasses) {
        EXPECT_FALSE(f.inTunnel(o));
        EXPECT_LT(o, road.edgeCount() - 1);
    }
    EXPECT_EQ(f.tunnels.empty(), GetParam() == "A01");
}

// A07's edges must match A09's first edgeCount() edges exactly in left x, left z and right y, and
// both courses share the same x scale, so positions carry over between the two courses.
TEST(Roads, A09ContinuesA07SoTheyShareADrivingLine) {
    // Free play on A09 follows A07's line: every A07 section lies on A09 where the line has it.
    RoadLayout a07 = buildRoad(*findCourse("A07")), a09 = buildRoad(*findCourse("A09"));
    ASSERT_GT(a09.edgeCount(), a07.edgeCount());
    for (int k = 0; k < a07.edgeCount(); ++k) {
        size_t i = static_cast<size_t>(k);
        ASSERT_EQ(a09.left[i].x, a07.left[i].x) << k;
        ASSERT_EQ(a09.left[i].z, a07.left[i].z) << k;
        ASSERT_EQ(a09.right[i].y, a07.right[i].y) << k;
    }
    EXPECT_EQ(findCourse("A07")->scale[0], findCourse("A09")->scale[0]);
}
