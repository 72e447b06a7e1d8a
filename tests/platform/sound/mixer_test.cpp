// The mixer as a player hears it: buffers are written through locks, played, and the mixed
// output is pulled directly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/wav_fixture.h"
#include "platform/sound/sound_capture.h"
#include "platform/sound/sound_device.h"

using namespace platform;

namespace {

// Each test gets a fresh SoundPull and a freshly opened device. Members are built in declaration
// order, so `pull` exists before `SoundDevice::open()` runs and is destroyed only after `device`.
class MixerTest : public ::testing::Test {
protected:
    SoundPull pull;
    std::unique_ptr<SoundDevice> device = SoundDevice::open();

    // Makes a buffer exactly as long as `bytes` and fills it through one lock over the whole
    // buffer. It returns nullptr only after a failed expectation has already been recorded.
    OwnedAudioBuffer makeBuffer(const PcmFormat& format, const std::string& bytes) {
        OwnedAudioBuffer b(device->createBuffer(format, static_cast<uint32_t>(bytes.size()), 0xE2));
        EXPECT_NE(b, nullptr);
        if (!b) return nullptr;
        void *r1, *r2;
        uint32_t n1, n2;
        EXPECT_EQ(b->lock(0, b->size(), &r1, &n1, &r2, &n2, 0), kSoundOk);
        // A lock from offset 0 over the full size does not wrap, so all the bytes go into the
        // first region; the second region is left unused.
        std::memcpy(r1, bytes.data(), n1);
        EXPECT_EQ(b->unlock(r1, n1, r2, n2), kSoundOk);
        return b;
    }

    // The mixed output is always interleaved 16-bit stereo, whatever the buffers' formats. For
    // example, 1000 frames come back as 2000 samples, left at even indices and right at odd ones.
    std::vector<int16_t> pullFrames(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        pullSound(out.data(), frames);
        return out;
    }
};

// blockAlign is the bytes per frame and avgBytesPerSec is the rate times that. For example, 2
// channels of 16 bits give 4 bytes per frame and 44100 × 4 = 176400 bytes per second. formatTag
// keeps PcmFormat's default unless a caller overrides it.
PcmFormat format(uint16_t channels, uint16_t bits, uint32_t rate) {
    PcmFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// With the pulled device open and no buffer playing, every one of the 1000 frames pulled must be
// exactly zero.
TEST_F(MixerTest, PullsWithoutSdlAndIsSilentWithNothingPlaying) {
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->pulled());
    auto out = pullFrames(1000);
    EXPECT_EQ(wavfix::peak(out, 0, 1000), 0);
}

// Left carries i and right carries -i. At the buffer's own rate, frame i of the output must equal
// frame i of the input; every 97th frame is checked.
TEST_F(MixerTest, SameRateSixteenBitStereoComesOutUnchanged) {
    auto bytes = wavfix::frames16(4410, 2, [](size_t i, int c) { return c == 0 ? int(i) : -int(i); });
    OwnedAudioBuffer b = makeBuffer(format(2, 16, 44100), bytes);
    ASSERT_EQ(b->play(0), kSoundOk);
    auto out = pullFrames(4410);
    for (int i = 0; i < 4410; i += 97) {
        EXPECT_EQ(out[2 * i], i);
        EXPECT_EQ(out[2 * i + 1], -i);
    }
}

// A sine has two zero crossings per period, so one second of 441 Hz gives 882. Playing at 88200
// doubles that count and playing at 22050 halves it. kFrequencyOriginal brings back the buffer's
// own 44100, and 50 is refused.
TEST_F(MixerTest, FrequencyChangeIsHeardAsPitch) {
    // One second of 441 Hz at 44100 Hz, looped.
    OwnedAudioBuffer b = makeBuffer(format(1, 16, 44100), wavfix::sine16(44100, 1, 441, 44100, 10000));
    b->play(kPlayLooping);
    auto normal = pullFrames(44100);
    ASSERT_EQ(b->setFrequency(88200), kSoundOk);
    auto doubled = pullFrames(44100);
    ASSERT_EQ(b->setFrequency(22050), kSoundOk);
    auto halved = pullFrames(44100);
    const int base = wavfix::zeroCrossings(normal, 0, 44100);
    EXPECT_NEAR(base, 882, 2);
    EXPECT_NEAR(wavfix::zeroCrossings(doubled, 0, 44100), 2 * base, 4);
    EXPECT_NEAR(wavfix::zeroCrossings(halved, 0, 44100), base / 2, 2);
    uint32_t frequency = 0;
    b->getFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(b->setFrequency(kFrequencyOriginal), kSoundOk);
    b->getFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_EQ(b->setFrequency(50), kSoundInvalidParam);
}

// Volume is in hundredths of a decibel: -600 is 10^(-6/20) ≈ 0.501, -2000 is 0.1, and -10000 is
// silence. Each case's buffer is reset before the next one is made. Anything above 0 or below
// -10000 is refused.
TEST_F(MixerTest, VolumeInHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        double ratio;
    };
    const Case cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {-10000, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        OwnedAudioBuffer b = makeBuffer(format(2, 16, 44100), wavfix::sine16(4410, 2, 441, 44100, 20000));
        ASSERT_EQ(b->setVolume(c.volume), kSoundOk);
        b->play(0);
        auto out = pullFrames(4410);
        EXPECT_NEAR(wavfix::peak(out, 0, 4410) / 20000.0, c.ratio, 0.005);
        b.reset();
    }
    OwnedAudioBuffer b = makeBuffer(format(1, 8, 22050), std::string(100, '\x80'));
    EXPECT_EQ(b->setVolume(1), kSoundInvalidParam);
    EXPECT_EQ(b->setVolume(-10001), kSoundInvalidParam);
}

