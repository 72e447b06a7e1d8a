// The program folder the build lays out, started as the player starts it: the launcher in
// front of the game, with the digest the build compiled in.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ProgramFolderCopy : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"velmor", "VELMOR-RES.so", "VELMOR-RES.CAB", "CDDRIVE.CHK"}) {
            ASSERT_TRUE(fs::exists(fs::path(VELMOR_PROGRAM_DIR) / name)) << name << " missing from the program folder";
            fs::copy_file(fs::path(VELMOR_PROGRAM_DIR) / name, program.file(name));
        }
    }

    // Starts the game with its output into a file; returns its pid. With a file-size limit
    // the signal a write past it raises ends the program, as it does by default.
    pid_t start(rlim_t fileSizeLimit = RLIM_INFINITY) {
        pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit cap {fileSizeLimit, fileSizeLimit};
            if (fileSizeLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(102);
            std::string log = program.file("output.txt");
            if (!std::freopen(log.c_str(), "w", stderr) || !std::freopen(log.c_str(), "a", stdout)) ::_exit(100);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // A copy of the game that another test run started at the same moment never turns
            // this one away: its folder for saves is another.
            std::string game = program.file("velmor");
            ::execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
            ::_exit(101);
        }
        return child;
    }

    int exitCodeOf(pid_t child) {
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    TempFolder program;
};

TEST_F(ProgramFolderCopy, WrongSizedMarkerEndsWithCodeOne) {
    writeFileBytes(program.file("CDDRIVE.CHK"), "abc");
    EXPECT_EQ(exitCodeOf(start()), 1);
    EXPECT_NE(readFileBytes(program.file("output.txt")).find("岚屿NOVRA"), std::string::npos);
    EXPECT_FALSE(fileExistsAt(program.file("VELMOR-ZH")));
}

TEST_F(ProgramFolderCopy, ArchiveOtherThanTheBuiltOneEndsWithCodeOne) {
    std::string archive = readFileBytes(program.file("VELMOR-RES.CAB"));
    archive.back() = static_cast<char>(archive.back() ^ 1);
    writeFileBytes(program.file("VELMOR-RES.CAB"), archive);
    EXPECT_EQ(exitCodeOf(start()), 1);
    EXPECT_NE(readFileBytes(program.file("output.txt")).find("VELMOR-RES.CAB"), std::string::npos);
}

TEST_F(ProgramFolderCopy, FileSizeLimitBelowAMemberEndsWithTheArchiveMessage) {
    // The archive holds pictures far larger than this: unpacking them fails part way.
    int code = exitCodeOf(start(64 * 1024));
    EXPECT_EQ(code, 1) << "the program did not end with its own code";
    EXPECT_NE(readFileBytes(program.file("output.txt")).find("VELMOR-RES.CAB"), std::string::npos);
}

TEST_F(ProgramFolderCopy, BuiltFolderMountsAndTheGameStarts) {
    pid_t game = start();
    // The game goes on into its screens; once the resources are marked complete and the
    // save folder is set up, the launcher has let it through.
    bool started = false;
    for (int i = 0; i < 1000 && !started; ++i) {
        started = fileExistsAt(program.file("VELMOR-ZH/DIRCHECK.DAT"));
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int status;
        if (!started && ::waitpid(game, &status, WNOHANG) == game) {
            game = -1;
            break;
        }
    }
    if (game > 0) {
        ::kill(game, SIGKILL);
        ::waitpid(game, nullptr, 0);
    }
    EXPECT_TRUE(started) << readFileBytes(program.file("output.txt"));
    bool complete = false;
    for (const auto& entry : fs::directory_iterator(program.file("VELMOR-ZH"))) {
        if (entry.path().filename().string().rfind("Resources-", 0) == 0) complete = fs::exists(entry.path() / ".complete");
    }
    EXPECT_TRUE(complete);
}

}  // namespace
