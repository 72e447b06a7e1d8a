// The generated tree against the program's own tables: every model the race's course
// records name is there (names matched without regard to case, as the game's virtual drive
// matches them), in both model sets, and the generator's course data agrees with the race's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "race/course_data.h"
#include "tools/mediagen/course_tables.h"
#include "tools/mediagen/lines.h"

using namespace mediagen;

namespace {

// The cast to unsigned char keeps bytes above 127 a valid argument for tolower.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Every file of the generated tree, relative and lower-case.
const std::set<std::string>& generatedFiles() {
    // Built once, on the first call, and then shared by every test in this file. A missing root
    // gives an empty set, which each test asserts against before looking anything up.
    static const std::set<std::string> files = [] {
        std::set<std::string> out;
        namespace fs = std::filesystem;
        fs::path root(VELMOR_GENERATED_MEDIA);
        if (!fs::exists(root)) return out;
        // The iterator is given no error_code here, so an unreadable entry throws and fails the
        // test. Keys are relative, lower-case and use forward slashes, for example
        // "xxx/a01/a01_miti.x".
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.insert(lower(fs::relative(e.path(), root).generic_string()));
        return out;
    }();
    return files;
}

// The lookup is case-blind, so "XXX/A01/A01_MITI.X" and "xxx/a01/a01_miti.x" find the same file.
bool has(const std::string& rel) { return generatedFiles().count(lower(rel)) != 0; }

// "A01\" -> "A01/"
std::string folderOf(const char* folder) {
    std::string f(folder);
    std::replace(f.begin(), f.end(), '\\', '/');
    return f;
}

}  // namespace

TEST(MediaTree, EveryModelTheCourseRecordsNameExists) {
    ASSERT_FALSE(generatedFiles().empty()) << "no generated media at " << VELMOR_GENERATED_MEDIA;
    for (int k = 0; k < kCourseCount; ++k) {
        const CourseRecord& c = builtInCourse(k);
        for (const char* set : {"XXX/", "XXZ/"}) {
            // The folder keeps its trailing slash, so "XXX/" plus "A01\" gives "XXX/A01/", and
            // model names append directly to it.
            std::string base = set + folderOf(c.folder);
            EXPECT_TRUE(has(base + c.roadModelName)) << base << c.roadModelName;
            for (const PieceGroup& g : c.groups)
                for (int i = 0; i < g.count && i < 16; ++i) EXPECT_TRUE(has(base + g.names[i])) << base << g.names[i];
            if (c.hasSky) {
                EXPECT_TRUE(has(base + c.skyModelName)) << base << c.skyModelName;
            }
        }
    }
}

TEST(MediaTree, GeneratorAndRaceAgreeOnTheCourses) {
    for (int k = 0; k < kCourseCount; ++k) {
        const CourseRecord& c = builtInCourse(k);
        std::string id = folderOf(c.folder);
        // Cutting at the first '/' gives the course id: "A01\" becomes "A01/", then "A01". The
        // folder must contain a separator for this to work.
        id.erase(id.find('/'));
        const CourseSpec* spec = findCourse(id);
        ASSERT_TRUE(spec) << id;
        EXPECT_EQ(spec->finish, c.finishSection) << id;
        EXPECT_EQ(lower(spec->roadModel), lower(c.roadModelName)) << id;
        for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(spec->scale[a], c.scale[a]) << id;
        // The spec has a sky exactly when its sky name is non-empty; the record's flag is compared
        // as a bool.
        EXPECT_EQ(!spec->sky.empty(), c.hasSky != 0) << id;
        for (int g = 0; g < 3; ++g) {
            // This is an ASSERT so that a count mismatch ends the test before names are indexed
            // past the shorter list.
            ASSERT_EQ(static_cast<int>(spec->groups[g].names.size()), c.groups[g].count) << id << " group " << g;
            for (int i = 0; i < c.groups[g].count; ++i) {
                EXPECT_EQ(spec->groups[g].names[static_cast<size_t>(i)], c.groups[g].names[i]);
                // The show and hide sections are compared only for groups that are not always
                // visible.
                if (!c.groups[g].alwaysVisible) {
                    EXPECT_EQ(spec->groups[g].showFrom[static_cast<size_t>(i)], c.groups[g].showFrom[i]) << id;
                    EXPECT_EQ(spec->groups[g].hideAfter[static_cast<size_t>(i)], c.groups[g].hideAfter[i]) << id;
                }
            }
        }
    }
}

TEST(MediaTree, EverythingElseTheGameAsksForByName) {
    ASSERT_FALSE(generatedFiles().empty());
    // Sounds, music, lines, the HUD, the opening: names from the game's fixed lists.
    std::vector<std::string> names = {"SE/SE10.WAV", "SE/SE11.WAV", "SE/SE12.WAV", "SE/SE18.wav", "SE/SE27.WAV",
                                      "SE/SE28.WAV", "SE/SE29.WAV", "SYS/BG.bmp",  "SYS/OP.avi",  "GRP/S000.bmp",
                                      "SYS/sys38.bmp", "SYS/sys07.bmp", "SYS/sys16.bmp", "SYS/sys17.bmp", "SYS/sys18.bmp"};
    // The prefix keeps three digits: i = 3 gives "BGM/BGM003.wav" and i = 11 gives
    // "BGM/BGM011.wav".
    for (int i = 0; i <= 11; ++i) names.push_back((i < 10 ? "BGM/BGM00" : "BGM/BGM0") + std::to_string(i) + ".wav");
    names.push_back("BGM/BGM020.wav");
    // Each driving line file the generator knows must sit in SYS.
    for (const LineSpec& l : lineSpecs()) names.push_back("SYS/" + l.file);
    // This adds sys20 to sys27 and sys30 to sys37.
    for (int n = 0; n < 8; ++n) {
        names.push_back("SYS/sys" + std::to_string(20 + n) + ".bmp");
        names.push_back("SYS/sys" + std::to_string(30 + n) + ".bmp");
    }
    // Menu canvases and sheets, the chapters' pictures.
    for (const char* sheet : {"sys01", "sys02", "sys03", "sys04", "sys05", "sys06", "sys08", "sys09", "sys10", "sys13", "sys14",
                              "sys15", "sys19"})
        names.push_back(std::string("SYS/") + sheet + ".bmp");
    // Gives GRP/S001.bmp to GRP/S012.bmp.
    for (int n = 1; n <= 12; ++n) names.push_back((n < 10 ? "GRP/S00" : "GRP/S0") + std::to_string(n) + ".bmp");
    for (const char* hud : {"x0.x", "x1.x", "x2.x", "x3.x", "x4.x", "x5.x", "x6.x", "x7.x", "x8.x", "x9.x", "x1st.x", "x2nd.x",
                            "x3rd.x", "xl.x", "xs.x", "xt.x", "xn.x", "xe.x", "xg.x", "xf.x", "backF.x"})
        for (const char* set : {"XXX/xxx/", "XXZ/xxx/"}) names.push_back(std::string(set) + hud);
    // Course event models are checked only in the standard set.
    for (const char* event : {"A01/A01_d01.x", "A02/A02_h01.x", "A03/B03plane.X", "A04/A04_pl03.x"}) names.push_back(std::string("XXX/") + event);
    for (const std::string& n : names) EXPECT_TRUE(has(n)) << n;
}
