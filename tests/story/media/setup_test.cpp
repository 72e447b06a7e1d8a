// Media location and the first-time set-up of the save folder on a fresh program folder.
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "core/records.h"
#include "l10n/launcher.h"
#include "l10n/virtual_drive.h"
#include "platform/popup/popup.h"
#include "platform/text/embedded_font.h"
#include "platform/text/freetype_text.h"
#include "platform/testhost/test_host.h"
#include "story/save_folder_setup.h"
#include "story/setup_picture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Records the progress window instead of showing it.
class RecordingPopups final : public platform::PopupSystem {
public:
    struct Window final : platform::PopupWindow {
        explicit Window(RecordingPopups& owner) : owner_(owner) {}
        ~Window() override {
            if (owner_.onClose) owner_.onClose();
            ++owner_.closed;
        }
        void paint(const uint32_t* pixels, int width, int height) override {
            if (owner_.beforePaint) owner_.beforePaint(owner_.paints);
            ++owner_.paints;
            owner_.lastPicture.assign(pixels, pixels + static_cast<size_t>(width) * height);
            // Painted before each copy: count the music copies that exist at that moment.
            owner_.copiesAtPaint.push_back(owner_.countCopies());
        }
        RecordingPopups& owner_;
    };

    std::unique_ptr<platform::PopupWindow> open(const std::string& title, int width, int height) override {
        titles.push_back(title);
        sizes.push_back({width, height});
        return std::make_unique<Window>(*this);
    }
    int countCopies() const {
        int count = 0;
        for (const char* music : kSetupMusicFiles) count += fileExistsAt(saveFolder + music) ? 1 : 0;
        return count;
    }

    std::string saveFolder;
    std::function<void(int paintsSoFar)> beforePaint;
    std::function<void()> onClose;
    std::vector<std::string> titles;
    std::vector<std::pair<int, int>> sizes;
    int paints = 0;
    int closed = 0;
    std::vector<int> copiesAtPaint;
    std::vector<uint32_t> lastPicture;
};

std::string musicContent(const char* name) { return std::string("RIFF music of ") + name; }

class SaveFolderSetup : public ::testing::Test {
protected:
    void SetUp() override {
        useProgramFolder(program.path());
        writeFileBytes(program.file("CDDRIVE.CHK"), "CD");
        fs::create_directories(program.file("BGM"));
        for (const char* music : kSetupMusicFiles) writeFileBytes(program.file(std::string("BGM/") + music), musicContent(music));
        popups.saveFolder = program.file("VELMOR-ZH/");
    }

    void locate() {
        host.run([] { locateMediaAndSaveFolder(); });
    }

    // The save folder's entries by name.
    std::vector<std::string> saveFolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(program.file("VELMOR-ZH"))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every file of a finished set-up, whole, and nothing else.
    void expectFinishedSetUp(const std::string& label) {
        for (const char* music : kSetupMusicFiles) {
            const std::string copy = readFileBytes(program.file(std::string("VELMOR-ZH/") + music));
            const std::string original = readFileBytes(program.file(std::string("BGM/") + music));
            EXPECT_TRUE(copy == original) << label << ": " << music << " holds " << copy.size() << " of "
                                          << original.size() << " bytes";
        }
        for (int slot = 1; slot <= 12; ++slot) {
            char name[16];
            std::snprintf(name, sizeof(name), "save%02d.dat", slot);
            size_t found = 0;
            for (const std::string& entry : saveFolderEntries()) {
                std::string lower = entry;
                for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (lower == name && fs::file_size(program.file("VELMOR-ZH/" + entry)) == 1024u) ++found;
            }
            EXPECT_EQ(found, 1u) << label << ": " << name;
        }
        EXPECT_EQ(fs::file_size(program.file("VELMOR-ZH/OMAKE.DAT")), 1024u) << label;
        EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/DIRCHECK.DAT")), std::string(2, '\0')) << label;
        EXPECT_EQ(saveFolderEntries().size(), 12u + 2u + 13u) << label << ": a leftover beside the files";
    }

    platform::TestHost host;
    TempFolder program;
    RecordingPopups popups;
    platform::Install<platform::PopupSystem> installPopups{popups};
};

