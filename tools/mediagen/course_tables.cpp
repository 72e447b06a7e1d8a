/*
 * Builds the fixed table of eight CourseSpec records once and looks courses up in it. numbered
 * expands a printf pattern into a run of model names. windows pairs names with show/hide sections
 * taken from a flat list, and always gives every name the window 0 to 999. build fills each course
 * from these helpers, then sets starting sections and the scenery and road seeds. courseSpecs
 * keeps the result in a function-local static, so the table is built on the first call and
 * findCourse searches that same table.
 */
#include "tools/mediagen/course_tables.h"

#include <cstdio>

namespace mediagen {

namespace {

// pattern must take one int, and snprintf truncates names past 63 characters; "A01_P%02d.x" from 1
// to 10 gives A01_P01.x through A01_P10.x.
std::vector<std::string> numbered(const char* pattern, int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, pattern, i);
        names.push_back(buf);
    }
    return names;
}

// pairs is read two at a time as (showFrom, hideAfter), so the window count is half its length and
// an odd last value is dropped: {0, 999, 10, 79} gives showFrom {0, 10} and hideAfter {999, 79}.
PieceGroupSpec windows(std::vector<std::string> names, std::vector<int> pairs) {
    PieceGroupSpec g;
    g.names = std::move(names);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        g.showFrom.push_back(pairs[i]);
        g.hideAfter.push_back(pairs[i + 1]);
    }
    return g;
}

// Every piece of an always group gets the window 0 to 999 and the always flag.
PieceGroupSpec always(std::vector<std::string> names) {
    PieceGroupSpec g;
    g.always = true;
    g.names = std::move(names);
    g.showFrom.assign(g.names.size(), 0);
    g.hideAfter.assign(g.names.size(), 999);
    return g;
}

