// Menus under the test host: the save folder in a fresh program folder, the pictures from
// the generated demo media, a 16-bit screen, and key presses as one held poll followed by
// idle ones (every menu step waits for the release).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "audio/music.h"
#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/testhost/test_host.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "story/text_window.h"
#include "support/temp_folder.h"

using platform::Key;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        media_ = std::string(VELMOR_MEDIA_DIR) + "/";
        if (!std::filesystem::exists(media_ + "SYS/sys08.bmp")) GTEST_SKIP() << "no generated media";
        std::filesystem::create_directories(program_.file("VELMOR-ZH"));
        freshRecords();
        restartHost();
    }
    void TearDown() override {
        cancelMusicFade();  // the title menu leaves with the music fading on its own thread
        releaseDisplay();
        host_.reset();
    }

    // The records as the program starts with them, pointed at the test's folders.
    void freshRecords() {
        useProgramFolder(program_.path());
        layerPaths.resourceFolder = media_;
    }
    // A new host and screen, then fresh records: the next case as a new start of the game.
    void restartProgram() {
        restartHost();
        freshRecords();
    }

    // A new host with no input left over from an earlier run, and a new screen.
    void restartHost() {
        releaseDisplay();
        host_.reset();
        host_ = std::make_unique<platform::TestHost>();
        ASSERT_EQ(startDisplay2D(), 1);
        prepareBlends(1);
        host_->input().setIdleTail(0);
    }

    // Each key is held for one poll and released for one: the menus act on the poll and
    // their wait for the release takes the next. kIdle is one poll with nothing held, for
    // the screens that wait for a release before their first poll.
    static constexpr Key kIdle = Key::Count;
    void press(std::initializer_list<Key> keys) {
        for (Key k : keys) press(k, 1);
    }
    void press(Key k, int times) {
        for (int i = 0; i < times; ++i) {
            if (k == kIdle) host_->input().release(1);
            else host_->input().hold({k}, 1).release(1);
        }
    }
    // Runs a screen; nullopt when it returned, the exit code when the input ran out first.
    std::optional<int> run(const std::function<void()>& body) { return host_->run(body); }

    std::string saveFile(const std::string& name) { return program_.file("VELMOR-ZH/" + name); }
    void savePng(const std::string& name) {
        ASSERT_FALSE(host_->window().frames().empty());
        EXPECT_TRUE(platform::writePng(std::string(VELMOR_PNG_DIR) + "/" + name, host_->window().frames().back()));
    }

    TempFolder program_;
    std::string media_;
    std::unique_ptr<platform::TestHost> host_;
};

// Menus with the story's work surfaces too (the choice, scene pictures), made anew with every
// new start of the program.
class StoryScreenTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(createWorkSurfaces(), 1);
    }
    void TearDown() override {
        releaseWorkSurfaces();
        MenuTest::TearDown();
    }
    void restartStory() {
        restartProgram();
        ASSERT_EQ(createWorkSurfaces(), 1);
    }
    uint32_t now() { return host_->clock().tickCount(); }
};
