// The opening movie through the test host: pictures captured as presented, sound pulled
// from the mixer, Enter and the quit message scripted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/movie.h"
#include "audio/movie/avi_fixture.h"
#include "audio/wav_fixture.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFrames = 10;
constexpr int kFps = 10;
// Polls enough to see a whole movie: the player looks at the window every few milliseconds.
constexpr int kWholeMovie = 100000;
const char* const kPath = "@:\\SYS\\OP.avi";

bool near(uint32_t a, uint32_t b, int tolerance = 8) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

class MovieTest : public ::testing::Test {
protected:
    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    TempFolder folder;
    std::vector<platform::CapturedFrame> frames;

    void SetUp() override {
        useProgramFolder(folder.path());
        resetMoviePlayer();
        std::filesystem::create_directories(folder.path() + "SYS");
        host.window().keepFrames = 0;
        host.window().onFrame = [this](const platform::CapturedFrame& f) { frames.push_back(f); };
    }
    void TearDown() override { resetMoviePlayer(); }

    void makeMovie(int width = 160, int height = 120, bool sound = true) {
        ASSERT_TRUE(writeFixtureMovie(folder.path() + "SYS/OP.avi", kFrames, kFps, width, height, sound));
    }

    // Plays the movie as the opening does: it shows nothing, takes no time and counts as over.
    void expectSkippedAtOnce() {
        host.input().release(kWholeMovie);
        const uint32_t start = host.clock().tickCount();
        host.run([] { playMovie(kPath); });
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(host.clock().tickCount(), start);
        EXPECT_EQ(movieOpeningState(), 2);
    }
};

