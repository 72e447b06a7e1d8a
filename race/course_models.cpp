// Loading the course (road sections, pieces, sky), piece visibility and drawing.
#include "race/course_models.h"

#include "core/game_state.h"
#include "race/race_services.h"
#include "race/sections.h"

namespace {
// Corners of the road faces while the section table is built (one road at a time).
BuildVertex g_buildVertices[kMaxSections * 4];

// Group 2 is skipped in loading, visibility and drawing at display quality option 3.
bool groupUsed(int group) { return group != 2 || game.displayQualityOption != 3; }
}  // namespace

// Returns 1 only when the road, every used piece and the sky (when hasSky) loaded; the section
// table is rebuilt from the shared corner buffer.
int loadCourseModels(CourseRecord& course) {
    RaceAssets& assets = raceAssets();
    int count = 0;
    if (!assets.loadRoadFaces(course, g_buildVertices, kMaxSections * 4, count)) return 0;
    // Fewer than four corners is not one whole face.
    if (count < 4) return 0;
    buildSections(g_buildVertices, count);
    for (int g = 0; g < 3; ++g) {
        if (!groupUsed(g)) continue;
        PieceGroup& group = course.groups[g];
        // Counts are clamped to the 16 handle slots.
        int pieces = group.count < 0 ? 0 : (group.count > 16 ? 16 : group.count);
        for (int i = 0; i < pieces; ++i) {
            group.handles[i] = assets.loadCourseModel(course, group.names[i]);
            // A failed piece stops the load with earlier handles kept; releaseCourse frees them,
            // since it walks every slot.
            if (!group.handles[i]) return 0;
        }
    }
    if (course.hasSky) {
        course.skyHandle = assets.loadCourseModel(course, course.skyModelName);
        if (!course.skyHandle) return 0;
    }
    return 1;
}

void releaseCourse(CourseRecord& course) {
    RaceAssets& assets = raceAssets();
    for (auto& group : course.groups)
        for (auto*& handle : group.handles) {
            if (handle) assets.releaseModel(handle);
            handle = nullptr;
        }
    if (course.skyHandle) assets.releaseModel(course.skyHandle);
    course.skyHandle = nullptr;
}

void initPieceVisibility(CourseRecord& course) {
    for (int g = 0; g < 3; ++g) {
        if (!groupUsed(g)) continue;
        PieceGroup& group = course.groups[g];
        for (int i = 0; i < 16; ++i) group.visible[i] = group.alwaysVisible ? 1 : 0;
        // A group that is not always visible starts with only piece 0 shown.
        if (!group.alwaysVisible) group.visible[0] = 1;
    }
}

void updatePieceVisibility(CourseRecord& course, int playerSection) {
    for (int g = 0; g < 3; ++g) {
        if (!groupUsed(g)) continue;
        PieceGroup& group = course.groups[g];
        // Always-visible and one-piece groups keep their starting flags.
        if (group.alwaysVisible || group.count <= 1) continue;
        int pieces = group.count > 16 ? 16 : group.count;
        for (int i = 0; i < pieces; ++i) {
            if (!group.handles[i]) continue;
            // Hiding is checked after showing, so a piece past hideAfter stays hidden: A01_P02.x
            // with {10, 79} appears at section 10 and goes at 80. A piece without a model keeps
            // its flag.
            if (playerSection >= group.showFrom[i]) group.visible[i] = 1;
            if (group.hideAfter[i] < playerSection) group.visible[i] = 0;
        }
    }
}

void drawCourse(CourseRecord& course, const CarRecord& player) {
    RaceDrawing& drawing = raceDrawing();
    // The sky is drawn first, then groups 2, 1 and 0 in that order.
    if (course.hasSky && course.skyHandle) drawing.renderSky(course.skyHandle, player);
    for (int g = 2; g >= 0; --g) {
        if (!groupUsed(g)) continue;
        PieceGroup& group = course.groups[g];
        int pieces = group.count < 0 ? 0 : (group.count > 16 ? 16 : group.count);
        for (int i = 0; i < pieces; ++i)
            if (group.visible[i] && group.handles[i]) drawing.renderModel(group.handles[i]);
    }
}
