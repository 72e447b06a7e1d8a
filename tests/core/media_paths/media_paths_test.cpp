// The one path builder: folder kinds, the drive roots and the model set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "platform/process_state.h"

namespace {

TEST(DriveRootTable, RowsAToYThenTheVirtualDrive) {
    EXPECT_STREQ(driveRootTable.rows[0], "A:\\");
    EXPECT_STREQ(driveRootTable.rows[2], "C:\\");
    EXPECT_STREQ(driveRootTable.rows[24], "Y:\\");
    EXPECT_STREQ(driveRootTable.rows[25], "@:\\");
}

struct PathCase {
    int kind;
    int quality;
    const char* name;
    const char* expected;
};

class BuildMediaPath : public ::testing::TestWithParam<PathCase> {};

// Both drive indexes are set to 25, so every path starts with "@:\". The quality option only
// matters for kind 4.
TEST_P(BuildMediaPath, FolderByKindOnTheVirtualDrive) {
    platform::resetProcessState();
    game.mediaDriveIndex = 25;
    game.saveDriveIndex = 25;
    game.displayQualityOption = GetParam().quality;
    EXPECT_STREQ(buildMediaPath(GetParam().kind, GetParam().name), GetParam().expected);
}

// Kind 4 goes to XXX at qualities 1 and 3 but to XXZ at 2, and kind 5 always goes to XXZ. Kinds 7
// and -1 keep the name as given but replace its first character with the drive letter:
// "x:\own\path.txt" becomes "@:\own\path.txt" and "OP.avi" becomes "@P.avi". An empty name stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BuildMediaPath,
    ::testing::Values(PathCase{0, 1, "Save01.dat", "@:\\VELMOR-ZH\\Save01.dat"},
                      PathCase{1, 1, "V0001.wav", "@:\\PCM\\V0001.wav"},
                      PathCase{2, 1, "S000.bmp", "@:\\GRP\\S000.bmp"},
                      PathCase{3, 1, "sys07.bmp", "@:\\SYS\\sys07.bmp"},
                      PathCase{4, 1, "car.x", "@:\\XXX\\car.x"}, PathCase{4, 3, "car.x", "@:\\XXX\\car.x"},
                      PathCase{4, 2, "car.x", "@:\\XXZ\\car.x"}, PathCase{5, 1, "car.x", "@:\\XXZ\\car.x"},
                      PathCase{6, 1, "SE10.WAV", "@:\\SE\\SE10.WAV"},
                      PathCase{10, 1, "BGM020.WAV", "@:\\BGM\\BGM020.WAV"},
                      PathCase{7, 1, "x:\\own\\path.txt", "@:\\own\\path.txt"},
                      PathCase{-1, 1, "OP.avi", "@P.avi"}, PathCase{7, 1, "", ""}));

// The save folder takes its root from saveDriveIndex (4 gives E:\), while the system folder uses
// mediaDriveIndex (3 gives D:\).
TEST(BuildMediaPathRoots, SaveAndMediaRootsAreSeparate) {
    platform::resetProcessState();
    game.mediaDriveIndex = 3;
    game.saveDriveIndex = 4;
    EXPECT_STREQ(buildMediaPath(kSaveFolder, "OMAKE.DAT"), "E:\\VELMOR-ZH\\OMAKE.DAT");
    EXPECT_STREQ(buildMediaPath(kSystemFolder, "BG.bmp"), "D:\\SYS\\BG.bmp");
}

// A 400-character name is cut so the whole path is 255 characters long. The "@:\SYS\" prefix from
// the reset state survives intact.
TEST(BuildMediaPathRoots, LongNamesAreCutToTheBuffer) {
    platform::resetProcessState();
    std::string name(400, 'n');
    const char* path = buildMediaPath(kSystemFolder, name.c_str());
    EXPECT_EQ(std::strlen(path), 255u);
    EXPECT_EQ(std::string(path, 7), "@:\\SYS\\");
}

}  // namespace
