// The resource mount end to end through the library's one export: real cabinets from gcab,
// hostile ones written byte by byte, and a program folder that has been tampered with.
#include <errno.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "resmount/mount/cab_writer.h"
#include "resmount/mount/mount_fixture.h"

namespace fs = std::filesystem;

// Every library the process asks the loader for, so a test can tell whether the cabinet
// reader was loaded at all.
namespace {
// Guards g_loads, since dlopen can be reached from any thread, including the mounting thread that
// WaitsWhileAnotherHolderHasTheLock starts.
std::mutex g_loadsMutex;
// A multiset so each load of the same name counts again; entries are the exact strings passed to
// dlopen, so a load by another spelling or full path is not counted under "libmspack.so.0".
std::multiset<std::string> g_loads;
}  // namespace

// Defined in the test program, this dlopen is found ahead of the C library's, so calls that bind
// to this symbol are recorded and then handed on unchanged.
extern "C" void* dlopen(const char* file, int mode) {
    using Real = void*(const char*, int);
    // Resolved once, on the first call, to the next dlopen in lookup order, so the real loader
    // still does all the loading.
    static Real* real = reinterpret_cast<Real*>(::dlsym(RTLD_NEXT, "dlopen"));
    // A null name asks for the main program rather than a library, so it is not recorded.
    if (file) {
        std::lock_guard<std::mutex> lock(g_loadsMutex);
        g_loads.insert(file);
    }
    return real(file, mode);
}

namespace {

// Tests compare this count before and after a mount rather than against a fixed number, because
// earlier tests in the same process may already have loaded the reader.
size_t loadsOf(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_loadsMutex);
    return g_loads.count(name);
}

// Covers the roots GRP, SYS, XXX and XXZ, a nested folder and a zero-length member; the hostile
// cases show that unknown or lower-case roots are refused, so names added here must keep to roots
// the library accepts.
const std::map<std::string, std::string> kMedia = {
    {"GRP/S000.bmp", std::string(5000, 'g')},
    {"SYS/tx0101.txt", "first line\r\n"},
    {"SYS/lines/r00_00.dat", std::string(70000, '\x01')},
    {"XXX/car01/body.x", "xof 0302txt 0032\n"},
    {"XXZ/empty.x", ""},
};

// SetUp stops every test in this fixture early when the library cannot be loaded; each test gets a
// fresh folder.
class Mount : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(loadMount(), nullptr) << "VELMOR-RES.so not loadable"; }
    ProgramFolder folder;
};

TEST_F(Mount, UnpacksAGcabArchiveAndReturnsTheFolder) {
    // Both MSZIP and stored archives, each in a fresh ProgramFolder so the second pass cannot find
    // the first pass's finished folder.
    for (bool compress : {true, false}) {
        ProgramFolder program;
        Digest digest = program.putArchive(gcabArchive(kMedia, compress));
        std::u16string out;
        // Taken right before the mount; exactly one more load afterwards shows that an unpack
        // opens the cabinet reader.
        size_t readerLoads = loadsOf("libmspack.so.0");
        int length = program.mount(digest, &out);
        EXPECT_EQ(loadsOf("libmspack.so.0"), readerLoads + 1) << "the loader watch sees the cabinet reader";
        fs::path resources = program.resourceFolder(digest);
        // The returned length counts char16_t units of the path, without a terminator, and must
        // match what was written to out.
        ASSERT_EQ(length, static_cast<int>(out.size()));
        EXPECT_EQ(narrow(out), resources.string() + "/");
        EXPECT_TRUE(fs::is_regular_file(resources / ".complete"));
        for (const auto& [name, content] : kMedia) EXPECT_EQ(readWhole(resources / name), content) << name;
        // The lock file sits in VELMOR-ZH beside the resource folders, not inside one.
        EXPECT_TRUE(fs::is_regular_file(program.path() / "VELMOR-ZH" / "Resources.lock"));
    }
}

TEST_F(Mount, FolderNameIsTheFirstHalfOfTheDigestInLowerHex) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    std::u16string out;
    ASSERT_GT(folder.mount(digest, &out), 0);
    std::string expected = "Resources-";
    char hex[3];
    // Only bytes 0 to 15 are used, two lower-case hex digits each, giving 32 characters; a digest
    // starting 0x0a 0xff gives "Resources-0aff" followed by 28 more digits.
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
        expected += hex;
    }
    EXPECT_NE(narrow(out).find("/VELMOR-ZH/" + expected + "/"), std::string::npos);
}

