// The launcher against a real program folder: the VELMOR-RES library from the build, an
// archive packed by gcab, and the media marker.
#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "l10n/launcher.h"
#include "l10n/program_folders.h"
#include "l10n/virtual_drive.h"
#include "platform/files/files.h"
#include "platform/testhost/test_host.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Widens each byte to one char16_t unit, which gives the right text only for ASCII input.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Sets up a writable program folder that launches cleanly: a copy of the built library, a cab
// archive holding SYS/tx0101.txt, its SHA-256 digest as the value the launcher must verify, and a
// two-byte marker.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(VELMOR_RES_PATH, program.file(kResourceLibraryName));
        TempFolder stage;
        fs::create_directories(stage.file("SYS"));
        writeFileBytes(stage.file("SYS/tx0101.txt"), "script");
        // The command runs from the stage folder, so the archive stores the relative name
        // SYS/tx0101.txt.
        std::string command = "cd '" + stage.path() + "' && " VELMOR_GCAB " -c -z '" +
                              program.file("VELMOR-RES.CAB") + "' SYS/tx0101.txt >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::string archive = readFileBytes(program.file("VELMOR-RES.CAB"));
        // The digest is taken from the archive as written, so launchFrom accepts it unless a test
        // changes a byte.
        SHA256(reinterpret_cast<const unsigned char*>(archive.data()), archive.size(), digest.data());
        // Two bytes, the only marker size the launch accepts.
        writeFileBytes(program.file("CDDRIVE.CHK"), "CD");
        original = fs::current_path();
    }
    void TearDown() override { fs::current_path(original); }

    // Runs the launcher for a program in the folder; returns its exit code.
    int launch(const std::u16string& programPath) {
        int code = -1;
        // launchFrom runs inside host.run, so any message box it shows is recorded in
        // host.window(). If the body never runs, -1 comes back.
        host.run([&] { code = launchFrom(programPath, digest.data()); });
        return code;
    }
    int launch() { return launch(wide(program.file("velmor"))); }

    // Counts recorded message boxes whose caption is kLauncherCaption and whose text is exactly
    // text.
    size_t messagesWith(const char* text) {
        size_t count = 0;
        for (const auto& [caption, message] : host.window().messages()) {
            if (caption == kLauncherCaption && message == text) ++count;
        }
        return count;
    }

    platform::TestHost host;
    TempFolder program;
    // 32 bytes, the size of a SHA-256 digest.
    std::array<unsigned char, 32> digest{};
    fs::path original;
};

TEST_F(Launcher, PreparesTheFolderAndMountsTheResources) {
    // A writable program folder is used for everything. The working folder moves there and is
    // reported with a trailing slash, the resources are unpacked below VELMOR-ZH/Resources-, and
    // the unpacked file is read through the drive under another spelling.
    ASSERT_EQ(launch(), 0);
    EXPECT_TRUE(host.window().messages().empty());
    EXPECT_EQ(layerPaths.moduleFolder, program.path());
    EXPECT_EQ(layerPaths.userFolder, program.path()) << "a program folder that can be written keeps the saves";
    EXPECT_EQ(fs::current_path().string() + "/", program.path());
    ASSERT_EQ(layerPaths.resourceFolder.rfind(program.path() + "VELMOR-ZH/Resources-", 0), 0u);
    EXPECT_EQ(layerPaths.resourceFolder.back(), '/');
    EXPECT_EQ(readFileBytes(resolveVirtualPath("@:\\SYS\\TX0101.TXT")), "script");
}

TEST_F(Launcher, ProgramFolderNameOutsideTheGameCodePageWorks) {
    // Neither code page 932 nor the game's 8-bit paths can name this folder.
    const std::string folder = program.path() + "\xec\x8a\xa4\xed\x8c\x80 \xc3\xa9/";
    // The library, archive and marker are copied into the new folder, and the program path reaches
    // the launcher as UTF-16 made from the UTF-8 name.
    fs::create_directory(folder);
    for (const char* name : {kResourceLibraryName, "VELMOR-RES.CAB", "CDDRIVE.CHK"}) {
        fs::copy_file(program.file(name), folder + name);
    }
    std::u16string programPath;
    ASSERT_TRUE(platform::files::toUtf16(folder + "velmor", programPath));
    ASSERT_EQ(launch(programPath), 0);
    EXPECT_EQ(layerPaths.moduleFolder, folder);
    EXPECT_EQ(layerPaths.resourceFolder.rfind(folder + "VELMOR-ZH/Resources-", 0), 0u);
    EXPECT_EQ(readFileBytes(resolveVirtualPath("@:\\SYS\\tx0101.txt")), "script");
}

