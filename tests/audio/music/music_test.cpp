// Streamed music, heard through the pulled mixer output while the virtual clock runs the
// one-second refill timer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "audio/wav_fixture.h"
#include "core/pacing.h"
#include "l10n/virtual_drive.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "support/temp_folder.h"

namespace {

constexpr int kRate = 44100;

// Frame i of a track: left i mod 2^15, right i / 2^15, so every frame is unique.
int16_t leftOf(size_t i) { return static_cast<int16_t>(i & 0x7FFF); }
int16_t rightOf(size_t i) { return static_cast<int16_t>(i >> 15); }
std::string track(size_t frames) {
    wavfix::Wave wave;
    wave.data = wavfix::frames16(frames, 2, [](size_t i, int c) { return c == 0 ? leftOf(i) : rightOf(i); });
    return wave.bytes();
}

// Every volume a fade sets, with no pause between steps unless the test asks for one.
class RecordedFade final : public MusicFadeObserver {
public:
    std::atomic<uint32_t> step{0};
    uint32_t stepMs() override { return step.load(); }
    void volumeSet(int32_t volume) override {
        std::lock_guard guard(mutex_);
        volumes_.push_back(volume);
    }
    std::vector<int32_t> volumes() {
        std::lock_guard guard(mutex_);
        return volumes_;
    }

private:
    std::mutex mutex_;
    std::vector<int32_t> volumes_;
};

class MusicTest : public ::testing::Test {
protected:
    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    TempFolder folder;
    RecordedFade fade;
    platform::Install<MusicFadeObserver> installFade{fade};