TEST_F(Mount, SecondCallReturnsAtOnceWithoutUnpacking) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    ASSERT_GT(folder.mount(digest), 0);
    fs::path member = folder.resourceFolder(digest) / "GRP" / "S000.bmp";
    // Deleting a member after a completed mount: the second call must leave it missing and load no
    // reader, so the .complete marker is trusted without the contents being checked.
    fs::remove(member);
    size_t readerLoads = loadsOf("libmspack.so.0");
    std::u16string out;
    EXPECT_GT(folder.mount(digest, &out), 0);
    EXPECT_FALSE(fs::exists(member));
    EXPECT_EQ(loadsOf("libmspack.so.0"), readerLoads);
}

TEST_F(Mount, FolderWithoutMarkerIsUnpackedAgainOverWhatIsThere) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    fs::path resources = folder.resourceFolder(digest);
    // A resource folder with content but no .complete marker counts as unfinished, and its stale
    // file must be overwritten.
    fs::create_directories(resources / "GRP");
    writeWhole(resources / "GRP" / "S000.bmp", "stale");
    ASSERT_GT(folder.mount(digest), 0);
    EXPECT_EQ(readWhole(resources / "GRP" / "S000.bmp"), kMedia.at("GRP/S000.bmp"));
}

TEST_F(Mount, ANewArchiveGetsANewFolderAndTheOldOneStays) {
    Digest first = folder.putArchive(gcabArchive(kMedia));
    ASSERT_GT(folder.mount(first), 0);
    auto changed = kMedia;
    changed["SYS/tx0101.txt"] = "changed";
    Digest second = folder.putArchive(gcabArchive(changed));
    ASSERT_GT(folder.mount(second), 0);
    // The first archive's folder and marker survive mounting the second, whose digest names a
    // different folder.
    EXPECT_TRUE(fs::exists(folder.resourceFolder(first) / ".complete"));
    EXPECT_EQ(readWhole(folder.resourceFolder(second) / "SYS" / "tx0101.txt"), "changed");
}

// An installed game: the archive with the program's read-only data, the unpacked folder and
// the lock below the player's own folder.
TEST_F(Mount, ArchiveReadFromAFolderOfItsOwnUnpacksBelowTheBase) {
    auto* mountFrom = loadMountFrom();
    ASSERT_NE(mountFrom, nullptr);
    ProgramFolder data, user;
    Digest digest = data.putArchive(gcabArchive(kMedia));
    const auto before = data.listing();
    const std::u16string archiveFolder = data.base(), base = user.base();
    char16_t out[768];
    // mountFrom takes the folder holding the archive and the base for the unpacked folder and lock
    // as two separate arguments.
    const int length = mountFrom(archiveFolder.c_str(), base.c_str(), digest.data(), out, 768);
    const fs::path resources = user.resourceFolder(digest);
    ASSERT_GT(length, 0);
    EXPECT_EQ(narrow(std::u16string(out, static_cast<size_t>(length))), resources.string() + "/");
    EXPECT_TRUE(fs::is_regular_file(resources / ".complete"));
    for (const auto& [name, content] : kMedia) EXPECT_EQ(readWhole(resources / name), content) << name;
    EXPECT_TRUE(fs::is_regular_file(user.path() / "VELMOR-ZH" / "Resources.lock"));
    // listing holds every name and size under the data folder, so any file created or resized
    // there would show up.
    EXPECT_EQ(data.listing(), before) << "the archive's folder is only read";

    // The archive is looked for in its own folder only, and that folder is checked like the base.
    ProgramFolder empty;
    // The base now holds an archive too, so the failures below show that mountFrom does not fall
    // back to the base when the archive folder has none.
    user.putArchive(gcabArchive(kMedia));
    const std::u16string emptyFolder = empty.base(), unslashed = widen(data.path().string());
    EXPECT_EQ(mountFrom(emptyFolder.c_str(), base.c_str(), digest.data(), out, 768), 0);
    // The archive folder without a trailing slash is refused, just as a base without one is.
    EXPECT_EQ(mountFrom(unslashed.c_str(), base.c_str(), digest.data(), out, 768), 0);
    EXPECT_EQ(mountFrom(nullptr, base.c_str(), digest.data(), out, 768), 0);
    EXPECT_EQ(mountFrom(archiveFolder.c_str(), nullptr, digest.data(), out, 768), 0);
}

