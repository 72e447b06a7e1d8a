// Media location and the first-time set-up of the save folder on a fresh program folder.
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "core/records.h"
#include "platform/popup/popup.h"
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
        ~Window() override { ++owner_.closed; }
        void paint(const uint32_t* pixels, int width, int height) override {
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
        platform::setPopupSystem(&popups);
    }
    void TearDown() override { platform::setPopupSystem(nullptr); }

    void locate() {
        host.run([] { locateMediaAndSaveFolder(); });
    }

    platform::TestHost host;
    TempFolder program;
    RecordingPopups popups;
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
    resetGameState();
    RecordingPopups second;
    platform::setPopupSystem(&second);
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
    resetGameState();
    locate();
    EXPECT_EQ(host.window().messages().size(), 1u);
}

TEST(SetupPicture, IsTheWindowSizeWithAWhiteGround) {
    const auto& picture = setupPicture();
    ASSERT_EQ(picture.size(), static_cast<size_t>(kSetupPictureWidth) * kSetupPictureHeight);
    EXPECT_EQ(picture[static_cast<size_t>(kSetupPictureWidth) * 100 + 4], 0x00FFFFFFu);
}

}  // namespace