TEST_F(SaveFolderSetup, FreshFolderGetsSlotsMarkerExtrasAndMusic) {
    game.startAborted = 1;
    locate();
    EXPECT_EQ(game.startAborted, 0);
    EXPECT_EQ(game.mediaDriveIndex, 25);
    EXPECT_EQ(game.saveDriveIndex, 25);
    const std::string zeros(1024, '\0');
    for (int slot = 1; slot <= 12; ++slot) {
        char name[16];
        std::snprintf(name, sizeof(name), "Save%02d.dat", slot);
        EXPECT_EQ(readFileBytes(program.file(std::string("VELMOR-ZH/") + name)), zeros) << name;
    }
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/DIRCHECK.DAT")), std::string(2, '\0'));
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/OMAKE.DAT")), zeros);
    for (const char* music : kSetupMusicFiles) {
        EXPECT_EQ(readFileBytes(program.file(std::string("VELMOR-ZH/") + music)), musicContent(music)) << music;
    }
    // Only the game's files: no temporary copies left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(program.file("VELMOR-ZH"))) ++entries;
    EXPECT_EQ(entries, 12u + 2u + 13u);

    ASSERT_EQ(popups.titles, std::vector<std::string>{kSetupWindowTitle});
    EXPECT_EQ(popups.sizes.front(), std::make_pair(256, 160));
    EXPECT_EQ(popups.paints, 13);
    EXPECT_EQ(popups.closed, 1);
    EXPECT_EQ(popups.copiesAtPaint, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(popups.lastPicture, setupPicture());
    EXPECT_TRUE(host.window().messages().empty());
}

// An installed game (or a copy the player may not write) plays the music where it lies: its
// first start makes the slots, the extras file and the marker, and copies nothing.
TEST_F(SaveFolderSetup, SharedDataIsNotCopiedIntoThePlayersFolder) {
    layerPaths.musicInSaveFolder = false;
    locate();
    EXPECT_EQ(game.startAborted, 0);
    EXPECT_EQ(saveFolderEntries().size(), 12u + 2u) << "slots, extras and marker only";
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/DIRCHECK.DAT")), std::string(2, '\0'));
    EXPECT_TRUE(popups.titles.empty()) << "nothing to show progress of";
    EXPECT_TRUE(host.window().messages().empty());
}

TEST_F(SaveFolderSetup, MusicNamesAreFoundWhateverTheirCase) {
    fs::rename(program.file("BGM/BGM020.WAV"), program.file("BGM/bgm020.wav"));
    fs::rename(program.file("BGM"), program.file("bgm"));
    locate();
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/BGM020.WAV")), musicContent("BGM020.WAV"));
    EXPECT_TRUE(host.window().messages().empty());
}

TEST_F(SaveFolderSetup, SecondStartWritesNothingAndShowsNoWindow) {
    locate();
    ASSERT_EQ(game.startAborted, 0);
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, program.file("VELMOR-ZH").c_str(),
                                  IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE | IN_ATTRIB),
              0);
    useProgramFolder(program.path());  // a second start
    RecordingPopups second;
    platform::Install<platform::PopupSystem> secondPopups(second);
    locate();
    alignas(inotify_event) char events[4096];
    EXPECT_LT(::read(watch, events, sizeof(events)), 0) << "the save folder was written to";
    ::close(watch);
    EXPECT_EQ(game.startAborted, 0);
    EXPECT_TRUE(second.titles.empty());
}

TEST_F(SaveFolderSetup, MissingMarkerWarnsAndAbortsWithoutTouchingTheSaves) {
    fs::remove(program.file("CDDRIVE.CHK"));
    locate();
    EXPECT_EQ(game.startAborted, 1);
    EXPECT_FALSE(fileExistsAt(program.file("VELMOR-ZH")));
    ASSERT_EQ(host.window().messages().size(), 1u);
    EXPECT_EQ(host.window().messages()[0].second, kMediaMissingMessage);
}

TEST_F(SaveFolderSetup, SaveFolderNameTakenByAFileAbortsSilently) {
    writeFileBytes(program.file("VELMOR-ZH"), "a file");
    locate();
    EXPECT_EQ(game.startAborted, 1);
    EXPECT_TRUE(host.window().messages().empty());
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH")), "a file");
}

TEST_F(SaveFolderSetup, FirstFailedCopyShowsOneMessageAndStopsCopying) {
    fs::remove(program.file("BGM/BGM004.WAV"));
    locate();
    EXPECT_EQ(game.startAborted, 0);
    ASSERT_EQ(host.window().messages().size(), 1u);
    EXPECT_EQ(host.window().messages()[0], std::make_pair(std::string(kSetupCaption), std::string(kSetupFailedMessage)));
    EXPECT_TRUE(fileExistsAt(program.file("VELMOR-ZH/BGM003.WAV")));
    EXPECT_FALSE(fileExistsAt(program.file("VELMOR-ZH/BGM004.WAV")));
    EXPECT_FALSE(fileExistsAt(program.file("VELMOR-ZH/BGM005.WAV")));
    EXPECT_EQ(popups.paints, 5);
    EXPECT_EQ(popups.closed, 1);
    // The folder counts as set up from now on: the copy is not tried again.
    useProgramFolder(program.path());
    locate();
    EXPECT_EQ(host.window().messages().size(), 1u);
}

