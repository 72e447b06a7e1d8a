// Every file the program can ask for, found in the built tree: the names of the program's
// own course records, and the fixed names of the shell, story, audio and race code listed
// in asked_files.txt (plus the story generator's list of what its scripts ask for, and any
// list a generator writes into generated/media/asked/), each looked up in the
// generated media tree and the program folder without regard to case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "race/course_data.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Every file below a root, relative, lower-case, with forward slashes.
std::set<std::string> filesBelow(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) out.insert(lower(fs::relative(it->path(), root).generic_string()));
    return out;
}

// "A01\" and "A01_miti.X" -> "a01/a01_miti.x"
std::string modelName(const char* folder, const char* name) {
    std::string f = std::string(folder) + name;
    std::replace(f.begin(), f.end(), '\\', '/');
    return f;
}

// A name list: one name a line; '#' starts a comment; "MODELS/" stands for both model sets.
void readList(const fs::path& path, std::vector<std::string>& names) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line.erase(std::find(line.begin(), line.end(), '#'), line.end());
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line.erase(0, start);
        std::replace(line.begin(), line.end(), '\\', '/');
        if (line.rfind("MODELS/", 0) == 0) {
            names.push_back("XXX/" + line.substr(7));
            names.push_back("XXZ/" + line.substr(7));
        } else {
            names.push_back(line);
        }
    }
}

}  // namespace

TEST(MediaNames, EveryNameTheProgramAsksForIsBuilt) {
    const std::set<std::string> media = filesBelow(VELMOR_MEDIA_DIR);
    const std::set<std::string> program = filesBelow(VELMOR_PROGRAM_DIR);
    ASSERT_FALSE(media.empty()) << "no generated media at " << VELMOR_MEDIA_DIR;

    std::vector<std::string> names;
    ASSERT_TRUE(fs::exists(VELMOR_ASKED_LIST));
    readList(VELMOR_ASKED_LIST, names);
    // The story generator's list of every file its scripts ask for.
    if (fs::exists(VELMOR_STORY_NAMES)) readList(VELMOR_STORY_NAMES, names);
    std::error_code ec;
    if (fs::is_directory(VELMOR_ASKED_FOLDER, ec))
        for (const auto& entry : fs::directory_iterator(VELMOR_ASKED_FOLDER, ec))
            if (entry.path().extension() == ".txt") readList(entry.path(), names);
    ASSERT_GT(names.size(), 100u);

    // The course records: road, pieces and sky of every course, in both model sets.
    for (int k = 0; k < kCourseCount; ++k) {
        const CourseRecord& c = builtInCourse(k);
        std::vector<std::string> models = {modelName(c.folder, c.roadModelName)};
        for (const PieceGroup& g : c.groups)
            for (int i = 0; i < g.count && i < 16; ++i) models.push_back(modelName(c.folder, g.names[i]));
        if (c.hasSky) models.push_back(modelName(c.folder, c.skyModelName));
        for (const std::string& m : models) {
            names.push_back("XXX/" + m);
            names.push_back("XXZ/" + m);
        }
    }

    int missing = 0;
    for (const std::string& name : names) {
        std::string key = lower(name);
        bool found = media.count(key) || program.count(key);
        if (!found) ++missing;
        EXPECT_TRUE(found) << name;
    }
    std::printf("%zu names asked for, %d missing\n", names.size(), missing);
}
