// A folder held by its handle: writes are whole and never go through what is already at a
// name; the folder stays the one opened whatever its path leads to later; leftovers of
// writers that ended are removed, nothing else.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/folder.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using platform::files::EntryKind;
using platform::files::FileError;
using platform::files::Folder;

namespace {

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class HeldFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root.file("saves"));
        folder = Folder::open(wide(root.path())).openFolder(u"saves", false);
        ASSERT_TRUE(folder.isOpen());
        writeFileBytes(outside.file("victim"), "outside");
    }
    std::string at(const std::string& name) const { return root.file("saves/" + name); }

    TempFolder root, outside;
    Folder folder;
};

TEST_F(HeldFolder, OnlyARealFolderIsOpenedAndCreateMakesAMissingOne) {
    Folder base = Folder::open(wide(root.path()));
    writeFileBytes(root.file("file"), "x");
    fs::create_directory_symlink(outside.path(), root.file("link"));
    EXPECT_FALSE(base.openFolder(u"file", true).isOpen());
    EXPECT_FALSE(base.openFolder(u"link", true).isOpen());
    EXPECT_FALSE(base.openFolder(u"missing", false).isOpen());
    EXPECT_EQ(platform::files::lastError(), FileError::NotFound);
    EXPECT_TRUE(base.openFolder(u"made", true).isOpen());
    EXPECT_TRUE(fs::is_directory(root.file("made")));
    for (const char16_t* bad : {u"", u".", u"..", u"a/b"}) EXPECT_FALSE(base.openFolder(bad, true).isOpen());
}

// Whatever is planted at a name the writes use, the planted file's other name never
// changes: a hard link to a file elsewhere, a symbolic link, a fifo.
TEST_F(HeldFolder, NothingAlreadyAtANameIsWrittenThrough) {
    const std::string record(1024, 'n');
    // A second name of the outside file at the target: replaced, the outside file kept.
    ASSERT_EQ(::link(outside.file("victim").c_str(), at("hard.dat").c_str()), 0);
    EXPECT_TRUE(folder.replace(u"hard.dat", record.data(), record.size()));
    EXPECT_EQ(readFileBytes(at("hard.dat")), record);
    // A symbolic link or a fifo at the target is refused and stays.
    fs::create_symlink(outside.file("victim"), at("soft.dat"));
    ASSERT_EQ(::mkfifo(at("fifo.dat").c_str(), 0644), 0);
    EXPECT_FALSE(folder.replace(u"soft.dat", record.data(), record.size()));
    EXPECT_FALSE(folder.replace(u"fifo.dat", record.data(), record.size()));
    EXPECT_TRUE(fs::is_symlink(at("soft.dat")));
    // create() leaves anything at the name alone, a dangling link included.
    fs::create_symlink(outside.file("none"), at("dangling.dat"));
    for (const char16_t* name : {u"hard.dat", u"soft.dat", u"fifo.dat", u"dangling.dat"}) {
        EXPECT_FALSE(folder.create(name, "x", 1));
        EXPECT_EQ(platform::files::lastError(), FileError::AlreadyExists);
    }
    EXPECT_FALSE(fileExistsAt(outside.file("none")));
    // A copy over a second name of the outside file replaces the name only.
    writeFileBytes(root.file("music.wav"), "music");
    ASSERT_EQ(::link(outside.file("victim").c_str(), at("copy.wav").c_str()), 0);
    EXPECT_TRUE(folder.copyFrom(wide(root.file("music.wav")), u"copy.wav", false));
    EXPECT_EQ(readFileBytes(at("copy.wav")), "music");
    EXPECT_FALSE(folder.copyFrom(wide(root.file("music.wav")), u"copy.wav", true));
    EXPECT_EQ(readFileBytes(outside.file("victim")), "outside");
    // Nothing is left beside the files but what the test made.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.file("saves"))) ++entries;
    EXPECT_EQ(entries, 5u);
}

TEST_F(HeldFolder, CreateMakesOnlyAMissingFileAndReadTakesAtMostTheCapacity) {
    EXPECT_TRUE(folder.create(u"new.dat", "abcdef", 6));
    char buffer[4] = {};
    size_t got = 0;
    EXPECT_TRUE(folder.read(u"new.dat", buffer, sizeof(buffer), got));
    EXPECT_EQ(std::string(buffer, got), "abcd");
    EXPECT_FALSE(folder.read(u"none.dat", buffer, sizeof(buffer), got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(folder.match(u"NEW.DAT"), u"new.dat");
    EXPECT_EQ(folder.match(u"other.dat"), u"other.dat");
    EXPECT_EQ(folder.kind(u"new.dat"), EntryKind::File);
}

TEST_F(HeldFolder, StaysTheFolderOpenedWhenItsPathIsSwappedForALink) {
    fs::rename(root.file("saves"), root.file("moved"));
    fs::create_directory_symlink(outside.path(), root.file("saves"));
    EXPECT_TRUE(folder.replace(u"Save01.dat", "save", 4));
    EXPECT_EQ(readFileBytes(root.file("moved/Save01.dat")), "save");
    EXPECT_FALSE(fileExistsAt(outside.file("Save01.dat")));
    EXPECT_FALSE(folder.removed());
    fs::remove(root.file("moved/Save01.dat"));
    fs::remove(root.file("moved"));
    EXPECT_TRUE(folder.removed());
}

// A process id that no process has: one that has just ended.
pid_t endedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(HeldFolder, LeftoversOfEndedWritersAreRemovedAndNothingElse) {
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"Save01.dat.new-" + ended + "-0", true},
        {"save01.DAT.new-" + ended + "-17", true},   // names without regard to case
        {"BGM004.WAV.copy-" + ended, true},           // the copies of earlier versions
        {"OMAKE.DAT.new", true},                      // the fixed name of earlier versions
        {"Save01.dat.new-" + live + "-0", false},     // a writer still at work
        {"Save01.dat.new-" + self + "-0", false},     // this program's own
        {"Save01.dat", false},
        {"Save01.dat.bak", false},
        {"Save01.dat.new-" + ended, false},           // not a name the writes use
        {"Save01.dat.new-x-1", false},
        {"notes.txt.new", false},                     // not a name listed
    };
    for (const Case& c : cases) writeFileBytes(at(c.name), "x");
    fs::create_directory(at("Save02.dat.new"));  // only files are leftovers
    fs::create_symlink(outside.file("victim"), at("Save03.dat.new"));
    EXPECT_EQ(folder.removeStaleTemporaries({u"Save01.dat", u"Save02.dat", u"Save03.dat", u"OMAKE.DAT", u"BGM004.WAV"}),
              4);
    for (const Case& c : cases) EXPECT_EQ(fileExistsAt(at(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(at("Save02.dat.new")));
    EXPECT_TRUE(fs::is_symlink(at("Save03.dat.new")));
    EXPECT_EQ(readFileBytes(outside.file("victim")), "outside");
}

}  // namespace