TEST_F(MovieTest, PlaysToItsEndInTheCentreAtItsOwnRateWithItsSound) {
    makeMovie();
    host.input().release(kWholeMovie);
    const uint32_t start = host.clock().tickCount();
    EXPECT_FALSE(host.run([] { playMovie(kPath); }).has_value());
    ASSERT_EQ(frames.size(), size_t(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        const auto& f = frames[k];
        ASSERT_EQ(f.width, 640);
        ASSERT_EQ(f.height, 480);
        EXPECT_EQ(f.tick - start, uint32_t(k * 1000 / kFps));
        EXPECT_TRUE(near(f.at(320, 240), fixtureColour(k)));
        EXPECT_TRUE(near(f.at(81, 61), fixtureColour(k)));
        EXPECT_TRUE(near(f.at(558, 418), fixtureColour(k)));
        EXPECT_EQ(f.at(79, 240), 0u);   // outside the 480 x 360 area
        EXPECT_EQ(f.at(320, 59), 0u);
        EXPECT_EQ(f.at(560, 240), 0u);
        EXPECT_EQ(f.at(320, 420), 0u);
    }
    // The last picture stays for its own time.
    EXPECT_EQ(host.clock().tickCount() - start, uint32_t(kFrames * 1000 / kFps));
    // Its 1 kHz tone was heard: about 2000 zero crossings a second once it got going.
    const auto& s = capture.samples();
    ASSERT_GE(capture.frames(), 44100u * 9 / 10);
    const int crossings = wavfix::zeroCrossings(s, 4410, 4410 + 22050);
    EXPECT_NEAR(crossings, 1000, 20);
    EXPECT_GT(wavfix::peak(s, 4410, 4410 + 22050), 11000);
    EXPECT_EQ(movieOpeningState(), 2);
    EXPECT_FALSE(movieOpen());
}

TEST_F(MovieTest, DrawsIntoThePrimarySurfaceKeepingTheBackgroundAround) {
    makeMovie();
    host.input().release(kWholeMovie);
    ASSERT_EQ(startDisplay2D(), 1);
    Surface* primary = primarySurface();
    ASSERT_NE(primary, nullptr);
    fillSurface(primary, colourToPixel(primary, 0x0000FF));  // the opening's picture: red
    frames.clear();
    host.run([] { playMovie(kPath); });
    ASSERT_GE(frames.size(), size_t(kFrames));
    const auto& last = frames.back();
    EXPECT_TRUE(near(last.at(320, 240), fixtureColour(kFrames - 1)));
    EXPECT_TRUE(near(last.at(10, 10), 0xFF0000));
    EXPECT_TRUE(near(last.at(79, 240), 0xFF0000));
    EXPECT_TRUE(near(last.at(560, 420), 0xFF0000));
    releaseDisplay();
}

TEST_F(MovieTest, EnterPressedDuringTheMovieSkipsIt) {
    makeMovie();
    const uint32_t start = host.clock().tickCount();
    host.input().holdUntil({}, start + 350).hold({platform::Key::Enter}, 1).release(kWholeMovie);
    EXPECT_FALSE(host.run([] { playMovie(kPath); }).has_value());
    EXPECT_EQ(frames.size(), 4u);  // the pictures of 0, 100, 200 and 300 ms
    EXPECT_EQ(movieOpeningState(), 2);
}

// However long a picture stays on screen, Enter ends the movie within a few milliseconds.
TEST_F(MovieTest, EnterSkipsWithinAPicturesTime) {
    ASSERT_TRUE(writeFixtureMovie(folder.path() + "SYS/OP.avi", 3, 1, 160, 120, false));  // a second each
    const uint32_t start = host.clock().tickCount();
    host.input().holdUntil({}, start + 1500).hold({platform::Key::Enter}, 1).release(kWholeMovie);
    host.run([] { playMovie(kPath); });
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_LT(host.clock().tickCount() - start, 1500u + 20u);
    EXPECT_EQ(movieOpeningState(), 2);
}

// A movie whose pictures are larger than any screen (a damaged header, say) is skipped at
// once instead of being decoded for seconds before it could be scaled down.
TEST_F(MovieTest, PicturesTooLargeAreSkippedAtOnce) {
    makeMovie();
    std::ifstream in(folder.path() + "SYS/OP.avi", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The picture width of the stream format (its BITMAPINFOHEADER) patched to 65535.
    size_t format = bytes.find("strf");
    ASSERT_NE(format, std::string::npos);
    bytes[format + 12] = '\xFF';
    bytes[format + 13] = '\xFF';
    ASSERT_TRUE(wavfix::writeFile(folder.path() + "SYS/OP.avi", bytes));
    EXPECT_EQ(openMovie(kPath), 0);
    resetMoviePlayer();
    expectSkippedAtOnce();
}

// Presses as a player's machine delivers them: a tap whose press and release are taken in
// by one pump skips; Alt+Enter switches full screen and does not skip.
TEST_F(MovieTest, ATapSkipsAltEnterDoesNot) {
    makeMovie();
    host.input().press(platform::Key::Enter, host.clock().tickCount() + 250, 0);
    EXPECT_FALSE(host.run([] { playMovie(kPath); }).has_value());
    EXPECT_LT(frames.size(), size_t(kFrames));

    resetMoviePlayer();
    frames.clear();
    host.input().setIdleTail(1000);  // the movie looks at the window every few milliseconds
    host.input().press(platform::Key::Enter, host.clock().tickCount() + 250, 100, true);
    EXPECT_FALSE(host.run([] { playMovie(kPath); }).has_value());
    EXPECT_EQ(frames.size(), size_t(kFrames));
    EXPECT_EQ(host.window().fullscreenSwitches(), 1);
}

TEST_F(MovieTest, EnterHeldFromBeforeTheMovieDoesNotSkipIt) {
    makeMovie();
    host.input().hold({platform::Key::Enter}, kWholeMovie);
    host.run([] {
        int code = 0;
        platform::windowSystem().pumpOne(code);  // the poll before the movie sees Enter held
        playMovie(kPath);
    });
    EXPECT_EQ(frames.size(), size_t(kFrames));
}

TEST_F(MovieTest, AMovieWithoutSoundPlaysSilently) {
    makeMovie(480, 360, false);
    host.input().release(kWholeMovie);
    host.run([] { playMovie(kPath); });
    EXPECT_EQ(frames.size(), size_t(kFrames));
    EXPECT_EQ(wavfix::peak(capture.samples(), 0, capture.frames()), 0);
}

TEST_F(MovieTest, TheQuitMessageStopsClosesAndEnds) {
    makeMovie();
    host.input().holdUntil({}, host.clock().tickCount() + 250).quit(7);
    EXPECT_EQ(host.run([] { playMovie(kPath); }), std::optional<int>(7));
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_FALSE(movieOpen());
}

TEST_F(MovieTest, AMissingOrUnreadableFileIsSkippedAtOnce) {
    expectSkippedAtOnce();

    resetMoviePlayer();
    ASSERT_TRUE(wavfix::writeFile(folder.path() + "SYS/OP.avi", std::string(5000, 'x')));
    host.run([] { playMovie(kPath); });
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(openMovie(kPath), 0);
    EXPECT_EQ(playMovieAndWait(), 0);
    stopMovie();
    closeMovie();
}

TEST_F(MovieTest, TheOpeningIsShownOncePerRun) {
    makeMovie();
    host.input().release(kWholeMovie);
    host.run([] { playMovie(kPath); });
    EXPECT_EQ(frames.size(), size_t(kFrames));
    host.run([] { playMovie(kPath); });
    EXPECT_EQ(frames.size(), size_t(kFrames));
}

}  // namespace