// label becomes the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P; members
// and options go straight to makeCabinet.
struct HostileCase {
    const char* label;
    std::vector<CabMember> members;
    CabOptions options;
};

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchive, FailsWithoutWritingOutsideOrMarking) {
    ProgramFolder program;
    Digest digest = program.putArchive(makeCabinet(GetParam().members, GetParam().options));
    // A refused archive makes mount return 0 and leaves no .complete marker.
    EXPECT_EQ(program.mount(digest), 0);
    EXPECT_FALSE(fs::exists(program.resourceFolder(digest) / ".complete"));
    // Nothing escaped: the program folder holds only the archive and VELMOR-ZH.
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(program.path())) top.insert(entry.path().filename().string());
    // Anything a member name managed to create beside the archive would add a third name here.
    EXPECT_EQ(top, (std::set<std::string>{"VELMOR-RES.CAB", "VELMOR-ZH"}));
    std::set<std::string> saves;
    for (const auto& entry : fs::directory_iterator(program.path() / "VELMOR-ZH")) {
        saves.insert(entry.path().filename().string());
    }
    // The resource folder may still exist, possibly partly filled; only the number of entries is
    // checked, not its contents.
    EXPECT_EQ(saves.size(), 2u);  // the lock and the resource folder
}

// Each hostile case starts with this accepted member, so the archive is never empty and the
// refusal must come from the added member alone.
const CabMember kGood{"SYS\\good.txt", "fine"};

INSTANTIATE_TEST_SUITE_P(
    Cabinets, HostileArchive,
    ::testing::Values(HostileCase{"ParentReference", {kGood, {"SYS\\..\\..\\escaped.txt", "x"}}, {}},
                      HostileCase{"EmptyComponent", {kGood, {"SYS\\\\a.txt", "x"}}, {}},
                      HostileCase{"LeadingDot", {kGood, {"SYS\\.hidden", "x"}}, {}},
                      HostileCase{"LowerCaseRoot", {kGood, {"sys\\a.txt", "x"}}, {}},
                      HostileCase{"UnknownRoot", {kGood, {"ETC\\a.txt", "x"}}, {}},
                      HostileCase{"AbsolutePath", {kGood, {"\\tmp\\a.txt", "x"}}, {}},
                      HostileCase{"SlashSeparated", {kGood, {"SYS/../../a.txt", "x"}}, {}},
                      HostileCase{"TrailingBackslash", {kGood, {"SYS\\a\\", "x"}}, {}},
                      HostileCase{"MultiVolume", {kGood}, {true}},
                      HostileCase{"MemberInAFolderThatDoesNotExist", {kGood, {"SYS\\lost.txt", "x", 7}}, {}}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(Mount, ByteWrittenCabinetOfGoodNamesUnpacks) {
    // 100000 bytes, so the byte-written cabinet needs several data blocks for one member.
    std::string big(100000, 'b');  // several data blocks
    Digest digest = folder.putArchive(makeCabinet({kGood, {"GRP\\sub\\big.bin", big}}));
    ASSERT_GT(folder.mount(digest), 0);
    EXPECT_EQ(readWhole(folder.resourceFolder(digest) / "GRP" / "sub" / "big.bin"), big);
}

TEST_F(Mount, CorruptCompressedDataFailsWithoutMarking) {
    std::map<std::string, std::string> media = {{"SYS/text.txt", std::string(200000, 'q')}};
    std::string archive = gcabArchive(media);
    // One position in the middle and one three bytes from the end; XOR with 0x5A always changes
    // the byte, and the digest is taken of the broken bytes, so the digest check passes and only
    // decompression can fail.
    for (size_t at : {archive.size() / 2, archive.size() - 3}) {
        ProgramFolder program;
        std::string broken = archive;
        broken[at] = static_cast<char>(broken[at] ^ 0x5A);
        Digest digest = program.putArchive(broken);
        EXPECT_EQ(program.mount(digest), 0) << at;
        EXPECT_FALSE(fs::exists(program.resourceFolder(digest) / ".complete"));
    }
}

TEST_F(Mount, MembersSpanningManyCompressedBlocksComeOutWhole) {
    std::map<std::string, std::string> media;
    std::string text;
    // Lines vary through i * 7919 % 1000 and are appended until the text reaches at least 300000
    // bytes; a.txt is the first 100001 bytes, with an empty member between it and the full text.
    for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the script\r\n";
    media["SYS/a.txt"] = text.substr(0, 100001);
    media["SYS/b.txt"] = "";
    media["SYS/c.txt"] = text;
    Digest digest = folder.putArchive(gcabArchive(media));
    ASSERT_GT(folder.mount(digest), 0);
    for (const auto& [name, content] : media) EXPECT_EQ(readWhole(folder.resourceFolder(digest) / name), content) << name;
}

TEST_F(Mount, MemberFolderThatIsALinkIsNotFollowed) {
    fs::path outside = folder.path() / "outside";
    fs::create_directory(outside);
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    fs::path resources = folder.resourceFolder(digest);
    fs::create_directories(resources);
    // A symbolic link placed where the GRP folder goes, pointing outside; the mount must fail
    // rather than put files into the link's target.
    fs::create_directory_symlink(outside, resources / "GRP");
    EXPECT_EQ(folder.mount(digest), 0);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(resources / ".complete"));
}

TEST_F(Mount, MemberFileThatIsALinkIsNotWrittenThrough) {
    fs::path victim = folder.path() / "victim.txt";
    writeWhole(victim, "keep");
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    fs::path resources = folder.resourceFolder(digest);
    fs::create_directories(resources / "SYS");
    // A symbolic link at a member's file name must not be written through: the mount fails and the
    // target keeps its content.
    fs::create_symlink(victim, resources / "SYS" / "tx0101.txt");
    EXPECT_EQ(folder.mount(digest), 0);
    EXPECT_EQ(readWhole(victim), "keep");
}

// A hard link planted at a member's name (or at the temporary name beside it) is replaced
// as a name: the file it shares its contents with, outside the resource folder, keeps them.
TEST_F(Mount, HardLinkAtAMemberPathIsReplacedNotWrittenThrough) {
    for (bool compress : {true, false}) {
        // Unlike a symbolic link, a hard link does not make the mount fail; the name is replaced,
        // the victim keeps "keep", and no temporary .part file is left behind.
        for (const char* planted : {"tx0101.txt", ".tx0101.txt.part"}) {
            ProgramFolder program;
            fs::path victim = program.path() / "victim.txt";
            writeWhole(victim, "keep");
            Digest digest = program.putArchive(gcabArchive(kMedia, compress));
            fs::path resources = program.resourceFolder(digest);
            fs::create_directories(resources / "SYS");
            fs::create_hard_link(victim, resources / "SYS" / planted);
            EXPECT_GT(program.mount(digest), 0) << planted;
            EXPECT_EQ(readWhole(victim), "keep") << planted;
            EXPECT_EQ(readWhole(resources / "SYS" / "tx0101.txt"), kMedia.at("SYS/tx0101.txt")) << planted;
            EXPECT_FALSE(fs::exists(resources / "SYS" / ".tx0101.txt.part")) << planted;
        }
    }
}

TEST_F(Mount, MemberPathThatIsAFolderFails) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    // A folder standing where a member file goes cannot be replaced, so the mount fails.
    fs::create_directories(folder.resourceFolder(digest) / "SYS" / "tx0101.txt");
    EXPECT_EQ(folder.mount(digest), 0);
}

