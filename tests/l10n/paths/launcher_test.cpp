// The launcher against a real program folder: the VELMOR-RES library from the build, an
// archive packed by gcab, and the media marker.
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "l10n/launcher.h"
#include "l10n/virtual_drive.h"
#include "platform/files/files.h"
#include "platform/testhost/test_host.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(VELMOR_RES_PATH, program.file(kResourceLibraryName));
        TempFolder stage;
        fs::create_directories(stage.file("SYS"));
        writeFileBytes(stage.file("SYS/tx0101.txt"), "script");
        std::string command = "cd '" + stage.path() + "' && " VELMOR_GCAB " -c -z '" +
                              program.file("VELMOR-RES.CAB") + "' SYS/tx0101.txt >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::string archive = readFileBytes(program.file("VELMOR-RES.CAB"));
        SHA256(reinterpret_cast<const unsigned char*>(archive.data()), archive.size(), digest.data());
        writeFileBytes(program.file("CDDRIVE.CHK"), "CD");
        original = fs::current_path();
    }
    void TearDown() override { fs::current_path(original); }

    // Runs the launcher for a program in the folder; returns its exit code.
    int launch(const std::u16string& programPath) {
        int code = -1;
        host.run([&] { code = launchFrom(programPath, digest.data()); });
        return code;
    }
    int launch() { return launch(wide(program.file("velmor"))); }

    size_t messagesWith(const char* text) {
        size_t count = 0;
        for (const auto& [caption, message] : host.window().messages()) {
            if (caption == kLauncherCaption && message == text) ++count;
        }
        return count;
    }

    platform::TestHost host;
    TempFolder program;
    std::array<unsigned char, 32> digest{};
    fs::path original;
};

TEST_F(Launcher, PreparesTheFolderAndMountsTheResources) {
    ASSERT_EQ(launch(), 0);
    EXPECT_TRUE(host.window().messages().empty());
    EXPECT_EQ(layerPaths.moduleFolder, program.path());
    EXPECT_EQ(fs::current_path().string() + "/", program.path());
    ASSERT_EQ(layerPaths.resourceFolder.rfind(program.path() + "VELMOR-ZH/Resources-", 0), 0u);
    EXPECT_EQ(layerPaths.resourceFolder.back(), '/');
    EXPECT_EQ(readFileBytes(resolveVirtualPath("@:\\SYS\\TX0101.TXT")), "script");
}

TEST_F(Launcher, ProgramFolderNameOutsideTheGameCodePageWorks) {
    // Neither code page 932 nor the game's 8-bit paths can name this folder.
    const std::string folder = program.path() + "\xec\x8a\xa4\xed\x8c\x80 \xc3\xa9/";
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
    fs::remove(layerPaths.resourceFolder + "SYS/tx0101.txt");
    EXPECT_EQ(launch(), 0);
    EXPECT_FALSE(fileExistsAt(layerPaths.resourceFolder + "SYS/tx0101.txt"));
    EXPECT_TRUE(host.window().messages().empty());
}

struct MarkerCase {
    int bytes;  // -1: missing
    int code;
};

class LauncherMarker : public Launcher, public ::testing::WithParamInterface<MarkerCase> {};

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
    fs::copy_file(program.file("CDDRIVE.CHK"), program.file("nolibrary/CDDRIVE.CHK"));
    fs::copy_file(program.file("VELMOR-RES.CAB"), program.file("nolibrary/VELMOR-RES.CAB"));
    EXPECT_EQ(launch(wide(program.file("nolibrary/velmor"))), 1);
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
}

TEST_F(Launcher, MissingArchiveShowsTheArchiveMessage) {
    fs::remove(program.file("VELMOR-RES.CAB"));
    EXPECT_EQ(launch(), 1);
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
}

TEST_F(Launcher, WrongDigestShowsTheArchiveMessage) {
    digest[0] ^= 0x80;
    EXPECT_EQ(launch(), 1);
    EXPECT_EQ(messagesWith(kArchiveMessage), 1u);
    EXPECT_EQ(host.window().messages().size(), 1u);
}

TEST_F(Launcher, ProgramPathWithoutFolderOrTooLongShowsTheResourceMessage) {
    EXPECT_EQ(launch(u"velmor"), 1);
    EXPECT_EQ(launch(u""), 1);
    std::u16string longPath = wide(program.path()) + std::u16string(kWidePathUnits, u'a');
    EXPECT_EQ(launch(longPath), 1);
    EXPECT_EQ(launch(wide(program.path() + "missing-folder/velmor")), 1);
    EXPECT_EQ(messagesWith(kResourceMessage), 4u);
}

}  // namespace
