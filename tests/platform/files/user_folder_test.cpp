// Where the user's own files go when the program's folder cannot take them, and making that
// folder the way the XDG base directories ask.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/files/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each char becomes one code unit, so this suits ASCII paths only.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
// Each code unit is cut to one char; the results compared here are ASCII.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// std::nullopt means the variable is unset, as distinct from set but empty.
struct DataFolderCase {
    const char* label;
    std::optional<std::string> dataHome, home;
    std::string expected;
};

class UserDataFolder : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(UserDataFolder, FollowsTheBaseDirectoryRules) {
    // ScopedEnv sets or unsets the variable for this scope and puts the old value back after.
    ScopedEnv data("XDG_DATA_HOME", GetParam().dataHome);
    ScopedEnv home("HOME", GetParam().home);
    EXPECT_EQ(narrow(platform::files::userDataFolder("velmor")), GetParam().expected);
}

// As the cases show, trailing slashes collapse to one. A relative or empty XDG_DATA_HOME is
// ignored in favour of HOME plus .local/share, a slash ending HOME is not doubled, and "/" gives
// "/velmor/". Every result ends with a slash.
INSTANTIATE_TEST_SUITE_P(
    Variables, UserDataFolder,
    ::testing::Values(DataFolderCase{"DataHome", "/data/u", "/home/u", "/data/u/velmor/"},
                      DataFolderCase{"DataHomeWithSlashes", "/data/u//", "/home/u", "/data/u/velmor/"},
                      DataFolderCase{"RelativeDataHomeIgnored", "data", "/home/u", "/home/u/.local/share/velmor/"},
                      DataFolderCase{"EmptyDataHomeIgnored", "", "/home/u/", "/home/u/.local/share/velmor/"},
                      DataFolderCase{"NoDataHome", std::nullopt, "/home/u", "/home/u/.local/share/velmor/"},
                      DataFolderCase{"RootAsDataHome", "/", "/home/u", "/velmor/"}),
    [](const auto& param) { return std::string(param.param.label); });

// The settings folder follows the same rules with its own variable and ~/.config.
TEST(UserConfigFolder, FollowsTheBaseDirectoryRules) {
    ScopedEnv home("HOME", "/home/u");
    {
        // The inner scope restores XDG_CONFIG_HOME before the relative value is set below.
        ScopedEnv config("XDG_CONFIG_HOME", "/conf/u/");
        EXPECT_EQ(narrow(platform::files::userConfigFolder("velmor")), "/conf/u/velmor/");
    }
    // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to HOME plus .config.
    ScopedEnv config("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(narrow(platform::files::userConfigFolder("velmor")), "/home/u/.config/velmor/");
}

TEST(UserDataFolderWithoutHome, TakesTheHomeOfThePasswordDatabase) {
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    // A relative HOME is not used: the home directory comes from the password database instead.
    ScopedEnv home("HOME", "relative/home");
    const struct passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    std::string expected = user->pw_dir;
    // The result always ends with a slash, so one is added when pw_dir has none.
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(narrow(platform::files::userDataFolder("velmor")), expected + ".local/share/velmor/");
}

TEST(CreateFolders, MakesEveryMissingFolderForItsOwnerOnlyAndKeepsWhatIsThere) {
    TempFolder root;
    ::chmod(root.path().c_str(), 0755);
    fs::create_directory(root.file("kept"));
    ::chmod(root.file("kept").c_str(), 0750);
    // Three missing levels below kept are made in one call.
    ASSERT_TRUE(platform::files::createFolders(wide(root.file("kept/a/b/velmor/"))));
    for (const char* made : {"kept/a", "kept/a/b", "kept/a/b/velmor"}) {
        struct stat info {};
        ASSERT_EQ(::stat(root.file(made).c_str(), &info), 0) << made;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    struct stat kept {};
    ASSERT_EQ(::stat(root.file("kept").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0750u);

    // Found again, through a link the user made, or without the closing slash: all there.
    fs::create_directory_symlink(root.file("kept/a"), root.file("moved"));
    // Calling again on folders that all exist succeeds without changing them.
    EXPECT_TRUE(platform::files::createFolders(wide(root.file("kept/a/b/velmor/"))));
    // moved is a link to kept/a, so this path names existing folders through the link, without a
    // closing slash.
    EXPECT_TRUE(platform::files::createFolders(wide(root.file("moved/b/velmor"))));
    // A folder made through the link lands inside kept/a.
    EXPECT_TRUE(platform::files::createFolders(wide(root.file("moved/c"))));
    EXPECT_TRUE(fs::is_directory(root.file("kept/a/c")));
}

TEST(CreateFolders, AFileInTheWayFailsWithTheSystemsReason) {
    TempFolder root;
    writeFileBytes(root.file("file"), "x");
    // A file at the path itself is not a folder, so creation fails.
    EXPECT_FALSE(platform::files::createFolders(wide(root.file("file"))));
    EXPECT_FALSE(platform::files::createFolders(wide(root.file("file/velmor/"))));
    // The text is the system's description of the failure of the path that runs through a file.
    EXPECT_EQ(platform::files::lastErrorText(), "Not a directory");
    // An empty path fails.
    EXPECT_FALSE(platform::files::createFolders(u""));
}

}  // namespace
