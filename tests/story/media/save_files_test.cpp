// Save files: raw 1024-byte records, read back whole, and a write that is interrupted at any
// byte leaves the old file or the new one.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/game_state.h"
#include "l10n/file_ops.h"
#include "story/save_files.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(program.path());
        fs::create_directories(program.file("VELMOR-ZH"));
    }
    TempFolder program;
};

std::string record(char fill) {
    std::string bytes(1024, fill);
    bytes[0] = 'S';
    bytes[1023] = 'E';
    return bytes;
}

TEST_F(SaveFiles, WriteAndReadRawRecords) {
    std::string bytes = record('a');
    writeSaveFile("Save03.dat", bytes.data(), bytes.size());
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/Save03.dat")), bytes);
    char back[1024] = {};
    EXPECT_EQ(readSaveFile("save03.DAT", back), 1);
    EXPECT_EQ(std::string(back, sizeof(back)), bytes);
}

TEST_F(SaveFiles, MissingFileLeavesTheBufferAndLongFileReadsOnlyARecord) {
    char buffer[1100];
    std::memset(buffer, 'k', sizeof(buffer));
    EXPECT_EQ(readSaveFile("Save12.dat", buffer), 0);
    EXPECT_EQ(buffer[0], 'k');
    writeFileBytes(program.file("VELMOR-ZH/Save12.dat"), std::string(2000, 'z'));
    EXPECT_EQ(readSaveFile("Save12.dat", buffer), 1);
    EXPECT_EQ(buffer[1023], 'z');
    EXPECT_EQ(buffer[1024], 'k');
}

TEST_F(SaveFiles, ExtrasFileRoundTrip) {
    game.extras.chapterProgress[0] = 2;
    game.extras.raceRecords[159] = -5;
    writeExtrasFile();
    EXPECT_EQ(fs::file_size(program.file("VELMOR-ZH/OMAKE.DAT")), 1024u);
    useProgramFolder(program.path());
    EXPECT_EQ(readExtrasFile(), 1);
    EXPECT_EQ(game.extras.chapterProgress[0], 2);
    EXPECT_EQ(game.extras.raceRecords[159], -5);
}

TEST_F(SaveFiles, WriteInterruptedAtAnyByteLeavesOldOrNewWhole) {
    const std::string oldBytes = record('o');
    const std::string newBytes = record('n');
    const std::string path = program.file("VELMOR-ZH/Save01.dat");
    std::vector<rlim_t> limits;
    for (rlim_t n = 0; n <= 1024; ++n) limits.push_back(n);
    for (rlim_t limit : limits) {
        writeFileBytes(path, oldBytes);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The process dies the moment a file would grow past `limit` bytes: a crash
            // after exactly that many bytes of the write.
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit cap {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            writeSaveFile("Save01.dat", newBytes.data(), newBytes.size());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::string now = readFileBytes(path);
        if (limit < 1024) {
            EXPECT_TRUE(WIFSIGNALED(status)) << limit;
            EXPECT_EQ(now, oldBytes) << "interrupted after " << limit << " bytes";
        } else {
            EXPECT_EQ(now, newBytes);
        }
    }
    // A later write goes through whatever a crash left beside the file.
    writeSaveFile("Save01.dat", newBytes.data(), newBytes.size());
    EXPECT_EQ(readFileBytes(path), newBytes);
}

// A file elsewhere with a second name planted in the save folder, or a symbolic link to it:
// a save never writes a byte into it.
TEST_F(SaveFiles, LinksAtASaveNameOrBesideItAreNeverWrittenThrough) {
    TempFolder outside;
    const std::string victim = outside.file("victim");
    const std::string bytes = record('s');
    struct Case {
        const char* planted;
        bool symbolic;
        bool saved;  // the save still lands (the planted name is replaced)
    };
    const Case cases[] = {
        {"Save01.dat.new", false, true},  // where the save was written before it was renamed
        {"Save01.dat", false, true},
        {"Save01.dat", true, false},      // a symbolic link is refused and stays
    };
    for (const Case& c : cases) {
        const std::string planted = program.file(std::string("VELMOR-ZH/") + c.planted);
        fs::remove(program.file("VELMOR-ZH/Save01.dat"));
        fs::remove(planted);
        writeFileBytes(victim, "outside");
        if (c.symbolic) {
            fs::create_symlink(victim, planted);
        } else {
            ASSERT_EQ(::link(victim.c_str(), planted.c_str()), 0);
        }
        writeSaveFile("Save01.dat", bytes.data(), bytes.size());
        EXPECT_EQ(readFileBytes(victim), "outside") << c.planted;
        EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/Save01.dat")) == bytes, c.saved) << c.planted;
    }
}

// The save folder is held from the check at start: a folder put in its place afterwards
// (here a link to a folder elsewhere) never receives a save.
TEST_F(SaveFiles, SaveFolderSwappedForALinkAfterTheStartGetsNoSave) {
    ASSERT_EQ(checkSaveFolder(game.saveDriveIndex), 0);  // held, not set up yet
    TempFolder outside;
    fs::rename(program.file("VELMOR-ZH"), program.file("moved"));
    fs::create_directory_symlink(outside.path(), program.file("VELMOR-ZH"));
    const std::string bytes = record('s');
    writeSaveFile("Save02.dat", bytes.data(), bytes.size());
    writeExtrasFile();
    EXPECT_FALSE(fileExistsAt(outside.file("Save02.dat")));
    EXPECT_FALSE(fileExistsAt(outside.file("OMAKE.DAT")));
    EXPECT_EQ(readFileBytes(program.file("moved/Save02.dat")), bytes);
    char back[1024] = {};
    EXPECT_EQ(readSaveFile("Save02.dat", back), 1);
    EXPECT_EQ(std::string(back, sizeof(back)), bytes);
}

}  // namespace
