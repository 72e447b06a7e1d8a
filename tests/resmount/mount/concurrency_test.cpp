// Two programs starting at the same moment: one unpacks, the other waits for the lock and
// finds the marker. Run many rounds; no caller may ever get a folder without ".complete".
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "resmount/mount/mount_fixture.h"

namespace fs = std::filesystem;

namespace {

// The child's verdict: 0 when it got the folder and found it complete.
int mountInChild(const ProgramFolder& folder, const Digest& digest, int startPipe,
                 const std::map<std::string, std::string>& media) {
    char go;
    if (::read(startPipe, &go, 1) != 1) return 10;
    std::u16string out;
    if (folder.mount(digest, &out) <= 0) return 11;
    fs::path resources = narrow(out);
    if (!fs::is_regular_file(resources / ".complete")) return 12;
    for (const auto& [name, content] : media) {
        if (readWhole(resources / name) != content) return 13;
    }
    return 0;
}

TEST(MountConcurrency, TwoProcessesAtOnceBothGetACompleteFolder) {
    ASSERT_NE(loadMount(), nullptr);
    std::map<std::string, std::string> media;
    for (int i = 0; i < 24; ++i) {
        media["GRP/S" + std::to_string(100 + i) + ".bmp"] = std::string(40000 + i, static_cast<char>('a' + i));
    }
    const std::string archive = gcabArchive(media);
    ASSERT_FALSE(archive.empty());

    for (int round = 0; round < 25; ++round) {
        ProgramFolder folder;
        Digest digest = folder.putArchive(archive);
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                ::_exit(mountInChild(folder, digest, start[0], media));
            }
        }
        ::close(start[0]);
        // Both children are released by one write, as close together as the system allows.
        ASSERT_EQ(::write(start[1], "gg", 2), 2);
        ::close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        }
    }
}

}  // namespace
