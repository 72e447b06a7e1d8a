// The virtual drive: which folder a path lands in, how long it may be, names matched
// without regard to case, and nothing outside the program and resource folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "l10n/virtual_drive.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The program, resource and user folders are three separate temporary folders, so each expected
// prefix shows which one a path landed in.
class VirtualDrive : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(program.path());
        // The folder paths end in "/", which is why the tests append names straight to them.
        layerPaths.resourceFolder = resources.path();
        layerPaths.userFolder = user.path();
    }
    TempFolder program;
    TempFolder resources;
    TempFolder user;
};

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string resolveWide(const char* path) {
    char16_t out[kWidePathUnits];
    return resolveVirtualPath(path, out) ? std::u16string(out) : u"<none>";
}

// The program's data, the folder the save folder was put in, the unpacked resources.
enum class Folder { Data, User, Resource };

struct PrefixCase {
    const char* path;
    Folder folder;
    const char* rest;
};

class PrefixRule : public VirtualDrive, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PrefixRule, PicksTheFolderByTheFirstName) {
    const auto& param = GetParam();
    // No files exist here, so the expected path is the chosen prefix plus rest, in the input's own
    // case, with backslashes turned into "/".
    const std::string& prefix = param.folder == Folder::Resource ? layerPaths.resourceFolder
                                : param.folder == Folder::User   ? layerPaths.userFolder
                                                                 : layerPaths.moduleFolder;
    EXPECT_EQ(resolveWide(param.path), wide(prefix + param.rest));
}

// Only whole first names GRP, SYS, XXX and XXZ go to the resources, in any case. GRPX, GRP2 and SY
// stay in the data folder, and so do VELMOR-ZHX and VELMOR, while VELMOR-ZH goes to the user
// folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, PrefixRule,
    ::testing::Values(PrefixCase{"@:\\GRP\\S000.bmp", Folder::Resource, "GRP/S000.bmp"},
                      PrefixCase{"@:\\grp\\S000.bmp", Folder::Resource, "grp/S000.bmp"},
                      PrefixCase{"@:\\SyS\\tx0101.txt", Folder::Resource, "SyS/tx0101.txt"},
                      PrefixCase{"@:\\XXX\\car\\a.x", Folder::Resource, "XXX/car/a.x"},
                      PrefixCase{"@:\\XXZ\\a.x", Folder::Resource, "XXZ/a.x"},
                      PrefixCase{"@:\\SYS", Folder::Resource, "SYS"},
                      PrefixCase{"@:\\GRPX\\a.bmp", Folder::Data, "GRPX/a.bmp"},
                      PrefixCase{"@:\\GRP2", Folder::Data, "GRP2"},
                      PrefixCase{"@:\\SY", Folder::Data, "SY"},
                      PrefixCase{"@:\\PCM\\v.wav", Folder::Data, "PCM/v.wav"},
                      PrefixCase{"@:\\BGM\\BGM000.WAV", Folder::Data, "BGM/BGM000.WAV"},
                      PrefixCase{"@:\\VELMOR-ZH\\Save01.dat", Folder::User, "VELMOR-ZH/Save01.dat"},
                      PrefixCase{"@:\\velmor-zh\\BGM000.WAV", Folder::User, "velmor-zh/BGM000.WAV"},
                      PrefixCase{"@:\\VELMOR-ZH", Folder::User, "VELMOR-ZH"},
                      PrefixCase{"@:\\VELMOR-ZHX\\a", Folder::Data, "VELMOR-ZHX/a"},
                      PrefixCase{"@:\\VELMOR", Folder::Data, "VELMOR"},
                      PrefixCase{"@:\\CDDRIVE.CHK", Folder::Data, "CDDRIVE.CHK"},
                      PrefixCase{"@:\\VELMOR-RES.CAB", Folder::Data, "VELMOR-RES.CAB"},
                      PrefixCase{"@:\\", Folder::Data, ""}));

TEST_F(VirtualDrive, OrdinaryPathsPassByteForByte) {
    // Anything not starting with exactly "@:\" passes unchanged in both narrow and wide form.
    // "@:GRP" and "@\GRP" show that all three characters are needed.
    for (const char* path : {"c:\\GRP\\a.bmp", "relative/file", "/abs/olute\\mixed", "@:GRP", "@\\GRP"}) {
        EXPECT_EQ(resolveVirtualPath(path), path);
        EXPECT_EQ(resolveWide(path), wide(path));
    }
    EXPECT_EQ(resolveVirtualPath("/tmp/\xc3\xa9t\xc3\xa9"), "/tmp/\xc3\xa9t\xc3\xa9");
}