    void SetUp() override {
        useProgramFolder(folder.path());
        std::filesystem::create_directories(folder.path() + "VELMOR-ZH");
        ASSERT_TRUE(initSoundDevice());
        ASSERT_EQ(startMusicTimer(refillTick), 1);
    }
    void TearDown() override {
        cancelMusicFade();
        for (int slot = 0; slot < kMusicSlotCount; ++slot) closeStream(slot);
        stopMusicTimer();
        releaseSoundDevice();
    }
    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(wavfix::writeFile(folder.path() + "VELMOR-ZH/" + name, bytes));
    }
    std::string path(const std::string& name) { return "@:\\VELMOR-ZH\\" + name; }
    bool silent(size_t fromFrame, size_t toFrame) {
        return wavfix::peak(capture.samples(), fromFrame, toFrame, 0) == 0 &&
               wavfix::peak(capture.samples(), fromFrame, toFrame, 1) == 0;
    }
    // True when output frames [from, to) are track frames [start, start + to - from).
    ::testing::AssertionResult playsTrack(size_t from, size_t to, size_t start, size_t length) {
        const auto& s = capture.samples();
        for (size_t k = from; k < to; ++k) {
            const size_t i = (start + k - from) % length;
            if (2 * k + 1 >= s.size() || s[2 * k] != leftOf(i) || s[2 * k + 1] != rightOf(i)) {
                return ::testing::AssertionFailure() << "output frame " << k << " is not track frame " << i;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(MusicTest, ATrackEndingInsideARegionContinuesFromItsFirstSampleWithoutAGap) {
    const size_t length = 5 * kRate;  // longer than the buffer, ends inside a later region
    put("BGM001.WAV", track(length));
    playMusic("BGM001.WAV");
    ASSERT_TRUE(musicSlot(0).playing);
    capture.run(12000);
    EXPECT_TRUE(playsTrack(0, 12 * kRate, 0, length));
}

TEST_F(MusicTest, AnExtensibleFormatTrackWithPcmSamplesPlays) {
    const size_t length = 2 * kRate;
    wavfix::Wave wave;
    wave.extensible = true;
    wave.data = wavfix::frames16(length, 2, [](size_t i, int c) { return c == 0 ? leftOf(i) : rightOf(i); });
    put("BGM003.WAV", wave.bytes());
    playMusic("BGM003.WAV");
    ASSERT_TRUE(musicSlot(0).playing);
    capture.run(1000);
    EXPECT_TRUE(playsTrack(0, kRate, 0, length));
}

TEST_F(MusicTest, ATrackShorterThanARegionWrapsOnceAndLeavesSilence) {
    const size_t length = kRate / 2;
    put("SHORT.WAV", track(length));
    playMusic("SHORT.WAV");
    capture.run(7000);
    // First fill of the whole buffer: two passes, then silence.
    EXPECT_TRUE(playsTrack(0, kRate, 0, length));
    EXPECT_TRUE(silent(kRate, 4 * kRate));
    // Each refilled half: one pass from where the reading stood, then silence.
    EXPECT_TRUE(playsTrack(4 * kRate, 4 * kRate + length, 0, length));
    EXPECT_TRUE(silent(4 * kRate + length, 6 * kRate));
    EXPECT_TRUE(playsTrack(6 * kRate, 6 * kRate + length, 0, length));
}

// An installed game has no copies of the music: it plays the track of the data's BGM folder.
TEST_F(MusicTest, SharedDataPlaysTheMusicWhereItLies) {
    std::filesystem::create_directories(folder.path() + "BGM");
    const size_t length = 3 * kRate;
    ASSERT_TRUE(wavfix::writeFile(folder.path() + "BGM/BGM006.WAV", track(length)));
    layerPaths.musicInSaveFolder = false;
    playMusic("BGM006.WAV");
    ASSERT_TRUE(musicSlot(0).playing);
    capture.run(1000);
    EXPECT_TRUE(playsTrack(0, kRate, 0, length));
}

TEST_F(MusicTest, PlayMusicWithAMissingFileStopsTheMusicAndLeavesSilence) {
    put("BGM002.WAV", track(3 * kRate));
    playMusic("BGM002.WAV");
    capture.run(500);
    EXPECT_FALSE(silent(0, capture.frames()));
    playMusic("NOWHERE.WAV");
    EXPECT_FALSE(musicSlot(0).open);
    capture.clear();
    capture.run(3000);
    EXPECT_TRUE(silent(0, capture.frames()));
}

TEST_F(MusicTest, UnusableMusicFilesLeaveTheSlotClosed) {
    wavfix::Wave adpcm;
    adpcm.formatTag = 2;
    adpcm.data = std::string(4000, '\x11');
    put("ADPCM.WAV", adpcm.bytes());
    put("TEXT.WAV", "no wave here");
    for (const char* name : {"ADPCM.WAV", "TEXT.WAV"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(startStream(0, path(name).c_str(), 1), 0);
        EXPECT_FALSE(musicSlot(0).open);
    }
    EXPECT_EQ(startStream(32, path("ADPCM.WAV").c_str(), 1), 0);
    EXPECT_EQ(startStream(-1, path("ADPCM.WAV").c_str(), 1), 0);
}

TEST_F(MusicTest, FadeSetsItsVolumeSequenceThenSilence) {
    put("BGM003.WAV", track(kRate));
    playMusic("BGM003.WAV");
    startMusicFade();
    joinMusicFade();
    std::vector<int32_t> expected;
    int32_t v = 0, step = 0;
    for (int i = 0; i < 21; ++i) {
        expected.push_back(v);
        step += 20;
        v -= step;
    }
    expected.push_back(-10000);
    EXPECT_EQ(expected[1], -20);
    EXPECT_EQ(expected[2], -60);
    EXPECT_EQ(expected[20], -4200);
    EXPECT_EQ(fade.volumes(), expected);
    EXPECT_EQ(getStreamVolume(0), -10000);
    // The stream keeps running, silently; the next track starts at full volume.
    EXPECT_TRUE(musicSlot(0).playing);
    capture.run(500);
    EXPECT_TRUE(silent(0, capture.frames()));
    playMusic("BGM003.WAV");
    EXPECT_EQ(getStreamVolume(0), 0);
}

TEST_F(MusicTest, AFadeFromBelowMinus4500SilencesAtOnce) {
    put("BGM004.WAV", track(2 * kRate));
    playMusic("BGM004.WAV");
    setStreamVolume(0, -5000);
    startMusicFade();
    joinMusicFade();
    EXPECT_EQ(fade.volumes(), std::vector<int32_t>{-10000});
    capture.run(1000);
    EXPECT_TRUE(silent(0, capture.frames()));
}

TEST_F(MusicTest, CancellingAFadeHaltsItAtOnce) {
    fade.step = 100;
    put("BGM005.WAV", track(2 * kRate));
    playMusic("BGM005.WAV");
    startMusicFade();
    while (fade.volumes().size() < 2) std::this_thread::yield();
    cancelMusicFade();
    const auto seen = fade.volumes();
    const int32_t volume = getStreamVolume(0);
    EXPECT_EQ(volume, seen.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(fade.volumes(), seen);
    EXPECT_EQ(getStreamVolume(0), volume);
    // playMusic cancels a running fade before it starts the new track.
    startMusicFade();
    while (fade.volumes().size() < seen.size() + 1) std::this_thread::yield();
    playMusic("BGM005.WAV");
    const size_t after = fade.volumes().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(fade.volumes().size(), after);
    EXPECT_EQ(getStreamVolume(0), 0);
}

TEST_F(MusicTest, ClosingAClosedSlotChangesNothing) {
    closeStream(0);
    closeStream(5);
    closeStream(-1);
    closeStream(32);
    EXPECT_FALSE(musicSlot(0).open);
    EXPECT_FALSE(musicSlot(0).playing);
    EXPECT_EQ(musicSlot(0).readPos, 0u);
    EXPECT_EQ(getStreamVolume(0), 0);
    setStreamVolume(0, -300);  // ignored: not open
    EXPECT_EQ(getStreamVolume(0), 0);
    cancelMusicFade();  // nothing to cancel
    capture.run(2000);
    EXPECT_TRUE(silent(0, capture.frames()));
}

TEST_F(MusicTest, ANonLoopingStreamStopsAfterItsPlayingTimeButStaysOpen) {
    put("ONCE.WAV", track(kRate));
    ASSERT_EQ(startStream(1, path("ONCE.WAV").c_str(), 0), 1);
    capture.run(2500);
    EXPECT_TRUE(playsTrack(0, kRate, 0, kRate));
    EXPECT_TRUE(silent(kRate, capture.frames()));
    EXPECT_TRUE(musicSlot(1).playing);
    capture.run(1000);  // the refill after the end time stops it
    EXPECT_FALSE(musicSlot(1).playing);
    EXPECT_TRUE(musicSlot(1).open);
    closeStream(1);
    EXPECT_FALSE(musicSlot(1).open);
}

TEST_F(MusicTest, EightBitMusicIsSilentWhereNothingWasRead) {
    wavfix::Wave wave;
    wave.channels = 1;
    wave.bits = 8;
    wave.rate = 44100;
    wave.data = std::string(kRate / 10, '\xA0');
    put("EIGHT.WAV", wave.bytes());
    playMusic("EIGHT.WAV");
    capture.run(1000);
    // Two passes of 0.1 s, then the silence byte 0x80.
    EXPECT_EQ(capture.samples()[0], 32 * 256);
    EXPECT_EQ(capture.samples()[2 * (kRate / 5 - 1)], 32 * 256);
    EXPECT_TRUE(silent(kRate / 5, capture.frames()));
}

TEST_F(MusicTest, OddLengthDataKeepsItsChannelsInStepAcrossTheWrap) {
    wavfix::Wave wave;
    const size_t length = 3 * kRate;
    wave.data = wavfix::frames16(length, 2, [](size_t i, int c) { return c == 0 ? leftOf(i) : rightOf(i); });
    wave.data += '\x7F';  // a stray byte at the end of the data
    put("ODD.WAV", wave.bytes());
    playMusic("ODD.WAV");
    capture.run(9000);
    // The stray byte and the pad byte are dropped at the wrap instead of shifting the samples.
    EXPECT_TRUE(playsTrack(0, 9 * kRate, 0, length));
}

}  // namespace
