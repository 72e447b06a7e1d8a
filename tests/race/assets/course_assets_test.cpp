// A course loaded through the model reader: the road model's faces become the section
// table, the pieces and the sky are loaded and released.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rm/software_rasterizer.h"
#include "race/course.h"
#include "race/course_data.h"
#include "race/race_services.h"
#include "race/race_tables.h"
#include "render/scene.h"
#include "shell/game_state.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// The generated road as a text model file: shared vertices, one quad per section.
std::string roadModel(const racekit::GeneratedRoad& road) {
    std::ostringstream x;
    x << "xof 0302txt 0032\nMesh road {\n" << 2 * road.sectionCount() << ";\n";
    for (int k = 0; k < road.sectionCount(); ++k) {
        x << road.ax[k] << ";" << road.ay[k] << ";" << road.az[k] << ";,\n";
        x << road.bx[k] << ";" << road.by[k] << ";" << road.bz[k] << ";"
          << (k + 1 < road.sectionCount() ? ",\n" : ";\n");
    }
    int faces = road.sectionCount() - 1;
    x << faces << ";\n";
    for (int f = 0; f < faces; ++f)
        x << "4;" << 2 * f << "," << 2 * f + 1 << "," << 2 * f + 3 << "," << 2 * f + 2 << ";"
          << (f + 1 < faces ? ",\n" : ";\n");
    x << "}\n";
    return x.str();
}

const char* kPiece = "xof 0302txt 0032\nMesh piece {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";

class CourseAssets : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        buildTrigTables();
        pixels.assign(640 * 480, 0);
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
        ASSERT_EQ(createScene(), 1);
        course = builtInCourse(kCourseA02);
        road = racekit::generateRoad({{10, 0, 0}, {10, 2.0f, 0.3f}, {10, 0, 0}});
        std::string dir = folder.path() + "XXX/A02/";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "A02_MITI.x") << roadModel(road);
        for (const auto& group : course.groups)
            for (int i = 0; i < group.count; ++i) std::ofstream(dir + group.names[i]) << kPiece;
    }
    void TearDown() override { releaseScene3D(); }

    TempFolder folder;
    std::vector<uint32_t> pixels;
    CourseRecord course;
    racekit::GeneratedRoad road;
};

TEST_F(CourseAssets, RoadModelBecomesTheSectionTable) {
    ASSERT_EQ(loadCourseModels(course), 1);
    ASSERT_EQ(sectionCount(), road.sectionCount());
    for (int k = 0; k < road.sectionCount(); ++k) {
        EXPECT_NEAR(sectionAt(k).ax, road.ax[k], 1e-3) << k;
        EXPECT_NEAR(sectionAt(k).az, road.az[k], 1e-3) << k;
        EXPECT_NEAR(sectionAt(k).by, road.by[k], 1e-3) << k;
    }
    for (const auto& group : course.groups)
        for (int i = 0; i < group.count; ++i) EXPECT_NE(group.handles[i], nullptr);
    releaseCourse(course);
    EXPECT_EQ(course.groups[0].handles[0], nullptr);
}

TEST_F(CourseAssets, ScaledCourseScalesItsRoad) {
    course.scale[0] = course.scale[2] = 1.2f;
    ASSERT_EQ(loadCourseModels(course), 1);
    EXPECT_NEAR(sectionAt(5).bx, road.bx[5] * 1.2f, 1e-3);
    EXPECT_NEAR(sectionAt(5).bz, road.bz[5] * 1.2f, 1e-3);
    releaseCourse(course);
}

TEST_F(CourseAssets, MissingPieceFailsTheCourse) {
    std::filesystem::remove(folder.path() + "XXX/A02/A02_BIL.x");
    EXPECT_EQ(loadCourseModels(course), 0);
    releaseCourse(course);
    std::filesystem::remove(folder.path() + "XXX/A02/A02_MITI.x");
    EXPECT_EQ(loadCourseModels(course), 0);
}

}  // namespace