TEST_F(Launcher, SecondStartPassesWithoutUnpackingAgain) {
    ASSERT_EQ(launch(), 0);
    // Deleting an unpacked file and launching again shows that an existing unpacked folder is
    // reused as it is. The file is not brought back, and no message is shown.
    fs::remove(layerPaths.resourceFolder + "SYS/tx0101.txt");
    EXPECT_EQ(launch(), 0);
    EXPECT_FALSE(fileExistsAt(layerPaths.resourceFolder + "SYS/tx0101.txt"));
    EXPECT_TRUE(host.window().messages().empty());
}

// This MarkerCase sits in its own anonymous namespace, apart from the one in the file-operation
// tests.
struct MarkerCase {
    int bytes;  // -1: missing
    int code;
};

class LauncherMarker : public Launcher, public ::testing::WithParamInterface<MarkerCase> {};

// A marker of any size but 2, or none at all, gives exit code 1 and exactly one message box, the
// resource message. Two bytes launches with no message.
TEST_P(LauncherMarker, WrongSizedMarkerShowsTheResourceMessage) {
    fs::remove(program.file("CDDRIVE.CHK"));
    if (GetParam().bytes >= 0) writeFileBytes(program.file("CDDRIVE.CHK"), std::string(GetParam().bytes, 'x'));
    EXPECT_EQ(launch(), GetParam().code);
    EXPECT_EQ(messagesWith(kResourceMessage), GetParam().code == 1 ? 1u : 0u);
    EXPECT_EQ(host.window().messages().size(), GetParam().code == 1 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LauncherMarker,
                         ::testing::Values(MarkerCase{-1, 1}, MarkerCase{0, 1}, MarkerCase{1, 1}, MarkerCase{2, 0},
                                           MarkerCase{3, 1}));

TEST_F(Launcher, MissingLibraryShowsTheArchiveMessage) {
    // A folder never seen before: a library once loaded stays loaded for the process.
    fs::create_directory(program.file("nolibrary"));
    // The new folder has the marker and archive but no library, so the launch fails at the library
    // and shows the archive message.
    fs::copy_file(program.file("CDDRIVE.CHK"), program.file("nolibrary/CDDRIVE.CHK"));
    fs::copy_file(program.file("VELMOR-RES.CAB"), program.file("nolibrary/VELMOR-RES.CAB"));
    EXPECT_EQ(launch(wide(program.file("nolibrary/velmor"))), 1);
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
}

TEST_F(Launcher, MissingArchiveShowsTheArchiveMessageAndNamesTheFile) {
    fs::remove(program.file("VELMOR-RES.CAB"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(launch(), 1);
    // Standard error must hold exactly one line naming the full archive path.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "velmor: the resource archive " + program.file("VELMOR-RES.CAB") + " is missing\n");
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
}

TEST_F(Launcher, WrongDigestShowsTheArchiveMessageAndNamesTheFile) {
    // Flipping one bit makes the expected digest differ from the archive's.
    digest[0] ^= 0x80;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(launch(), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Only the start of the line is fixed. What follows "could not be verified" may vary, but it
    // must stay on one line, with one message box.
    EXPECT_EQ(said.rfind("velmor: the resource archive " + program.file("VELMOR-RES.CAB") + " could not be verified", 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
    EXPECT_EQ(host.window().messages().size(), 1u);
}

TEST_F(Launcher, ProgramPathWithoutFolderOrTooLongShowsTheResourceMessage) {
    // Four programs that fail are tried: one with no folder part, an empty one, a folder followed
    // by kWidePathUnits units, and a folder that does not exist. Each shows the resource message
    // once, four in all.
    EXPECT_EQ(launch(u"velmor"), 1);
    EXPECT_EQ(launch(u""), 1);
    std::u16string longPath = wide(program.path()) + std::u16string(kWidePathUnits, u'a');
    EXPECT_EQ(launch(longPath), 1);
    EXPECT_EQ(launch(wide(program.path() + "missing-folder/velmor")), 1);
    EXPECT_EQ(messagesWith(kResourceMessage), 4u);
}

// Every entry below a folder with its size (folders as -1), to tell that nothing changed.
std::map<std::string, long long> listing(const std::string& folder) {
    // Keys are full paths. Comparing two listings shows entries added, removed or changed in size.
    std::map<std::string, long long> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[entry.path().string()] = entry.is_regular_file() ? static_cast<long long>(entry.file_size()) : -1;
    return entries;
}

// An installed game below a prefix, in either layout: the program in games/ or bin/, its data
// in share/games/velmor/ or share/velmor/ with the resources unpacked at the build (no archive,
// no library); the player's data folder elsewhere.
struct Layout {
    const char* program;
    const char* data;
};
constexpr Layout kLayouts[] = {{"games/velmor", "share/games/velmor/"}, {"bin/velmor", "share/velmor/"}};

class InstalledLauncher : public Launcher, public ::testing::WithParamInterface<Layout> {
protected:
    // Builds an installed layout: an empty program folder (the program file itself is never made),
    // and a data folder with the marker and resources unpacked ahead of time, marked by
    // ".complete".
    void SetUp() override {
        Launcher::SetUp();
        fs::create_directories(programFolder());
        fs::create_directories(resources() + "SYS");
        fs::copy_file(program.file("CDDRIVE.CHK"), dataFolder() + "CDDRIVE.CHK");
        writeFileBytes(resources() + "SYS/tx0101.txt", "script");
        writeFileBytes(resources() + ".complete", "");
    }
    std::string programFolder() const {
        const std::string path = GetParam().program;
        // Keeps the first name with its slash, so "games/velmor" gives the prefix plus "games/".
        return prefix.file(path.substr(0, path.find('/') + 1));
    }
    std::string dataFolder() const { return prefix.file(GetParam().data); }
    // Where the build put the resources, named as the mount names its folder.
    std::string resources() const {
        static const char kHex[] = "0123456789abcdef";
        std::string folder = dataFolder() + "Resources-";
        // The first 16 digest bytes become 32 lower-case hex digits, high nibble first; a byte
        // 0x3a adds "3a".
        for (int i = 0; i < 16; ++i) folder += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
        return folder + "/";
    }
    int launchInstalled() { return launch(wide(prefix.file(GetParam().program))); }

    // The ScopedEnv members below are declared after these folders, so the folders exist when the
    // members take their paths. Both variables are set for the fixture's whole life.
    TempFolder prefix, data, cache;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path()};
    ScopedEnv cacheHome{"XDG_CACHE_HOME", cache.path()};
};

INSTANTIATE_TEST_SUITE_P(Layouts, InstalledLauncher, ::testing::ValuesIn(kLayouts));

TEST_P(InstalledLauncher, ReadsThePrefixAndWritesOnlyTheUsersEmptyDataFolder) {
    // Launched from the prefix, the module and working folder are the data folder. Saves go to a
    // velmor folder below XDG_DATA_HOME, made with mode 0700, and resources are read where
    // installed. The music is not copied, and neither the prefix nor the cache changes.
    const auto before = listing(prefix.path());
    ASSERT_EQ(launchInstalled(), 0);
    EXPECT_TRUE(host.window().messages().empty());
    EXPECT_EQ(layerPaths.moduleFolder, dataFolder());
    EXPECT_EQ(fs::current_path().string() + "/", dataFolder());
    EXPECT_EQ(layerPaths.userFolder, data.file("velmor/"));
    EXPECT_EQ(layerPaths.resourceFolder, resources()) << "read where they were installed";
    EXPECT_FALSE(layerPaths.musicInSaveFolder);
    EXPECT_EQ(readFileBytes(resolveVirtualPath("@:\\SYS\\tx0101.txt")), "script");
    // Save paths resolve into the user's folder, while the music stays in the data folder.
    EXPECT_EQ(resolveVirtualPath("@:\\VELMOR-ZH\\Save01.dat"), data.file("velmor/VELMOR-ZH/Save01.dat"));
    EXPECT_EQ(resolveVirtualPath("@:\\BGM\\BGM000.WAV"), dataFolder() + "BGM/BGM000.WAV");
    EXPECT_EQ(listing(prefix.path()), before);
    // Exactly one entry: the empty velmor folder.
    EXPECT_TRUE(listing(data.path()).size() == 1 && fs::is_empty(data.file("velmor")))
        << "nothing unpacked or copied for the player";
    EXPECT_TRUE(fs::is_empty(cache.path()));
    struct stat made {};
    ASSERT_EQ(::stat(data.file("velmor").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
}

TEST_P(InstalledLauncher, ASaveFolderAlreadyBesideTheDataKeepsTheSaves) {
    // An existing VELMOR-ZH beside the data makes the data folder the user folder, and no folder
    // is made below XDG_DATA_HOME.
    fs::create_directory(dataFolder() + "VELMOR-ZH");
    ASSERT_EQ(launchInstalled(), 0);
    EXPECT_EQ(layerPaths.userFolder, dataFolder());
    EXPECT_EQ(layerPaths.resourceFolder, resources());
    EXPECT_FALSE(fs::exists(data.file("velmor")));
}

TEST_P(InstalledLauncher, AMarkerBesideTheProgramMakesItAPortableCopy) {
    const std::string folder = programFolder();
    // With a marker beside the program, findProgramFolders treats the copy as not installed and
    // points data, library and unpack all at the program folder.
    fs::copy_file(program.file("CDDRIVE.CHK"), folder + "CDDRIVE.CHK");
    ProgramFolders folders;
    ASSERT_TRUE(findProgramFolders(wide(prefix.file(GetParam().program)), folders));
    EXPECT_FALSE(folders.installed);
    EXPECT_EQ(folders.data, wide(folder));
    EXPECT_EQ(folders.library, wide(folder));
    EXPECT_EQ(folders.unpack, wide(folder)) << "unpacked beside the saves, as always";
    EXPECT_FALSE(folders.sharedData);
}

TEST_P(InstalledLauncher, AFolderForSavesThatCannotBeMadeIsNamed) {
    // A file sits where the saves folder goes, so creating it fails. The system's text for that
    // error is appended to the line.
    writeFileBytes(data.file("velmor"), "a file where the folder goes");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(launchInstalled(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "velmor: cannot make the folder for saves " + data.file("velmor/") + ": Not a directory\n");
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
}

TEST_P(InstalledLauncher, ResourcesMissingOrCutShortAreNamed) {
    // The first pass removes only the ".complete" mark. The second, with "", removes the whole
    // resources folder. Both are refused with the same line.
    for (const char* missing : {".complete", ""}) {
        SCOPED_TRACE(missing);
        fs::remove_all(resources() + missing);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(launchInstalled(), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "velmor: the game's resources " + resources() +
                      " are missing or incomplete (an install of another version, or one cut short)\n");
    }
    // Two failed launches, one archive message each.
    EXPECT_EQ(messagesWith(kArchiveMessage), 2u);
}

// What `body` says when it runs as an ordinary user (root may write anywhere): in a child
// process, as the user nobody when this is root.
std::string asOrdinaryUser(const std::function<std::string()>& body) {
    // The child writes what body returns into the pipe and the parent reads it until end of file.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped before the user, since a process that is no longer root may not
        // change its group. If either call fails the child exits with 2.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        const std::string said = body();
        // Exit code 3 marks a short write, so a partial answer is never taken as the result.
        const bool written = ::write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char part[1024];
    for (ssize_t got; (got = ::read(pipeEnds[0], part, sizeof(part))) > 0;) said.append(part, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any other exit, or a signal, is returned as "child status N", so the caller's comparison
    // fails and shows the status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child status " + std::to_string(status);
}

// A build folder or portable copy the player may not write: the saves go to the user's data
// folder, the archive is unpacked into the user's cache (again when it is gone), the music
// plays where it lies, and nothing is written beside the program.
TEST_F(Launcher, AReadOnlyCopyUsesTheUsersDataAndCacheFolders) {
    // The user folders are opened to everyone, so the child can write there even after dropping to
    // nobody.
    TempFolder data, cache;
    ::chmod(data.path().c_str(), 0777);
    ::chmod(cache.path().c_str(), 0777);
    ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
    ::chmod(program.path().c_str(), 0555);
    const auto before = listing(program.path());
    // The suffix after "Resources-" depends on the digest, so each start compares only this much
    // of the resource folder.
    const std::string unpacked = cache.file("velmor/VELMOR-ZH/Resources-");
    const std::string said = asOrdinaryUser([&] {
        ProgramFolders folders;
        if (!findProgramFolders(wide(program.file("velmor")), folders)) return std::string("no folders");
        // The choice is recorded once, before both launches.
        std::string out = folders.choice == SaveFolderChoice::ProgramFolderReadOnly ? "read-only" : "other";
        for (int start = 0; start < 2; ++start) {
            // The second start finds the cache emptied, as a player may empty it.
            if (start == 1) fs::remove_all(cache.file("velmor"));
            if (launchFrom(wide(program.file("velmor")), digest.data()) != 0) return out + " refused";
            // Each start appends "|user folder|resource prefix|copies or in place|file content".
            out += "|" + layerPaths.userFolder + "|" + layerPaths.resourceFolder.substr(0, unpacked.size()) +
                   (layerPaths.musicInSaveFolder ? "|copies|" : "|in place|") +
                   readFileBytes(resolveVirtualPath("@:\\SYS\\tx0101.txt"));
        }
        return out;
    });
    ::chmod(program.path().c_str(), 0755);
    const std::string start = "|" + data.file("velmor/") + "|" + unpacked + "|in place|script";
    // The same segment must appear twice. The second start, after the cache was emptied, must
    // unpack it again into the same place.
    EXPECT_EQ(said, "read-only" + start + start);
    EXPECT_EQ(listing(program.path()), before) << "nothing written beside the program";
}

}  // namespace