std::vector<CourseSpec> build() {
    // The index order here also sets each course's seed below.
    std::vector<CourseSpec> c(8);
    c[0].id = "A01";
    c[0].roadModel = "A01_miti.X";
    c[0].finish = 420;
    c[0].sky = "A01_sky.X";
    c[0].groups[0] = windows(numbered("A01_P%02d.x", 1, 10),
                             {0, 999, 10, 79, 22, 132, 42, 173, 81, 248, 133, 288, 174, 317, 249, 369, 289, 999, 318, 999});
    c[0].groups[1] = windows(numbered("A01_R%02d.x", 1, 10),
                             {-2, 43, 8, 81, 20, 134, 40, 175, 79, 250, 131, 290, 172, 319, 247, 371, 287, 1001, 316, 1001});
    c[0].groups[2] = windows(numbered("A01_b%02d.x", 1, 10),
                             {-4, 45, 6, 83, 18, 136, 38, 177, 77, 252, 129, 292, 170, 321, 245, 373, 285, 1003, 314, 1003});

    c[1].id = "A02";
    c[1].roadModel = "A02_MITI.x";
    c[1].finish = 380;
    c[1].groups[0] = windows(numbered("A02_P%02d.x", 1, 10),
                             {0, 60, 10, 100, 22, 130, 64, 150, 103, 210, 136, 250, 154, 320, 212, 370, 259, 446, 325, 446});
    c[1].groups[1] = windows(numbered("A02_R%02d.x", 1, 10),
                             {0, 60, 8, 102, 20, 132, 62, 152, 101, 212, 134, 252, 152, 322, 210, 372, 257, 448, 323, 448});
    c[1].groups[2] = always({"A02_BIL.x"});

    c[2].id = "A03";
    c[2].roadModel = "a03atari.X";
    c[2].finish = 615;
    c[2].sky = "A03_sky.X";
    // One list serves both the R and w groups, so each of those pieces appears and disappears over
    // the same sections.
    std::vector<int> a03 = {0, 520, 60, 490, 70, 210, 90, 230, 0, 410, 170, 430, 190, 450, 0, 470, 380, 999, 390, 999};
    c[2].groups[0] = windows(numbered("A03R_%02d.x", 1, 10), a03);
    c[2].groups[1] = windows(numbered("A03w_%02d.x", 1, 10), a03);
    c[2].groups[2] = windows(numbered("A03O_%02d.x", 1, 10),
                             {0, 120, 60, 150, 60, 160, 120, 190, 170, 230, 200, 295, 280, 410, 390, 480, 460, 999, 400, 999});

    c[3].id = "A04";
    c[3].roadModel = "A04_MITI.x";
    c[3].finish = 392;
    c[3].groups[0] = windows(numbered("A04_P%02d.x", 1, 10),
                             {0, 95, 20, 120, 33, 190, 100, 220, 129, 250, 194, 290, 227, 340, 256, 390, 294, 999, 347, 999});
    c[3].groups[1] = windows(numbered("A04_W%02d.x", 1, 10),
                             {0, 95, 18, 122, 31, 192, 98, 222, 127, 252, 192, 292, 225, 342, 254, 392, 292, 1001, 345, 1001});
    c[3].groups[2] = always({"A04_BILL.x"});

    c[4].id = "A06";
    c[4].roadModel = "A06_AT01.x";
    c[4].finish = 455;
    // Only the first and third scale entries change; the second stays 1.
    c[4].scale[0] = 1.2f;
    c[4].scale[2] = 1.2f;
    // A06 names start at 2, so there are nine names and nine pairs (18 values).
    c[4].groups[0] = windows(numbered("A06_A%02d.x", 2, 10),
                             {0, 70, 50, 140, 110, 190, 130, 245, 180, 285, 275, 315, 308, 380, 365, 430, 420, 999});
    c[4].groups[1] = windows(numbered("A06_B%02d.x", 2, 10),
                             {0, 72, 48, 142, 108, 192, 128, 247, 178, 287, 273, 317, 306, 382, 363, 432, 418, 1001});
    c[4].groups[2] = windows(numbered("A06_C%02d.x", 2, 10),
                             {0, 74, 46, 144, 106, 194, 126, 249, 176, 289, 271, 319, 304, 384, 361, 434, 416, 1003});

    // These two lists are shared by A07 and A09 (c[5] and c[7]).
    std::vector<int> a07r = {0, 65, 56, 110, 100, 186, 176, 228, 217, 280, 268, 340, 329, 385, 374, 425, 414, 450, 438, 999};
    std::vector<int> a07w = {0, 67, 54, 112, 98, 188, 174, 230, 215, 282, 266, 342, 327, 387, 372, 427, 412, 452, 436, 1001};
    c[5].id = "A07";
    c[5].roadModel = "A07atari.X";
    c[5].finish = 409;
    c[5].scale[0] = 0.95f;
    c[5].scale[2] = 0.95f;
    c[5].groups[0] = windows(numbered("A07R_%02d.x", 1, 10), a07r);
    c[5].groups[1] = windows(numbered("A07W_%02d.x", 1, 10), a07w);
    c[5].groups[2] = always({"A07Other.x"});

    c[6].id = "A08";
    c[6].roadModel = "A08_ata.X";
    c[6].finish = 774;
    c[6].scale[0] = 1.4f;
    c[6].scale[2] = 1.4f;
    // A08 has no section windows: every group is shown over the whole course.
    c[6].groups[0] = always(numbered("A08R%02d.x", 1, 10));
    c[6].groups[1] = always(numbered("A08W%02d.x", 1, 10));
    c[6].groups[2] = always({"A08Other.x"});

    c[7].id = "A09";
    c[7].roadModel = "A09atari.X";
    c[7].finish = 470;
    c[7].scale[0] = 0.95f;
    c[7].scale[2] = 0.95f;
    c[7].sky = "A09_sky.X";
    c[7].groups[0] = windows(numbered("A09R_%02d.x", 1, 10), a07r);
    c[7].groups[1] = windows(numbered("A09W_%02d.x", 1, 10), a07w);
    c[7].groups[2] = always({"A09Other.x"});

    // As the race's course tables set the player's car.
    c[0].playerStarts = {8, 12};
    c[1].playerStarts = {10};
    c[2].playerStarts = {27};
    c[3].playerStarts = {6, 8};
    c[4].playerStarts = {6, 15, 17};
    c[5].playerStarts = {5, 10};
    c[6].playerStarts = {5, 10};
    c[7].playerStarts = {5, 10};

    // Both seeds are 1000 + 77 times the index: A01 gets 1000, A07 (index 5) 1385, A09 (index 7)
    // 1539.
    for (size_t i = 0; i < c.size(); ++i) c[i].seed = c[i].roadSeed = 1000 + static_cast<int>(i) * 77;
    // Free play on A09 uses A07's driving line, so A09 is A07's road driven further: the same
    // centre line for A07's whole length, then on to A09's own finish.
    c[7].roadSeed = c[5].roadSeed;
    return c;
}

}  // namespace

const std::vector<CourseSpec>& courseSpecs() {
    // The function-local static is built on first use and lives for the whole program, so
    // references and pointers into it stay valid.
    static const std::vector<CourseSpec> specs = build();
    return specs;
}

// The search compares ids exactly, so "a01" or "A05" give nullptr; otherwise the pointer is into
// the static table.
const CourseSpec* findCourse(const std::string& id) {
    for (const CourseSpec& c : courseSpecs())
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace mediagen
