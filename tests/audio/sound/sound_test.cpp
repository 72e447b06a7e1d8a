// Loading wave files and driving sound effects, heard through the pulled mixer output.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/sound.h"
#include "audio/wav_fixture.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "support/temp_folder.h"

namespace {

// A ramp whose every frame is different, so the output shows exactly which sample played.
std::string ramp(size_t frames) {
    // Left is i mod 30000 plus one and right is its negative, so no sample is ever zero and
    // silence can't pass for a played frame; frame 8819, for example, gives left 8820 and right
    // -8820.
    return wavfix::frames16(frames, 2, [](size_t i, int c) { return c == 0 ? int(i % 30000) + 1 : -int(i % 30000) - 1; });
}

// Each test gets a fresh program folder with an SE subfolder and an opened sound device; the
// capture pulls mixer output in step with the host's virtual clock.
class SoundTest : public ::testing::Test {
protected:
    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    TempFolder folder;

    void SetUp() override {
        useProgramFolder(folder.path());
        std::filesystem::create_directories(folder.path() + "SE");
        ASSERT_TRUE(initSoundDevice());
    }
    void TearDown() override { releaseSoundDevice(); }

    // Returns the virtual-drive path that loadWave takes. It uses EXPECT rather than ASSERT
    // because gtest's ASSERT macros can only be used in functions returning void.
    std::string put(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(wavfix::writeFile(folder.path() + "SE/" + name, bytes));
        return "@:\\SE\\" + name;
    }
    // Pulls `ms` of output and returns it.
    std::vector<int16_t> listen(uint32_t ms) {
        // Clearing first makes sample indices in the callers count from the start of this window;
        // every two samples form one stereo frame.
        capture.clear();
        capture.run(ms);
        return capture.samples();
    }
};

// Only the header layout changes between cases. The 4410 stereo 16-bit frames fill a 4410 * 4 byte
// buffer and last 100 ms at the 44100 Hz output rate, so one listen hears them all.
TEST_F(SoundTest, LoadsPcmFilesAndPlaysTheirSamplesUnchanged) {
    struct Case {
        const char* what;
        uint32_t fmtSize;
        std::string extra;
        bool extensible;
    };
    // A LIST chunk holding only its "INFO" tag, placed before the data chunk, so the loader has to
    // step over a chunk it does not use.
    std::string list = "LIST";
    wavfix::put32(list, 4);
    list += "INFO";
    const Case cases[] = {{"16-byte fmt", 16, "", false},
                          {"18-byte fmt", 18, "", false},
                          {"chunk before data", 16, list, false},
                          {"extensible format with a PCM sub-format", 40, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wavfix::Wave wave;
        wave.fmtSize = c.fmtSize;
        wave.before = c.extra;
        wave.extensible = c.extensible;
        wave.data = ramp(4410);
        SoundBuffer* sound = loadWave(put("A.WAV", wave.bytes()).c_str());
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->buffer->size(), 4410u * 4);
        restartSound(sound);
        auto out = listen(100);
        ASSERT_EQ(out.size(), 4410u * 2);
        // Checking every 37th frame still spans the whole buffer, and any shift of the samples
        // would show.
        for (size_t i = 0; i < 4410; i += 37) {
            ASSERT_EQ(out[2 * i], int(i % 30000) + 1);
            ASSERT_EQ(out[2 * i + 1], -int(i % 30000) - 1);
        }
        EXPECT_EQ(releaseSound(sound), 0);
    }
}

TEST_F(SoundTest, NamesAreMatchedWithoutRegardToCase) {
    wavfix::Wave wave;
    wave.data = ramp(100);
    put("se10.wav", wave.bytes());
    SoundBuffer* sound = loadWave("@:\\se\\SE10.WAV");
    EXPECT_NE(sound, nullptr);
    releaseSound(sound);
}

// Each file must give nullptr: an unsupported format, a sample size or a length that doesn't fit,
// no header at all, or no file. Null and empty paths must also give nullptr.
TEST_F(SoundTest, UnusableFilesGiveNone) {
    wavfix::Wave adpcm;
    adpcm.formatTag = 2;
    adpcm.data = ramp(100);
    wavfix::Wave twentyFour;
    twentyFour.bits = 24;
    twentyFour.data = std::string(600, '\0');
    wavfix::Wave truncated;
    truncated.data = ramp(100);
    truncated.dataSizeOverride = 4000;
    wavfix::Wave huge;
    huge.data = ramp(100);
    huge.dataSizeOverride = 0xFFFFFFF0;
    wavfix::Wave empty;
    wavfix::Wave extensibleFloat;
    extensibleFloat.extensible = true;
    extensibleFloat.subFormat = 3;  // IEEE float samples
    extensibleFloat.bits = 32;
    extensibleFloat.data = std::string(800, '\0');
    // The RIFF size 4 + 8 + 16 covers "WAVE", the fmt chunk header and its 16-byte body, so the
    // file ends with no data chunk.
    std::string fmtAtEnd = "RIFF";
    wavfix::put32(fmtAtEnd, 4 + 8 + 16);
    fmtAtEnd += "WAVEfmt ";
    wavfix::put32(fmtAtEnd, 16);
    fmtAtEnd += std::string(16, '\x01');
    const std::pair<const char*, std::string> cases[] = {
        {"ADPCM", adpcm.bytes()},
        {"24-bit", twentyFour.bytes()},
        {"data chunk longer than the file", truncated.bytes()},
        {"data chunk of 4 GB", huge.bytes()},
        {"empty data chunk", empty.bytes()},
        {"extensible format with a float sub-format", extensibleFloat.bytes()},
        {"fmt chunk at the very end", fmtAtEnd},
        {"not a RIFF file", "MZ this is something else entirely"},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(loadWave(put("BAD.WAV", bytes).c_str()), nullptr);
    }
    EXPECT_EQ(loadWave("@:\\SE\\MISSING.WAV"), nullptr);
    EXPECT_EQ(loadWave(nullptr), nullptr);
    EXPECT_EQ(loadWave(""), nullptr);
}

// 44100 frames last one second, longer than either listen below.
TEST_F(SoundTest, RestartOnAPlayingBufferStartsAgainFromTheFirstSample) {
    wavfix::Wave wave;
    wave.data = ramp(44100);
    SoundBuffer* sound = loadWave(put("R.WAV", wave.bytes()).c_str());
    ASSERT_NE(sound, nullptr);
    restartSound(sound);
    auto first = listen(200);
    // 200 ms is 8820 frames, so frame 8819 plays last and carries the left value 8819 + 1.
    EXPECT_EQ(first[2 * 8819], 8820);  // still playing, 0.2 s in
    restartSound(sound);
    auto again = listen(100);
    // Ramp value 1 is frame 0, so the restart began again from the first sample rather than
    // continuing.
    EXPECT_EQ(again[0], 1);
    EXPECT_EQ(again[2 * 100], 101);
    // Idle: plays once and ends.
    listen(1000);
    EXPECT_FALSE(soundPlaying(sound));
    restartSound(sound);
    EXPECT_TRUE(soundPlaying(sound));
    EXPECT_EQ(listen(10)[0], 1);
    releaseSound(sound);
}

// peak is taken over every frame of the window (size / 2 frames), so after the release no frame
// may carry sound.
TEST_F(SoundTest, ReleasingALoopingBufferStopsItFirst) {
    wavfix::Wave wave;
    wave.data = ramp(1000);
    SoundBuffer* sound = loadWave(put("L.WAV", wave.bytes()).c_str());
    ASSERT_NE(sound, nullptr);
    soundPlay(sound, platform::kPlayLooping);
    auto playing = listen(100);
    EXPECT_GT(wavfix::peak(playing, 0, playing.size() / 2), 0);
    EXPECT_EQ(releaseSound(sound), 0);
    auto after = listen(100);
    EXPECT_EQ(wavfix::peak(after, 0, after.size() / 2), 0);
}

// The 0xC0 bytes are unsigned 8-bit samples, 64 above the 0x80 midpoint, and they come out as 64 *
// 256. The 2205 frames are 50 ms at 44100.
TEST_F(SoundTest, OwnersDriveBuffersAndNoneIsAcceptedEverywhere) {
    wavfix::Wave wave;
    wave.channels = 1;
    wave.bits = 8;
    wave.rate = 22050;
    wave.data = std::string(22050, '\xC0');
    SoundBuffer* sound = loadWave(put("E.WAV", wave.bytes()).c_str());
    ASSERT_NE(sound, nullptr);
    soundSetVolume(sound, -10000);
    EXPECT_EQ(soundVolume(sound), -10000);
    // A volume of 1 is above the loudest allowed, which is 0.
    soundSetVolume(sound, 1);  // above the loudest: refused, the volume stays
    EXPECT_EQ(soundVolume(sound), -10000);
    soundPlay(sound, platform::kPlayLooping);
    EXPECT_EQ(soundStatus(sound), platform::kStatusPlaying | platform::kStatusLooping);
    EXPECT_EQ(wavfix::peak(listen(50), 0, 2205), 0);
    soundSetVolume(sound, 0);
    EXPECT_EQ(wavfix::peak(listen(50), 0, 2205), 64 * 256);
    soundSetFrequency(sound, 44100);
    uint32_t frequency = 0;
    sound->buffer->getFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    soundStop(sound);
    EXPECT_EQ(soundStatus(sound), 0u);
    soundSetPosition(sound, 0);
    soundPlay(sound, 0);
    EXPECT_TRUE(soundPlaying(sound));
    releaseSound(sound);

    // Every call accepts nullptr as a no-op. The queries report kVolumeMin, status 0 and not
    // playing.
    restartSound(nullptr);
    EXPECT_EQ(releaseSound(nullptr), 0);
    soundPlay(nullptr, 0);
    soundStop(nullptr);
    soundSetPosition(nullptr, 0);
    soundSetVolume(nullptr, 0);
    soundSetFrequency(nullptr, 22050);
    EXPECT_EQ(soundVolume(nullptr), platform::kVolumeMin);
    EXPECT_EQ(soundStatus(nullptr), 0u);
    EXPECT_FALSE(soundPlaying(nullptr));
}

TEST_F(SoundTest, WithoutADeviceNothingLoads) {
    wavfix::Wave wave;
    wave.data = ramp(100);
    const std::string path = put("N.WAV", wave.bytes());
    releaseSoundDevice();
    EXPECT_EQ(soundDevice, nullptr);
    EXPECT_EQ(loadWave(path.c_str()), nullptr);
}

// The buffer is still looping when the device goes, and its release must still return 0.
TEST_F(SoundTest, ABufferReleasedAfterTheDeviceIsStillFreedSafely) {
    wavfix::Wave wave;
    wave.data = ramp(100);
    SoundBuffer* sound = loadWave(put("D.WAV", wave.bytes()).c_str());
    ASSERT_NE(sound, nullptr);
    soundPlay(sound, platform::kPlayLooping);
    releaseSoundDevice();
    EXPECT_EQ(releaseSound(sound), 0);
}

}  // namespace