TEST_F(Mount, MemberPathThatIsAFifoFailsWithoutBlocking) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    fs::create_directories(folder.resourceFolder(digest) / "SYS");
    // Opening a FIFO for writing blocks until a reader appears, so if this test returns at all,
    // the library did not block on it.
    ASSERT_EQ(::mkfifo((folder.resourceFolder(digest) / "SYS" / "tx0101.txt").c_str(), 0644), 0);
    EXPECT_EQ(folder.mount(digest), 0);
}

TEST_F(Mount, SaveFolderThatIsALinkOrAFileFails) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    fs::path elsewhere = folder.path() / "elsewhere";
    fs::create_directory(elsewhere);
    // VELMOR-ZH as a link to another folder: the mount fails and nothing is written into the
    // target.
    fs::create_directory_symlink(elsewhere, folder.path() / "VELMOR-ZH");
    EXPECT_EQ(folder.mount(digest), 0);
    EXPECT_TRUE(fs::is_empty(elsewhere));

    fs::remove(folder.path() / "VELMOR-ZH");
    writeWhole(folder.path() / "VELMOR-ZH", "a file");
    EXPECT_EQ(folder.mount(digest), 0);
    // Called twice, which shows that a failed call does not change the folder in a way that lets
    // the next call succeed.
    EXPECT_EQ(folder.mount(digest), 0);
}