// A mono source feeds both sides. Full right pan leaves the left channel at 0 and the right at the
// source's full 20000.
TEST_F(MixerTest, PanTurnsTheOtherSideDown) {
    OwnedAudioBuffer b = makeBuffer(format(1, 16, 44100), wavfix::sine16(4410, 1, 441, 44100, 20000));
    b->setPan(kPanRight);
    b->play(0);
    auto out = pullFrames(4410);
    EXPECT_EQ(wavfix::peak(out, 0, 4410, 0), 0);
    EXPECT_NEAR(wavfix::peak(out, 0, 4410, 1), 20000, 2);
}

// Unsigned 8-bit samples are centred on 0x80. 0x80 comes out as 0, and 0xFF is 127 above centre,
// scaled by 256 to 32512. out[2] and out[3] are both channels of frame 1.
TEST_F(MixerTest, EightBitIsCentredOn128) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i % 2 ? 0xFF : 0x80);
    OwnedAudioBuffer b = makeBuffer(format(1, 8, 44100), bytes);
    b->play(0);
    auto out = pullFrames(100);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 127 * 256);
    EXPECT_EQ(out[3], 127 * 256);
}

// Both buffers are 1000 frames and 2500 are pulled. The play-once buffer has stopped, so its
// status is 0. The looping one is at 2500 mod 1000 = 500 frames, which is 500 × 4 = 2000 bytes.
TEST_F(MixerTest, PlayOnceStopsAtTheEndLoopingGoesOn) {
    OwnedAudioBuffer once = makeBuffer(format(2, 16, 44100), wavfix::sine16(1000, 2, 441, 44100, 1000));
    OwnedAudioBuffer looped = makeBuffer(format(2, 16, 44100), wavfix::sine16(1000, 2, 441, 44100, 1000));
    once->play(0);
    looped->play(kPlayLooping);
    uint32_t status = 0;
    looped->getStatus(&status);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
    pullFrames(2500);
    once->getStatus(&status);
    EXPECT_EQ(status, 0u);
    looped->getStatus(&status);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
    uint32_t cursor = 0;
    looped->getCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 500u * 4);
    looped->stop();
    looped->getStatus(&status);
    EXPECT_EQ(status, 0u);
}

// 1000 samples at 44100 are ten 100-sample periods of 441 Hz. At 31337 the pitch is about 313 Hz,
// so a 20000-amplitude sine steps at most about 20000 × 2π × 313 / 44100 ≈ 893 per sample. Any
// jump at the wrap that is larger than that fails the 1000 bound.
TEST_F(MixerTest, NoClickWhereALoopWraps) {
    // Exactly ten periods, played at an odd rate so the wrap falls between samples.
    OwnedAudioBuffer b = makeBuffer(format(1, 16, 44100), wavfix::sine16(1000, 1, 441, 44100, 20000));
    b->setFrequency(31337);
    b->play(kPlayLooping);
    auto out = pullFrames(20000);
    // A 441 Hz sine at this pitch moves at most ~900 per output sample.
    int worst = 0;
    for (size_t i = 1; i < 20000; ++i) worst = std::max(worst, std::abs(out[2 * i] - out[2 * i - 2]));
    EXPECT_LT(worst, 1000);
}

