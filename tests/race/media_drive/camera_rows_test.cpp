// The replay camera rows in the program's course records: A01 keeps its placed rows, and
// every other course's fixed cameras stand beside the stretch of its own road they serve.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/process_state.h"
#include "platform/rm/software_rasterizer.h"
#include "race/course_data.h"
#include "race/course_models.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "render/scene.h"

// Each row is mode, last section served, then x, y and z; A01's eleven rows are fixed, and mode 9
// fills every row after them.
TEST(CourseCameras, A01KeepsItsPlacedRows) {
    const CameraRow listed[] = {{0, 10, -64, -8, -162},   {1, 40, 0, 0, 0},         {0, 63, 151, 8, 775},
                                {0, 85, 327, 23, 1243},   {0, 125, 807, 14, 1685},  {2, 172, 0, 0, 0},
                                {0, 236, 2408, 24, 2809}, {0, 273, 3256, -5, 3184}, {0, 298, 3903, 5, 3576},
                                {0, 363, 3711, 8, 4633},  {1, 999, 0, 0, 0}};
    const CourseRecord& c = builtInCourse(kCourseA01);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(c.cameraTable[i].mode, listed[i].mode) << i;
        EXPECT_EQ(c.cameraTable[i].untilSection, listed[i].untilSection) << i;
        EXPECT_EQ(c.cameraTable[i].x, listed[i].x) << i;
        EXPECT_EQ(c.cameraTable[i].y, listed[i].y) << i;
        EXPECT_EQ(c.cameraTable[i].z, listed[i].z) << i;
    }
    for (int i = 11; i < 40; ++i) EXPECT_EQ(c.cameraTable[i].mode, 9) << i;
}

// On every built-in course, the used rows (those before the first mode 9) have mode 0, 1 or 2,
// sections that strictly rise and end at 999, and there are at least 8 of them.
TEST(CourseCameras, RowsRunInOrderToAnOpenEnd) {
    for (int k = 0; k < kCourseCount; ++k) {
        const CourseRecord& c = builtInCourse(k);
        SCOPED_TRACE(c.folder);
        int previous = -1, used = 0;
        while (used < 40 && c.cameraTable[used].mode != 9) {
            const CameraRow& r = c.cameraTable[used];
            EXPECT_TRUE(r.mode == 0 || r.mode == 1 || r.mode == 2) << used;
            EXPECT_GT(r.untilSection, previous) << used;
            previous = r.untilSection;
            ++used;
        }
        // More than a row or two: the course has real cameras, not a placeholder.
        EXPECT_GE(used, 8);
        EXPECT_EQ(previous, 999);
        for (int i = used; i < 40; ++i) EXPECT_EQ(c.cameraTable[i].mode, 9) << i;
    }
}

TEST(CourseCameras, FixedCamerasStandBesideTheirStretchOfRoad) {
    const std::string media = std::string(VELMOR_MEDIA_DIR) + "/";
    // Loading course models needs the media folders and a scene, so all three layer paths point at
    // the media, and a 640 x 480 software device backs the scene.
    if (!std::filesystem::exists(media + "XXX/A02/A02_MITI.x")) GTEST_SKIP() << "no generated media";
    platform::resetProcessState();
    layerPaths.moduleFolder = media;
    layerPaths.userFolder = media;
    layerPaths.resourceFolder = media;
    buildTrigTables();
    std::vector<uint32_t> pixels(640 * 480, 0);
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
    ASSERT_EQ(createScene(), 1);
    for (int k = kCourseA02; k < kCourseCount; ++k) {
        CourseRecord course = builtInCourse(k);
        SCOPED_TRACE(course.folder);
        ASSERT_EQ(loadCourseModels(course), 1);
        // Each row serves the sections from the previous row's end up to its own untilSection.
        int from = 0;
        for (const CameraRow& r : course.cameraTable) {
            if (r.mode == 9) break;
            // Only mode 0 rows are checked; in A01's rows the other modes carry no position.
            if (r.mode == 0) {
                // The nearest road edge of the sections the row serves is close, yet off the road.
                float best = 1e30f;
                // The range is clipped to the course's real section count, since the last row runs
                // to 999.
                for (int s = std::max(0, from); s < std::min(r.untilSection, sectionCount()); ++s) {
                    const CourseSection& e = sectionAt(s);
                    // Distance from the camera to the midpoint of the section's a to b edge, in x
                    // and z only.
                    float mx = (e.ax + e.bx) / 2 - r.x, mz = (e.az + e.bz) / 2 - r.z;
                    best = std::min(best, std::sqrt(mx * mx + mz * mz));
                }
                EXPECT_LT(best, 60.0f) << "row until " << r.untilSection;
                // locateSection finding no section from `from` onward means the camera stands off
                // the road.
                EXPECT_EQ(locateSection(std::max(0, from), r.x, r.z), -1) << "row until " << r.untilSection;
            }
            from = r.untilSection;
        }
        // Each course is released before the next one loads into the same scene.
        releaseCourse(course);
    }
    releaseScene3D();
}