TEST_F(Mount, LockOrMarkerPathOfTheWrongKindFails) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    // The lock path as a folder, then the marker path as a folder, then the resource folder's path
    // as a plain file; each must fail, and each is removed before the next case is set up.
    fs::create_directories(folder.path() / "VELMOR-ZH" / "Resources.lock");
    EXPECT_EQ(folder.mount(digest), 0);
    fs::remove(folder.path() / "VELMOR-ZH" / "Resources.lock");

    fs::create_directories(folder.resourceFolder(digest) / ".complete");
    EXPECT_EQ(folder.mount(digest), 0);
    fs::remove(folder.resourceFolder(digest) / ".complete");

    fs::remove_all(folder.resourceFolder(digest));
    writeWhole(folder.resourceFolder(digest), "not a folder");
    EXPECT_EQ(folder.mount(digest), 0);
}

// rightDigest false makes the test flip one bit of the digest, so the archive's bytes no longer
// match it.
struct RejectedArchive {
    const char* label;
    std::string bytes;
    bool rightDigest;
};

class RejectedBeforeUnpack : public ::testing::TestWithParam<RejectedArchive> {};

TEST_P(RejectedBeforeUnpack, NeverLoadsTheCabinetReader) {
    ProgramFolder program;
    Digest digest = program.putArchive(GetParam().bytes);
    // Flips the lowest bit of the last byte; the folder name uses only the first 16 bytes, so the
    // check at the end still looks at the same folder name.
    if (!GetParam().rightDigest) digest[31] ^= 1;
    size_t before = loadsOf("libmspack.so.0");
    EXPECT_EQ(program.mount(digest), 0);
    EXPECT_EQ(loadsOf("libmspack.so.0"), before);
    // Every refusal here happens before the resource folder is made.
    EXPECT_FALSE(fs::exists(program.resourceFolder(digest)));
}

std::string withSignature(const char* signature) {
    std::string cab = makeCabinet({kGood});
    // Replaces the first four bytes of a valid cabinet, leaving the rest of it intact.
    std::memcpy(cab.data(), signature, 4);
    return cab;
}

std::string withFileCount(uint16_t count) {
    std::string cab = makeCabinet({kGood});
    // Writes count as a little-endian 16-bit value into bytes 28 and 29, the place this helper
    // treats as the file count.
    cab[28] = static_cast<char>(count & 0xFF);
    cab[29] = static_cast<char>(count >> 8);
    return cab;
}

INSTANTIATE_TEST_SUITE_P(
    Archives, RejectedBeforeUnpack,
    ::testing::Values(RejectedArchive{"ThirtyFiveBytes", makeCabinet({kGood}).substr(0, 35), true},
                      RejectedArchive{"Empty", "", true},
                      RejectedArchive{"WrongSignature", withSignature("MSCG"), true},
                      RejectedArchive{"WrongDigest", makeCabinet({kGood}), false},
                      RejectedArchive{"NoFiles", withFileCount(0), true}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(Mount, MissingArchiveFails) {
    // All-zero digest with no archive put in the folder; the call fails before VELMOR-ZH is
    // created.
    Digest digest{};
    EXPECT_EQ(folder.mount(digest), 0);
    EXPECT_FALSE(fs::exists(folder.path() / "VELMOR-ZH"));
}

TEST_F(Mount, OutBufferTooSmallFailsBeforeTheArchiveIsOpened) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    // Path length plus one for a terminator: with a base of "/tmp/p/" (7 units), 7 + 21 + 32 + 1 =
    // 61, and the successful call below returns 60.
    const int needed = static_cast<int>(folder.base().size() + std::string("VELMOR-ZH/Resources-/").size() + 32) + 1;

    // Non-blocking, so a read with nothing queued fails with EAGAIN; IN_OPEN on the folder reports
    // opens of entries inside it.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_OPEN), 0);
    EXPECT_EQ(folder.mount(digest, nullptr, needed - 1), 0);
    alignas(inotify_event) char events[4096];
    ssize_t got = ::read(watch, events, sizeof(events));
    // Any IN_OPEN event means the too-small buffer was not refused before the folder was touched.
    EXPECT_TRUE(got < 0 && errno == EAGAIN) << "something in the program folder was opened";
    ::close(watch);
    EXPECT_FALSE(fs::exists(folder.path() / "VELMOR-ZH"));

    // The same watch does see the archive opened by a call that may go ahead.
    watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_OPEN), 0);
    std::u16string out;
    // A capacity of exactly needed is enough, and the call returns the path length without its
    // terminator.
    EXPECT_EQ(folder.mount(digest, &out, needed), needed - 1);
    got = ::read(watch, events, sizeof(events));
    ASSERT_GT(got, 0);
    bool archiveOpened = false;
    // Events have variable size, a fixed header followed by len bytes of name, so the walk
    // advances by both.
    for (ssize_t at = 0; at < got;) {
        auto* event = reinterpret_cast<inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name) == "VELMOR-RES.CAB") archiveOpened = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    EXPECT_TRUE(archiveOpened);
    ::close(watch);
}

