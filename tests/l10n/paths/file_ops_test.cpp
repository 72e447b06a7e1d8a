// The file operations of the virtual drive and the start-up checks built on them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "l10n/file_ops.h"
#include "l10n/virtual_drive.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary program folder as the root of "@:\", and the working folder is
// put back afterwards because some tests move it.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override {
        // After this, every "@:\" path in the tests resolves below program.path().
        useProgramFolder(program.path());
        // Saved before any test body runs. setVirtualWorkingFolder and the relative lookup in
        // GameFilesAreFoundWithoutRegardToCase change the process working folder, which would
        // otherwise carry over into later tests.
        original = fs::current_path();
    }
    void TearDown() override { fs::current_path(original); }
    TempFolder program;
    fs::path original;
};

TEST_F(FileOps, OpenReadsAndWritesThroughTheResolvedPath) {
    // The file is written under one spelling and read back under an all-capitals one, so the read
    // works only if names are matched without regard to case.
    std::FILE* file = openVirtualFile("@:\\notes.txt", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("hello", file);
    std::fclose(file);
    EXPECT_EQ(readFileBytes(program.file("notes.txt")), "hello");

    file = openVirtualFile("@:\\NOTES.TXT", "rb");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    // "hello" is five bytes, so a read of up to eight must return exactly 5.
    EXPECT_EQ(std::fread(text, 1, sizeof(text), file), 5u);
    std::fclose(file);
    // A successful open leaves kErrorSuccess. The missing file below then must set
    // kErrorFileNotFound and return null.
    EXPECT_EQ(lastVirtualFileError(), kErrorSuccess);

    EXPECT_EQ(openVirtualFile("@:\\missing.txt", "rb"), nullptr);
    EXPECT_EQ(lastVirtualFileError(), kErrorFileNotFound);
}

// An ordinary fopen of a FIFO with no writer waits for one, so if this regresses the test hangs
// instead of failing. Folders must be refused in every mode as well.
TEST_F(FileOps, FifoOrFolderIsNeverOpenedAndNeverBlocks) {
    ASSERT_EQ(::mkfifo(program.file("pipe").c_str(), 0644), 0);
    fs::create_directory(program.file("folder"));
    // The modes cover reading, writing that creates the file, and update.
    for (const char* mode : {"rb", "wb", "r+b"}) {
        EXPECT_EQ(openVirtualFile("@:\\pipe", mode), nullptr) << mode;
        EXPECT_EQ(openVirtualFile("@:\\folder", mode), nullptr) << mode;
    }
}

// The readers of pictures, sounds and the movie: every name of the path matched without
// regard to case, for ordinary paths too; only regular files.
TEST_F(FileOps, GameFilesAreFoundWithoutRegardToCase) {
    // The folder and file names on disk mix cases, so a lookup spelled differently must match each
    // name of the path.
    fs::create_directories(program.file("SE/Sub"));
    writeFileBytes(program.file("SE/Sub/SE10.WAV"), "wave");
    // The FIFO in the same folder shows that the game-file readers take only regular files.
    ASSERT_EQ(::mkfifo(program.file("SE/pipe").c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string found;
    };
    // Each case pairs an input with the exact on-disk path findGameFile must return, or "" where
    // nothing may be opened. The inputs are virtual and ordinary paths in other cases, the exact
    // path, missing files, a folder, a FIFO, a path climbing out with "..", and the empty string.
    const Case cases[] = {
        {"@:\\se\\sub\\se10.wav", program.file("SE/Sub/SE10.WAV")},
        {program.file("se/SUB/Se10.Wav"), program.file("SE/Sub/SE10.WAV")},
        {program.file("SE/Sub/SE10.WAV"), program.file("SE/Sub/SE10.WAV")},
        {"@:\\SE\\Sub\\missing.wav", ""},
        {program.file("SE/Sub/missing.wav"), ""},
        {"@:\\SE\\Sub", ""},
        {"@:\\SE\\pipe", ""},
        {"@:\\..\\x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findGameFile(c.path.c_str()), c.found) << c.path;
        std::FILE* file = openGameFile(c.path.c_str());
        // openGameFile must succeed exactly when findGameFile finds something. The found file
        // holds "wave", which is four bytes.
        EXPECT_EQ(file != nullptr, !c.found.empty()) << c.path;
        if (file) {
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof(text), file), 4u);
            std::fclose(file);
        }
    }
    EXPECT_EQ(findGameFile(nullptr), "");
    EXPECT_EQ(openGameFile(nullptr), nullptr);

    // A relative ordinary path is looked up from the working folder.
    fs::current_path(program.path());
    // The result stays relative and takes the spelling on disk, "SE/Sub/SE10.WAV".
    EXPECT_EQ(findGameFile("se/sub/se10.wav"), "SE/Sub/SE10.WAV");
}

TEST_F(FileOps, UnresolvablePathFailsWithFilenameTooLong) {
    // The prefix plus kWidePathUnits names is longer than any resolved path may be, whatever the
    // program folder is.
    std::string tooLong = "@:\\" + std::string(kWidePathUnits, 'a');
    struct Case {
        const char* label;
        bool failed;
    };
    // The calls run while the array is built, in listed order, so the one error check after the
    // loop sees what replaceVirtualFile left. The working-folder case climbs out of the drive
    // instead of using the long name.
    const Case cases[] = {
        {"open", openVirtualFile(tooLong.c_str(), "rb") == nullptr},
        {"riff", openRiffFile(tooLong.c_str()) == nullptr},
        {"copy", copyVirtualFile(tooLong.c_str(), "@:\\x", 0) == 0},
        {"folder", createVirtualFolder(tooLong.c_str()) == 0},
        {"working", setVirtualWorkingFolder("@:\\..\\") == 0},
        {"delete", deleteVirtualFile(tooLong.c_str()) == 0},
        {"attributes", virtualFileAttributes(tooLong.c_str()) == kInvalidAttributes},
        {"replace", replaceVirtualFile(tooLong.c_str(), "x", 1) == 0},
    };
    for (const auto& check : cases) EXPECT_TRUE(check.failed) << check.label;
    EXPECT_EQ(lastVirtualFileError(), kErrorFilenameTooLong);
}

TEST_F(FileOps, CopyFromVirtualToOrdinaryPath) {
    fs::create_directories(program.file("BGM"));
    writeFileBytes(program.file("BGM/BGM020.WAV"), "music");
    TempFolder elsewhere;
    std::string target = elsewhere.file("copy.wav");
    // The source is named with a lower-case extension, and the target is an ordinary path in
    // another temporary folder.
    EXPECT_EQ(copyVirtualFile("@:\\BGM\\BGM020.wav", target.c_str(), 0), 1);
    EXPECT_EQ(readFileBytes(target), "music");
    // Replacing is the default; refusing an existing target is asked for.
    writeFileBytes(program.file("BGM/BGM020.WAV"), "newer");
    // With the third argument 1, an existing target is refused with kErrorFileExists and keeps
    // "music". With 0 it is overwritten by "newer".
    EXPECT_EQ(copyVirtualFile("@:\\BGM\\BGM020.WAV", target.c_str(), 1), 0);
    EXPECT_EQ(lastVirtualFileError(), kErrorFileExists);
    EXPECT_EQ(readFileBytes(target), "music");
    EXPECT_EQ(copyVirtualFile("@:\\BGM\\BGM020.WAV", target.c_str(), 0), 1);
    EXPECT_EQ(readFileBytes(target), "newer");
    // A missing source fails and leaves the existing target as it was.
    EXPECT_EQ(copyVirtualFile("@:\\BGM\\none.wav", target.c_str(), 0), 0);
    EXPECT_EQ(readFileBytes(target), "newer");
}

TEST_F(FileOps, FolderWorkingFolderAndDelete) {
    EXPECT_EQ(createVirtualFolder("@:\\VELMOR-ZH"), 1);
    // The other spelling finds the folder already made, so no second folder appears and
    // kErrorAlreadyExists is set.
    EXPECT_EQ(createVirtualFolder("@:\\velmor-zh"), 0);  // the same folder, matched
    EXPECT_EQ(lastVirtualFileError(), kErrorAlreadyExists);
    EXPECT_TRUE(fs::is_directory(program.file("VELMOR-ZH")));

    // This moves the process working folder to the folder as spelled on disk, which is why the
    // fixture restores it.
    EXPECT_EQ(setVirtualWorkingFolder("@:\\velmor-zh"), 1);
    EXPECT_EQ(fs::current_path(), fs::path(program.file("VELMOR-ZH")));
    EXPECT_EQ(setVirtualWorkingFolder("@:\\nowhere"), 0);

    writeFileBytes(program.file("VELMOR-ZH/old.dat"), "x");
    EXPECT_EQ(deleteVirtualFile("@:\\VELMOR-ZH\\OLD.DAT"), 1);
    EXPECT_FALSE(fileExistsAt(program.file("VELMOR-ZH/old.dat")));
    // The second delete fails because the file is gone. The next line shows that folders are
    // refused too.
    EXPECT_EQ(deleteVirtualFile("@:\\VELMOR-ZH\\OLD.DAT"), 0);
    EXPECT_EQ(deleteVirtualFile("@:\\VELMOR-ZH"), 0);  // never a folder
}

TEST_F(FileOps, AttributesTellFoldersFilesAndLinks) {
    fs::create_directory(program.file("dir"));
    writeFileBytes(program.file("file"), "x");
    // The link points at a folder, so its attributes carry both the folder bit and the
    // reparse-point bit.
    fs::create_directory_symlink(program.file("dir"), program.file("link"));
    EXPECT_EQ(virtualFileAttributes("@:\\DIR"), kAttributeFolder);
    EXPECT_EQ(virtualFileAttributes("@:\\File"), kAttributeNormal);
    EXPECT_EQ(virtualFileAttributes("@:\\link"), kAttributeFolder | kAttributeReparsePoint);
    EXPECT_EQ(virtualFileAttributes("@:\\none"), kInvalidAttributes);
    EXPECT_EQ(lastVirtualFileError(), kErrorFileNotFound);
}

struct MarkerCase {
    int bytes;  // -1: no marker at all
    int expected;
};

// Reuses the FileOps fixture, so each size is tried in a fresh program folder.
class MediaMarker : public FileOps, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MediaMarker, OnlyExactlyTwoBytesPass) {
    // The marker is filled with 0xff bytes so that only its size varies. Only a size of exactly 2
    // yields kVirtualDriveIndex; none, 0, 1, 3 and 4096 bytes all yield -1.
    if (GetParam().bytes >= 0) writeFileBytes(program.file("CDDRIVE.CHK"), std::string(GetParam().bytes, '\xff'));
    EXPECT_EQ(checkMediaMarker(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MediaMarker,
                         ::testing::Values(MarkerCase{-1, -1}, MarkerCase{0, -1}, MarkerCase{1, -1},
                                           MarkerCase{2, kVirtualDriveIndex}, MarkerCase{3, -1},
                                           MarkerCase{4096, -1}));

TEST_F(FileOps, MediaMarkerNameIsMatchedWithoutCaseAndMustBeAFile) {
    // A lower-case marker name is still found. A folder under the marker's name gives -1.
    writeFileBytes(program.file("cddrive.chk"), "ab");
    EXPECT_EQ(checkMediaMarker(), kVirtualDriveIndex);
    fs::remove(program.file("cddrive.chk"));
    fs::create_directory(program.file("CDDRIVE.CHK"));
    EXPECT_EQ(checkMediaMarker(), -1);
}

TEST_F(FileOps, SaveFolderCheckAndCreation) {
    game.saveDriveIndex = 3;
    // The check fails because there is no VELMOR-ZH yet, yet game.saveDriveIndex is still
    // rewritten from 3 to kVirtualDriveIndex.
    EXPECT_EQ(checkSaveFolder(game.saveDriveIndex), 0);
    EXPECT_EQ(game.saveDriveIndex, kVirtualDriveIndex);

    game.saveDriveIndex = 3;
    // Creates VELMOR-ZH and reports success again when the folder already exists.
    EXPECT_EQ(createSaveFolder(game.saveDriveIndex), 1);
    EXPECT_EQ(game.saveDriveIndex, kVirtualDriveIndex);
    EXPECT_TRUE(fs::is_directory(program.file("VELMOR-ZH")));
    EXPECT_EQ(createSaveFolder(game.saveDriveIndex), 1);  // already there

    // A folder named DIRCHECK.DAT fails the check. A two-byte regular file of that name passes.
    fs::create_directory(program.file("VELMOR-ZH/DIRCHECK.DAT"));
    EXPECT_EQ(checkSaveFolder(game.saveDriveIndex), 0);
    fs::remove(program.file("VELMOR-ZH/DIRCHECK.DAT"));
    writeFileBytes(program.file("VELMOR-ZH/DIRCHECK.DAT"), std::string(2, '\0'));
    EXPECT_EQ(checkSaveFolder(game.saveDriveIndex), 1);
}

TEST_F(FileOps, SaveFolderNameTakenByAFileOrALinkIsRefused) {
    writeFileBytes(program.file("VELMOR-ZH"), "not a folder");
    // A regular file holding the name is refused. So is a symbolic link to a real folder, which is
    // not followed.
    EXPECT_EQ(createSaveFolder(game.saveDriveIndex), 0);
    fs::remove(program.file("VELMOR-ZH"));
    TempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.path(), program.file("VELMOR-ZH"));
    EXPECT_EQ(createSaveFolder(game.saveDriveIndex), 0);
}

TEST_F(FileOps, FileExistsAndTextureSearchPath) {
    fs::create_directories(program.file("PCM"));
    writeFileBytes(program.file("PCM/V0001.WAV"), "v");
    // Virtual paths are matched without regard to case. Ordinary paths are left to the system's
    // own lookup, so a wrongly cased ordinary name is not found.
    EXPECT_EQ(fileExists("@:\\PCM\\v0001.wav"), 1);
    EXPECT_EQ(fileExists("@:\\PCM\\v0002.wav"), 0);
    EXPECT_EQ(fileExists(program.file("PCM/V0001.WAV").c_str()), 1);
    EXPECT_EQ(fileExists(program.file("PCM/v0001.wav").c_str()), 0);  // ordinary paths are the system's

    // A virtual prefix becomes ".", the working folder, while an ordinary path comes back
    // unchanged.
    EXPECT_EQ(textureSearchPath("@:\\XXX\\"), ".");
    EXPECT_EQ(textureSearchPath("c:\\XXX\\"), "c:\\XXX\\");
}

TEST_F(FileOps, ReplaceWritesTheWholeFile) {
    // The old file holds 2000 bytes and the new content 1024. The result must equal fresh exactly,
    // so none of the old tail stays, and no "save.dat.new" is left behind.
    writeFileBytes(program.file("save.dat"), std::string(2000, 'o'));
    std::string fresh(1024, 'n');
    EXPECT_EQ(replaceVirtualFile("@:\\SAVE.DAT", fresh.data(), fresh.size()), 1);
    EXPECT_EQ(readFileBytes(program.file("save.dat")), fresh);
    EXPECT_FALSE(fileExistsAt(program.file("save.dat.new")));
}

}  // namespace