TEST_F(VirtualDrive, PathOf768UnitsOrMoreAfterResolutionFails) {
    const size_t prefix = layerPaths.moduleFolder.size();
    // With a prefix of P units, this name gives exactly kWidePathUnits - 1 units, the most that
    // fits with the terminator. One more character fails in both forms.
    std::string fits = "@:\\" + std::string(kWidePathUnits - 1 - prefix, 'a');
    std::string tooLong = fits + "a";
    EXPECT_EQ(resolveWide(fits.c_str()).size(), kWidePathUnits - 1);
    EXPECT_EQ(resolveWide(tooLong.c_str()), u"<none>");
    EXPECT_EQ(resolveVirtualPath(tooLong.c_str()), "");
}

TEST_F(VirtualDrive, GameCodePageNamesAreConverted) {
    // "あ" in code page 932.
    EXPECT_EQ(resolveWide("@:\\PCM\\\x82\xa0.wav"), wide(layerPaths.moduleFolder) + u"PCM/\u3042.wav");
    // The wide form holds the character as UTF-16 and the narrow form as its UTF-8 bytes.
    EXPECT_EQ(resolveVirtualPath("@:\\PCM\\\x82\xa0.wav"), layerPaths.moduleFolder + "PCM/\xe3\x81\x82.wav");
    // A lead byte with no trail byte is not a name.
    EXPECT_EQ(resolveWide("@:\\PCM\\\x82"), u"<none>");
}

TEST_F(VirtualDrive, NeverLeadsOutside) {
    // Every path here holds a "..", counting one that only climbs back to the drive's top and one
    // split by forward slashes. All of them fail.
    for (const char* path : {"@:\\..\\etc\\passwd", "@:\\SYS\\..\\..\\x", "@:\\VELMOR-ZH\\..", "@:\\a/../../b"}) {
        EXPECT_EQ(resolveWide(path), u"<none>") << path;
        EXPECT_EQ(resolveVirtualPath(path), "") << path;
    }
    // A rest that looks absolute still lands below the program folder.
    EXPECT_EQ(resolveVirtualPath("@:\\/etc/passwd"), program.path() + "etc/passwd");
}

TEST_F(VirtualDrive, NamesAreMatchedWithoutRegardToCase) {
    // Files are spread over all three folders, so matching by case is checked below each prefix.
    fs::create_directories(resources.path() + "SYS/Lines");
    writeFileBytes(resources.path() + "SYS/Lines/R00_00.DAT", "x");
    writeFileBytes(resources.path() + "SYS/sys07.bmp", "y");
    fs::create_directories(program.path() + "BGM");
    writeFileBytes(program.path() + "BGM/BGM020.WAV", "z");
    fs::create_directories(user.path() + "VELMOR-ZH");
    writeFileBytes(user.path() + "VELMOR-ZH/BGM020.WAV", "copy");

    EXPECT_EQ(resolveVirtualPath("@:\\sys\\lines\\r00_00.dat"), resources.path() + "SYS/Lines/R00_00.DAT");
    EXPECT_EQ(resolveVirtualPath("@:\\SYS\\SYS07.BMP"), resources.path() + "SYS/sys07.bmp");
    EXPECT_EQ(resolveVirtualPath("@:\\BGM\\BGM020.wav"), program.path() + "BGM/BGM020.WAV");
    EXPECT_EQ(resolveVirtualPath("@:\\velmor-zh\\BGM020.wav"), user.path() + "VELMOR-ZH/BGM020.WAV");
    // A name not there is kept as written below the matched folders (a file about to be made).
    EXPECT_EQ(resolveVirtualPath("@:\\Sys\\Lines\\New.DAT"), resources.path() + "SYS/Lines/New.DAT");
    // A missing folder is also kept as written, after the part that was matched.
    EXPECT_EQ(resolveVirtualPath("@:\\sys\\none\\x.dat"), resources.path() + "SYS/none/x.dat");
}

TEST_F(VirtualDrive, ExactNameWinsOverOtherSpellings) {
    fs::create_directories(program.path() + "SE");
    writeFileBytes(program.path() + "SE/se10.wav", "lower");
    writeFileBytes(program.path() + "SE/SE10.WAV", "upper");
    EXPECT_EQ(resolveVirtualPath("@:\\SE\\se10.wav"), program.path() + "SE/se10.wav");
    EXPECT_EQ(resolveVirtualPath("@:\\SE\\SE10.WAV"), program.path() + "SE/SE10.WAV");
    // With no exact match the choice is the same every time.
    EXPECT_EQ(resolveVirtualPath("@:\\SE\\Se10.Wav"), program.path() + "SE/SE10.WAV");
}

TEST_F(VirtualDrive, EmptyAndDotNamesCollapse) {
    writeFileBytes(program.path() + "CDDRIVE.CHK", "ok");
    // "." and the empty name between the doubled backslashes are dropped. Matching by case then
    // finds CDDRIVE.CHK.
    EXPECT_EQ(resolveVirtualPath("@:\\.\\\\cddrive.chk"), program.path() + "CDDRIVE.CHK");
}

}  // namespace