// The 400-byte buffer holds 100 stereo frames. A 16-byte lock at 392 gives 8 bytes at the end
// (frames 98–99, output samples 196–199) and 8 wrapped to the start (samples 0–3).
TEST_F(MixerTest, LockAcrossTheEndGivesTwoRegions) {
    OwnedAudioBuffer b(device->createBuffer(format(2, 16, 44100), 400, 0));
    void *r1, *r2;
    uint32_t n1, n2;
    ASSERT_EQ(b->lock(392, 16, &r1, &n1, &r2, &n2, 0), kSoundOk);
    EXPECT_EQ(n1, 8u);
    EXPECT_EQ(n2, 8u);
    ASSERT_NE(r2, nullptr);
    const int16_t tail[4] = {1, 2, 3, 4}, head[4] = {5, 6, 7, 8};
    std::memcpy(r1, tail, 8);
    std::memcpy(r2, head, 8);
    // A second lock while one is out is refused.
    void *x1, *x2;
    uint32_t m1, m2;
    EXPECT_NE(b->lock(0, 4, &x1, &m1, &x2, &m2, 0), kSoundOk);
    ASSERT_EQ(b->unlock(r1, n1, r2, n2), kSoundOk);
    b->play(0);
    auto out = pullFrames(100);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[3], 8);
    EXPECT_EQ(out[196], 1);
    EXPECT_EQ(out[199], 4);
    // Out of range.
    EXPECT_NE(b->lock(400, 4, &r1, &n1, &r2, &n2, 0), kSoundOk);
    EXPECT_NE(b->lock(0, 401, &r1, &n1, &r2, &n2, 0), kSoundOk);
}

// Each case reports its outcome both as the returned buffer and through the result out-parameter,
// and the two must agree with `ok`.
TEST_F(MixerTest, OnlyPlayableFormatsMakeBuffers) {
    struct Case {
        const char* what;
        PcmFormat f;
        uint32_t bytes;
        bool ok;
    };
    PcmFormat adpcm = format(2, 16, 44100);
    adpcm.formatTag = 2;
    PcmFormat badAlign = format(2, 16, 44100);
    badAlign.blockAlign = 3;
    const Case cases[] = {
        {"16-bit stereo", format(2, 16, 44100), 400, true},
        {"8-bit mono 11025", format(1, 8, 11025), 4, true},
        {"ADPCM", adpcm, 400, false},
        {"24-bit", format(2, 24, 44100), 600, false},
        {"six channels", format(6, 16, 44100), 1200, false},
        {"block align wrong", badAlign, 400, false},
        {"rate zero", format(1, 8, 0), 100, false},
        {"too small", format(1, 8, 22050), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t result = 1;
        OwnedAudioBuffer b(device->createBuffer(c.f, c.bytes, 0, &result));
        EXPECT_EQ(b != nullptr, c.ok);
        EXPECT_EQ(result == kSoundOk, c.ok);
    }
}

// The device is dropped while a looping buffer still plays. The pulled-device count falls to 0,
// yet the buffer still answers calls. Once taken out of its owner, the buffer's own release
// returns 0.
TEST_F(MixerTest, BuffersOutliveTheirDevice) {
    OwnedAudioBuffer b = makeBuffer(format(2, 16, 44100), wavfix::sine16(100, 2, 441, 44100, 1000));
    b->play(kPlayLooping);
    device.reset();
    EXPECT_EQ(pulledDeviceCount(), 0);
    uint32_t status = 0;
    EXPECT_EQ(b->getStatus(&status), kSoundOk);
    EXPECT_EQ(b.release()->release(), 0);
}

// Buffers on two open devices are summed: 1000 + 234 = 1234 on both channels. out[99] is the right
// sample of frame 49.
TEST_F(MixerTest, TwoOpenDevicesAreHeardTogether) {
    auto second = SoundDevice::open();  // the movie's own device beside the game's
    ASSERT_TRUE(second && second->pulled());
    OwnedAudioBuffer a = makeBuffer(format(2, 16, 44100), wavfix::frames16(100, 2, [](size_t, int) { return 1000; }));
    OwnedAudioBuffer b(second->createBuffer(format(2, 16, 44100), 400, 0));
    void *r1, *r2;
    uint32_t n1, n2;
    b->lock(0, 400, &r1, &n1, &r2, &n2, 0);
    std::string bytes = wavfix::frames16(100, 2, [](size_t, int) { return 234; });
    std::memcpy(r1, bytes.data(), n1);
    b->unlock(r1, n1, r2, n2);
    a->play(0);
    b->play(0);
    EXPECT_EQ(pulledDeviceCount(), 2);
    auto out = pullFrames(50);
    EXPECT_EQ(out[0], 1234);
    EXPECT_EQ(out[99], 1234);
}

// With the virtual clock advanced by 3, the capture must hold 44100 × 1003 / 1000 frames, which is
// 44232 in integer arithmetic.
TEST(SoundCaptureTest, PullsAsMuchAsTheVirtualClockMoves) {
    VirtualClock clock(5000);
    SoundCapture capture(clock);
    auto device = SoundDevice::open();
    ASSERT_TRUE(device && device->pulled());
    capture.run(1000, 7);
    clock.advance(3);
    EXPECT_EQ(capture.frames(), 44100u * 1003 / 1000);
}

}  // namespace
