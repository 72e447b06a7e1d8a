// A course loaded through the model reader: the road model's faces become the section
// table, the pieces and the sky are loaded and released.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/game_state.h"
#include "platform/rm/software_rasterizer.h"
#include "race/course_data.h"
#include "race/course_models.h"
#include "race/race_services.h"
#include "race/race_tables.h"
#include "race/sections.h"
#include "render/scene.h"
#include "support/temp_folder.h"
#include "tools/race_runner/race_testkit.h"

namespace {

// The generated road as a text model file: shared vertices, one quad per section.
std::string roadModel(const racekit::GeneratedRoad& road) {
    // Only the first header line and a mesh of vertex and face lists are written, enough for the
    // model reader to take the road's faces.
    std::ostringstream x;
    // Each section gives two vertices, its a edge and its b edge, so section k has indices 2k and
    // 2k + 1.
    x << "xof 0302txt 0032\nMesh road {\n" << 2 * road.sectionCount() << ";\n";
    for (int k = 0; k < road.sectionCount(); ++k) {
        x << road.ax[k] << ";" << road.ay[k] << ";" << road.az[k] << ";,\n";
        x << road.bx[k] << ";" << road.by[k] << ";" << road.bz[k] << ";"
          << (k + 1 < road.sectionCount() ? ",\n" : ";\n");
    }
    // One quad joins each pair of consecutive sections. For example, face 0 is 0, 1, 3, 2, so it
    // goes around the quad rather than across it.
    int faces = road.sectionCount() - 1;
    x << faces << ";\n";
    for (int f = 0; f < faces; ++f)
        x << "4;" << 2 * f << "," << 2 * f + 1 << "," << 2 * f + 3 << "," << 2 * f + 2 << ";"
          << (f + 1 < faces ? ",\n" : ";\n");
    x << "}\n";
    return x.str();
}

const char* kPiece = "xof 0302txt 0032\nMesh piece {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";

// A piece whose face shows "wall.bmp", named as the course's models name their textures:
// without a folder, found beside the model.
const char* kTexturedPiece =
    "xof 0302txt 0032\nMesh piece {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n"
    "MeshMaterialList {1;1;0;;Material {1;1;1;1;;0;0;0;0;;0;0;0;;TextureFilename {\"wall.bmp\";}}}\n"
    "MeshTextureCoords {3;0;0;,1;0;,0;1;;}\n}\n";

// One red pixel, 24 bits.
std::string redPixelBmp() {
    // 14 bytes of file header, 40 of info header and one pixel row of 3 bytes padded to 4.
    std::string file(58, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // The BMP fields: file size at offset 2, pixel-data offset 54 at offset 10, info header size
    // at 14, width and height of 1 at 18 and 22, one plane at 26 and 24 bits per pixel at 28.
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    file[26] = 1;
    file[28] = 24;
    // Pixel bytes start at 54 in blue, green, red order, so byte 56 is red.
    file[56] = static_cast<char>(0xFF);  // blue, green, red
    return file;
}

class CourseAssets : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(folder.path());
        // Saved because a successful load changes the current folder into the course's folder;
        // `TearDown` restores it.
        workingFolder = std::filesystem::current_path();
        buildTrigTables();
        pixels.assign(640 * 480, 0);
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        // Draws through the software rasterizer into `pixels`, so no window is needed.
        attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
        ASSERT_EQ(createScene(), 1);
        course = builtInCourse(kCourseA02);
        road = racekit::generateRoad({{10, 0, 0}, {10, 2.0f, 0.3f}, {10, 0, 0}});
        // The course loader looks for the road model and pieces under `XXX/A02/` beneath the
        // program folder.
        std::string dir = folder.path() + "XXX/A02/";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "A02_MITI.x") << roadModel(road);
        // Every piece named by the course gets the same minimal mesh, so all of its handles can
        // load.
        for (const auto& group : course.groups)
            for (int i = 0; i < group.count; ++i) std::ofstream(dir + group.names[i]) << kPiece;
    }
    void TearDown() override {
        releaseScene3D();
        std::filesystem::current_path(workingFolder);
    }

    TempFolder folder;
    std::filesystem::path workingFolder;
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
    // Releasing clears each handle, so the release can be seen in the record.
    EXPECT_EQ(course.groups[0].handles[0], nullptr);
}

TEST_F(CourseAssets, ScaledCourseScalesItsRoad) {
    // Only the x and z scales change, and the check follows the road's b-edge x and z.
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
    // With `A02_BIL.x` already gone, removing the road model too must still fail cleanly after a
    // release.
    std::filesystem::remove(folder.path() + "XXX/A02/A02_MITI.x");
    EXPECT_EQ(loadCourseModels(course), 0);
}

TEST_F(CourseAssets, CourseFolderIsEnteredSoTexturesBesideTheModelsAreFound) {
    const std::string dir = folder.path() + "XXX/A02/";
    std::ofstream(dir + course.groups[0].names[0]) << kTexturedPiece;
    // Written as `WALL.BMP` while the model names `wall.bmp`, so the load must find the texture
    // despite the different case.
    std::ofstream(dir + "WALL.BMP", std::ios::binary) << redPixelBmp();
    ASSERT_EQ(loadCourseModels(course), 1);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir));
    ModelObject* piece = course.groups[0].handles[0];
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece->visual, nullptr);
    auto texture = piece->visual->GetFace(0).texture;
    ASSERT_NE(texture, nullptr);
    // The 24-bit pixel reads back as red once the top byte is masked off.
    EXPECT_EQ(texture->pixels()[0] & 0xFFFFFF, 0xFF0000u);
    releaseCourse(course);
}

TEST_F(CourseAssets, CourseFolderThatCannotBeEnteredLoadsNothing) {
    std::filesystem::remove_all(folder.path() + "XXX/A02");
    // A plain file where the folder should be makes entering it fail, so no section table is
    // built.
    std::ofstream(folder.path() + "XXX/A02") << "not a folder";
    EXPECT_EQ(loadCourseModels(course), 0);
    EXPECT_EQ(sectionCount(), 0);
    releaseCourse(course);
}

}  // namespace