TEST_F(Mount, BaseFolderWithoutTrailingSlashOrNullArgumentsFails) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    auto* mount = loadMount();
    char16_t out[768];
    std::u16string base = widen(folder.path().string());
    // The base without its trailing slash is refused, as are a null base, a null digest, a null
    // out buffer and a zero capacity.
    EXPECT_EQ(mount(base.c_str(), digest.data(), out, 768), 0);
    std::u16string good = folder.base();
    EXPECT_EQ(mount(nullptr, digest.data(), out, 768), 0);
    EXPECT_EQ(mount(good.c_str(), nullptr, out, 768), 0);
    EXPECT_EQ(mount(good.c_str(), digest.data(), nullptr, 768), 0);
    EXPECT_EQ(mount(good.c_str(), digest.data(), out, 0), 0);
}

TEST_F(Mount, WaitsWhileAnotherHolderHasTheLock) {
    Digest digest = folder.putArchive(gcabArchive(kMedia));
    fs::create_directories(folder.path() / "VELMOR-ZH");
    // An open-file-description write lock on the first byte; F_OFD_SETLK does not wait, so the
    // assert shows the lock was taken before the mount starts.
    int lock = ::open((folder.path() / "VELMOR-ZH" / "Resources.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    ASSERT_EQ(::fcntl(lock, F_OFD_SETLK, &range), 0);

    // -1 marks "not returned yet"; mount returns 0 or a positive length, never -1.
    std::atomic<int> result{-1};
    std::thread mounting([&] { result = folder.mount(digest); });
    // 100 ms without a result shows the mount waiting; it cannot prove the mount would wait any
    // longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(result.load(), -1) << "the mount went ahead while the lock was held";
    EXPECT_FALSE(fs::exists(folder.resourceFolder(digest) / ".complete"));
    ::close(lock);
    mounting.join();
    EXPECT_GT(result.load(), 0);
}

}  // namespace

namespace {

// Damaged archives whose digest matches (the build could have packed anything): the mount
// may fail or succeed, but never crashes, hangs or writes outside its folder.
TEST(MountDamagedArchives, RandomByteChangesNeverEscapeOrCrash) {
    ASSERT_NE(loadMount(), nullptr);
    const std::string compressed =
        gcabArchive({{"SYS/a.txt", std::string(50000, 'a') + "tail"}, {"GRP/b/c.bmp", "BM small"}});
    // The stored cabinet is written byte by byte, the compressed one comes from gcab; rounds
    // alternate between them.
    const std::string stored = makeCabinet({{"SYS\\a.txt", std::string(40000, 's')}, {"XXZ\\m.x", "xof"}});
    // Fixed seed, so every run damages the same bytes in the same order.
    std::mt19937 random(12345);
    ProgramFolder program;
    for (int round = 0; round < 150; ++round) {
        std::string archive = (round % 2) ? compressed : stored;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the header and tables, where the offsets and counts live.
            size_t at = (random() % 3) ? random() % std::min<size_t>(archive.size(), 120) : random() % archive.size();
            archive[at] = static_cast<char>(random());
        }
        // The digest is taken of the damaged bytes, so every round gets past the digest check and
        // the archive is actually parsed.
        Digest digest = program.putArchive(archive);
        int result = program.mount(digest);
        EXPECT_GE(result, 0);
        // A reported success must come with the marker, never a half-written folder that looks
        // finished.
        if (result > 0) {
            EXPECT_TRUE(fs::exists(program.resourceFolder(digest) / ".complete"));
        }
    }
    // After all 150 rounds the program folder may hold only the archive and VELMOR-ZH, and
    // VELMOR-ZH only the lock and Resources- folders.
    for (const auto& entry : fs::directory_iterator(program.path())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "VELMOR-RES.CAB" || name == "VELMOR-ZH") << name;
    }
    for (const auto& entry : fs::directory_iterator(program.path() / "VELMOR-ZH")) {
        std::string name = entry.path().filename().string();
        // rfind with a start position of 0 tests only whether the name begins with "Resources-".
        EXPECT_TRUE(name == "Resources.lock" || name.rfind("Resources-", 0) == 0) << name;
    }
}

}  // namespace