// A first start that is killed anywhere in the set-up is finished by the next start: no
// music copy lost for good, no half-written copy left behind.
TEST_F(SaveFolderSetup, FirstStartKilledAnywhereIsFinishedByTheNext) {
    // A music file large enough to be cut in the middle of its copy.
    const std::string large(256 * 1024, 'm');
    struct Case {
        const char* label;
        rlim_t fileSizeLimit;  // the process dies when a file would grow past it
        int killAtPaint;       // or it is killed just before this copy (-1: never)
    };
    const Case cases[] = {
        {"in the first slot", 100, -1},
        {"in the middle of a music copy", 64 * 1024, -1},
        {"between two music copies", RLIM_INFINITY, 6},
        {"after the last copy", RLIM_INFINITY, 13},
    };
    writeFileBytes(program.file("BGM/BGM004.WAV"), large);
    for (const Case& c : cases) {
        fs::remove_all(program.file("VELMOR-ZH"));
        fs::create_directory(program.file("VELMOR-ZH"));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit cap {c.fileSizeLimit, c.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            popups.paints = 0;
            popups.beforePaint = [&](int paints) {
                if (paints == c.killAtPaint) ::raise(SIGKILL);
            };
            // As the progress window closes every copy is made.
            popups.onClose = [&] {
                if (c.killAtPaint == 13) ::raise(SIGKILL);
            };
            locate();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.label << " ended with " << status;

        useProgramFolder(program.path());
        locate();
        EXPECT_EQ(game.startAborted, 0) << c.label;
        expectFinishedSetUp(c.label);
    }
}

// Slots and an extras file brought over from another install (or made by a start cut
// short) are the player's: the set-up makes only what is missing.
TEST_F(SaveFolderSetup, SlotsAndExtrasAlreadyThereAreKept) {
    fs::create_directory(program.file("VELMOR-ZH"));
    const std::string slot3(1024, '3'), slot7(1024, '7'), extras(1024, 'e');
    writeFileBytes(program.file("VELMOR-ZH/Save03.dat"), slot3);
    writeFileBytes(program.file("VELMOR-ZH/SAVE07.DAT"), slot7);  // as another system spelt it
    writeFileBytes(program.file("VELMOR-ZH/OMAKE.DAT"), extras);
    locate();
    EXPECT_EQ(game.startAborted, 0);
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/Save03.dat")), slot3);
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/SAVE07.DAT")), slot7);
    EXPECT_FALSE(fileExistsAt(program.file("VELMOR-ZH/Save07.dat")));
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/OMAKE.DAT")), extras);
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/Save01.dat")), std::string(1024, '\0'));
    expectFinishedSetUp("brought over");
}

// Second names of a file elsewhere, planted at every name the set-up writes and at the
// temporary names earlier versions used: the file elsewhere never changes.
TEST_F(SaveFolderSetup, LinksPlantedInTheSaveFolderAreNeverWrittenThrough) {
    TempFolder outside;
    fs::create_directory(program.file("VELMOR-ZH"));
    const std::string pid = std::to_string(::getpid());
    const std::vector<std::string> planted = {
        "Save01.dat.new", "OMAKE.DAT.new", "DIRCHECK.DAT.new", "BGM000.WAV", "BGM000.WAV.copy-" + pid,
        "BGM001.WAV.new-" + pid + "-0", "BGM001.WAV.new-" + pid + "-1", "Save02.dat.new-" + pid + "-0"};
    for (size_t i = 0; i < planted.size(); ++i) {
        std::string victim = outside.file("victim" + std::to_string(i));
        writeFileBytes(victim, "outside");
        ASSERT_EQ(::link(victim.c_str(), program.file("VELMOR-ZH/" + planted[i]).c_str()), 0) << planted[i];
    }
    locate();
    for (size_t i = 0; i < planted.size(); ++i) {
        EXPECT_EQ(readFileBytes(outside.file("victim" + std::to_string(i))), "outside") << planted[i];
    }
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/BGM000.WAV")), musicContent("BGM000.WAV"));
    EXPECT_EQ(readFileBytes(program.file("VELMOR-ZH/BGM001.WAV")), musicContent("BGM001.WAV"));
    EXPECT_TRUE(host.window().messages().empty());
}

// The messages of a start that fails can be shown in the program's own window, which draws
// with the embedded font: every character of them is in it.
TEST(StartMessages, EveryCharacterIsInTheEmbeddedFont) {
    auto font = platform::FontFace::fromStaticMemory(platform::kEmbeddedFontData, platform::kEmbeddedFontSize);
    ASSERT_TRUE(font);
    for (const char* text : {kLauncherCaption, kResourceMessage, kArchiveMessage, kSetupCaption, kMediaMissingMessage,
                             kSetupFailedMessage}) {
        const std::string message = text;
        for (size_t i = 0; i < message.size();) {
            char32_t c = platform::nextCodePoint(message, i);
            if (c == U'\n') continue;
            EXPECT_TRUE(font->hasGlyph(c)) << message << ": U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
}

TEST(SetupPicture, IsTheWindowSizeWithAWhiteGround) {
    const auto& picture = setupPicture();
    ASSERT_EQ(picture.size(), static_cast<size_t>(kSetupPictureWidth) * kSetupPictureHeight);
    EXPECT_EQ(picture[static_cast<size_t>(kSetupPictureWidth) * 100 + 4], 0x00FFFFFFu);
}

}  // namespace
