// The eight built-in course definitions.
#include <cstdio>
#include <cstring>

#include "race/course_data.h"

// The replay camera rows of the generated courses, fitted to their roads at build time.
#include "media/course_cameras.h"

namespace {

// A section range for one piece: shown once the player's section reaches from, hidden once it
// passes to.
struct Window {
    int from, to;
};

// Names pieces first, first+1, … through the printf pattern, so "A01_P%02d.x" with first 1 gives
// A01_P01.x to A01_P10.x. windows needs count entries; without it the ranges stay as setHead's
// zeroing left them.
void setGroup(PieceGroup& group, int always, int count, const char* pattern, int first,
              const Window* windows) {
    group.alwaysVisible = always;
    group.count = count;
    for (int i = 0; i < count; ++i) {
        std::snprintf(group.names[i], sizeof(group.names[i]), pattern, first + i);
        if (windows) {
            group.showFrom[i] = windows[i].from;
            group.hideAfter[i] = windows[i].to;
        }
    }
}

// A one-piece group that is always shown, so updatePieceVisibility passes it by.
void setSingle(PieceGroup& group, const char* name) {
    group.alwaysVisible = 1;
    group.count = 1;
    std::snprintf(group.names[0], sizeof(group.names[0]), "%s", name);
}

void setHead(CourseRecord& c, int finish, int lead, int trail, const char* folder, const char* road,
             float sx, float sy, float sz, const char* sky, int hasSky) {
    // The whole record is zeroed first, so groups, handles and cameras not set later are empty or
    // zero.
    std::memset(&c, 0, sizeof(c));
    c.finishSection = finish;
    c.trafficLead = lead;
    c.trafficTrail = trail;
    std::snprintf(c.folder, sizeof(c.folder), "%s", folder);
    std::snprintf(c.roadModelName, sizeof(c.roadModelName), "%s", road);
    c.scale[0] = sx;
    c.scale[1] = sy;
    c.scale[2] = sz;
    std::snprintf(c.skyModelName, sizeof(c.skyModelName), "%s", sky);
    c.hasSky = hasSky;
    // Every camera row starts with mode 9; rows not filled afterwards keep it.
    for (auto& row : c.cameraTable) row.mode = 9;
}

// Replay cameras placed along the course's road (rows of the generated course table).
void setCameras(CourseRecord& c, const char* id) {
    // Copies 40 rows of the generated course with this id; an unknown id leaves the mode-9 rows as
    // they are.
    for (const media_cameras::Course& course : media_cameras::kCourses) {
        if (std::strcmp(course.id, id) != 0) continue;
        for (int i = 0; i < 40; ++i) {
            const media_cameras::Row& row = course.rows[i];
            c.cameraTable[i] = {row.mode, row.untilSection, row.x, row.y, row.z};
        }
        return;
    }
}

// Built once, on the first builtInCourse call, as a function-local static.
struct Courses {
    CourseRecord records[kCourseCount];
    Courses();
};

Courses::Courses() {
    {
        CourseRecord& c = records[kCourseA01];
        // Arguments: finish section, traffic lead and trail, folder, road model, x-y-z scale, sky
        // model, and whether the sky is loaded.
        setHead(c, 420, 16, 12, "A01\\", "A01_miti.X", 1, 1, 1, "A01_sky.X", 1);
        // Piece n is drawn within row n's sections, so A01_P02.x shows from section 10 to 79. In
        // most rows the g2 and g3 ranges widen g1's by 2 and 4 sections at both ends.
        const Window g1[] = {{0, 999}, {10, 79}, {22, 132}, {42, 173}, {81, 248}, {133, 288}, {174, 317}, {249, 369}, {289, 999}, {318, 999}};
        const Window g2[] = {{-2, 43}, {8, 81}, {20, 134}, {40, 175}, {79, 250}, {131, 290}, {172, 319}, {247, 371}, {287, 1001}, {316, 1001}};
        const Window g3[] = {{-4, 45}, {6, 83}, {18, 136}, {38, 177}, {77, 252}, {129, 292}, {170, 321}, {245, 373}, {285, 1003}, {314, 1003}};
        setGroup(c.groups[0], 0, 10, "A01_P%02d.x", 1, g1);
        setGroup(c.groups[1], 0, 10, "A01_R%02d.x", 1, g2);
        setGroup(c.groups[2], 0, 10, "A01_b%02d.x", 1, g3);
        // Rows of mode, untilSection, then x, y, z; these eleven fill rows 0 to 10 and the rest
        // keep mode 9.
        const CameraRow cams[] = {{0, 10, -64, -8, -162}, {1, 40, 0, 0, 0}, {0, 63, 151, 8, 775},
                                  {0, 85, 327, 23, 1243}, {0, 125, 807, 14, 1685}, {2, 172, 0, 0, 0},
                                  {0, 236, 2408, 24, 2809}, {0, 273, 3256, -5, 3184}, {0, 298, 3903, 5, 3576},
                                  {0, 363, 3711, 8, 4633}, {1, 999, 0, 0, 0}};
        for (size_t i = 0; i < sizeof(cams) / sizeof(cams[0]); ++i) c.cameraTable[i] = cams[i];
    }
    {
        CourseRecord& c = records[kCourseA02];
        setHead(c, 380, 18, 12, "A02\\", "A02_MITI.x", 1, 1, 1, "", 0);
        const Window g1[] = {{0, 60}, {10, 100}, {22, 130}, {64, 150}, {103, 210}, {136, 250}, {154, 320}, {212, 370}, {259, 446}, {325, 446}};
        const Window g2[] = {{0, 60}, {8, 102}, {20, 132}, {62, 152}, {101, 212}, {134, 252}, {152, 322}, {210, 372}, {257, 448}, {323, 448}};
        setGroup(c.groups[0], 0, 10, "A02_P%02d.x", 1, g1);
        setGroup(c.groups[1], 0, 10, "A02_R%02d.x", 1, g2);
        setSingle(c.groups[2], "A02_BIL.x");
        setCameras(c, "A02");
    }
    {
        CourseRecord& c = records[kCourseA03];
        setHead(c, 615, 15, 12, "A03\\", "a03atari.X", 1, 1, 1, "A03_sky.X", 1);
        // g1 serves groups 0 and 1 alike.
        const Window g1[] = {{0, 520}, {60, 490}, {70, 210}, {90, 230}, {0, 410}, {170, 430}, {190, 450}, {0, 470}, {380, 999}, {390, 999}};
        const Window g3[] = {{0, 120}, {60, 150}, {60, 160}, {120, 190}, {170, 230}, {200, 295}, {280, 410}, {390, 480}, {460, 999}, {400, 999}};
        setGroup(c.groups[0], 0, 10, "A03R_%02d.x", 1, g1);
        setGroup(c.groups[1], 0, 10, "A03w_%02d.x", 1, g1);
        setGroup(c.groups[2], 0, 10, "A03O_%02d.x", 1, g3);
        setCameras(c, "A03");
    }
    {
        CourseRecord& c = records[kCourseA04];
        setHead(c, 392, 15, 12, "A04\\", "A04_MITI.x", 1, 1, 1, "", 0);
        const Window g1[] = {{0, 95}, {20, 120}, {33, 190}, {100, 220}, {129, 250}, {194, 290}, {227, 340}, {256, 390}, {294, 999}, {347, 999}};
        const Window g2[] = {{0, 95}, {18, 122}, {31, 192}, {98, 222}, {127, 252}, {192, 292}, {225, 342}, {254, 392}, {292, 1001}, {345, 1001}};
        setGroup(c.groups[0], 0, 10, "A04_P%02d.x", 1, g1);
        setGroup(c.groups[1], 0, 10, "A04_W%02d.x", 1, g2);
        setSingle(c.groups[2], "A04_BILL.x");
        setCameras(c, "A04");
    }
    {
        CourseRecord& c = records[kCourseA06];
        // A sky model is named but hasSky is 0, as for A07 and A08, so loadCourseModels loads no
        // sky.
        setHead(c, 455, 10, 10, "A06\\", "A06_AT01.x", 1.2f, 1, 1.2f, "A01_sky.X", 0);
        const Window g1[] = {{0, 70}, {50, 140}, {110, 190}, {130, 245}, {180, 285}, {275, 315}, {308, 380}, {365, 430}, {420, 999}};
        const Window g2[] = {{0, 72}, {48, 142}, {108, 192}, {128, 247}, {178, 287}, {273, 317}, {306, 382}, {363, 432}, {418, 1001}};
        const Window g3[] = {{0, 74}, {46, 144}, {106, 194}, {126, 249}, {176, 289}, {271, 319}, {304, 384}, {361, 434}, {416, 1003}};
        // Numbering starts at 2: the nine pieces are A06_A02.x to A06_A10.x.
        setGroup(c.groups[0], 0, 9, "A06_A%02d.x", 2, g1);
        setGroup(c.groups[1], 0, 9, "A06_B%02d.x", 2, g2);
        setGroup(c.groups[2], 0, 9, "A06_C%02d.x", 2, g3);
        setCameras(c, "A06");
    }
    // Declared outside the course blocks because A09 reuses both lists.
    const Window a07g1[] = {{0, 65}, {56, 110}, {100, 186}, {176, 228}, {217, 280}, {268, 340}, {329, 385}, {374, 425}, {414, 450}, {438, 999}};
    const Window a07g2[] = {{0, 67}, {54, 112}, {98, 188}, {174, 230}, {215, 282}, {266, 342}, {327, 387}, {372, 427}, {412, 452}, {436, 1001}};
    {
        CourseRecord& c = records[kCourseA07];
        setHead(c, 409, 15, 12, "A07\\", "A07atari.X", 0.95f, 1, 0.95f, "A01_sky.X", 0);
        setGroup(c.groups[0], 0, 10, "A07R_%02d.x", 1, a07g1);
        setGroup(c.groups[1], 0, 10, "A07W_%02d.x", 1, a07g2);
        setSingle(c.groups[2], "A07Other.x");
        setCameras(c, "A07");
    }
    {
        CourseRecord& c = records[kCourseA08];
        setHead(c, 774, 15, 12, "A08\\", "A08_ata.X", 1.4f, 1, 1.4f, "A01_sky.X", 0);
        // Always-visible groups need no ranges, so none are passed.
        setGroup(c.groups[0], 1, 10, "A08R%02d.x", 1, nullptr);
        setGroup(c.groups[1], 1, 10, "A08W%02d.x", 1, nullptr);
        setSingle(c.groups[2], "A08Other.x");
        setCameras(c, "A08");
    }
    {
        CourseRecord& c = records[kCourseA09];
        setHead(c, 470, 15, 12, "A09\\", "A09atari.X", 0.95f, 1, 0.95f, "A09_sky.X", 1);
        setGroup(c.groups[0], 0, 10, "A09R_%02d.x", 1, a07g1);
        setGroup(c.groups[1], 0, 10, "A09W_%02d.x", 1, a07g2);
        setSingle(c.groups[2], "A09Other.x");
        setCameras(c, "A09");
    }
}

}  // namespace

// Any index outside the table gives the first course, A01.
const CourseRecord& builtInCourse(int course) {
    static const Courses courses;
    if (course < 0 || course >= kCourseCount) course = 0;
    return courses.records[course];
}
