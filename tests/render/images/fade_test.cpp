// The cross-fade: its levels, step counts and timing, and the blend routines per format.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/surface/surface.h"
#include "platform/testhost/test_host.h"
#include "render/blend_rows.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/surfaces.h"

namespace {

using platform::PixelFormat;

// Exercises the cross-fade and the blend routines beneath it on a test host whose window reports
// every presented frame. FadeTest::start opens a display of the given depth, picks the blend
// routines with or without vector kernels, and records for each frame the pixels at (1,0) and
// (0,0) with the frame's tick, so a test can tell the two checkerboard halves apart and measure
// timing. The full form blends the whole rectangle at rising levels; the checkerboard form blends
// alternating halves; both end with an exact copy of the source. Other tests compare blendRect,
// blendHalf and copyHalf against blendChannel and scalar kernels against vector ones.
struct Sample {
    uint32_t odd;   // pixel (1, 0): x + y odd
    uint32_t even;  // pixel (0, 0): x + y even
    uint32_t tick;
};

class FadeTest : public ::testing::Test {
protected:
    void start(int bits, int allowVector) {
        ASSERT_EQ(startDirectDraw(bits, 0), 1);
        prepareBlends(allowVector);
        // Every presented frame appends one sample and replaces last, so samples.size() counts
        // frames.
        host.window().onFrame = [this](const platform::CapturedFrame& f) {
            samples.push_back({f.at(1, 0), f.at(0, 0), f.tick});
            last = f;
        };
    }
    void TearDown() override {
        host.window().onFrame = nullptr;
        releaseDisplay();
        // Tests that switch vector kernels off would otherwise leave that choice for the next
        // test.
        blendrows::useVector(true);
    }
    // What the screen shows for a level when fading from black to (200, 100, 40).
    static uint32_t shown(int level) {
        // Packs the blend of 200, 100 and 40 against black into 0xRRGGBB; level 0 is plain black.
        if (level == 0) return 0;
        return (blendChannel(200, 0, level) << 16) | (blendChannel(100, 0, level) << 8) |
               blendChannel(40, 0, level);
    }

    platform::TestHost host;
    std::vector<Sample> samples;
    platform::CapturedFrame last;
};

TEST_F(FadeTest, FullFormShowsTwentySixLevelsThenTheExactSource) {
    // Without the vector unit the fade uses the checkerboard, so the full-form counts below would
    // not hold.
    if (!blendrows::vectorUnit()) GTEST_SKIP() << "no vector unit: the fade uses the checkerboard";
    start(32, 1);
    ASSERT_EQ(blendPrimitives().mmx, 1);
    Surface* source = createSurface(640, 480, 1);
    fillSurface(source, 0xC86428);
    uint32_t begin = host.clock().tickCount();
    crossFade(primarySurface(), 0, 0, source, 0, 0, 640, 480, 100, 1);
    uint32_t elapsed = host.clock().tickCount() - begin;

    std::vector<int> levels;
    // Thirteen passes (2, 10, ..., 98) each add level and level + 2, giving 26 levels ending at
    // 100.
    for (int level = 2; level < 100; level += 8) {
        levels.push_back(level);
        levels.push_back(level + 2);
    }
    ASSERT_EQ(levels.size(), 26u);
    EXPECT_EQ(levels.back(), 100);
    ASSERT_EQ(samples.size(), 27u);  // 26 steps and the final copy
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(samples[i].even, shown(levels[i])) << "step " << i;
        EXPECT_EQ(samples[i].odd, shown(levels[i])) << "step " << i;
        // Step i may appear no earlier than 100 ticks per step after the start, matching the delay
        // of 100 passed to crossFade.
        EXPECT_GE(samples[i].tick - begin, 100u * i) << "step " << i;
    }
    EXPECT_EQ(samples.back().even, 0xC86428u);
    // 26 steps of at least 100 ticks each give the 2600 lower bound.
    EXPECT_GE(elapsed, 2600u);
    releaseSurface(source);
}

TEST_F(FadeTest, CheckerboardShowsTenHalfStepsThenTheExactSource) {
    start(16, 0);
    ASSERT_EQ(blendPrimitives().mmx, 0);
    Surface* source = createSurface(640, 480, 1);
    fillSurface(source, colourToPixel(source, 0x286496));  // R 0x96, G 0x64, B 0x28
    uint32_t begin = host.clock().tickCount();
    crossFade(primarySurface(), 0, 0, source, 0, 0, 640, 480, 100, 0);
    uint32_t elapsed = host.clock().tickCount() - begin;

    ASSERT_EQ(samples.size(), 11u);
    // Reduces each 8-bit channel to 5 or 6 bits (0x96>>3 = 18, 0x64>>2 = 25, 0x28>>3 = 5), blends
    // against black and unpacks the 5-6-5 pixel to the frame's 24-bit form.
    auto expect565 = [](int level) {
        uint32_t r = blendChannel(0x96 >> 3, 0, level), g = blendChannel(0x64 >> 2, 0, level),
                 b = blendChannel(0x28 >> 3, 0, level);
        return platform::unpackRgb(PixelFormat::Rgb565, (r << 11) | (g << 5) | b);
    };
    int odd = 0, even = 0;  // the level each half of the screen shows
    size_t i = 0;
    // Levels 5, 25, 45, 65, 85: each pass first raises the odd half to level, then the even half
    // to level + 5, so ten half-steps plus the final copy give 11 frames; the even half stays
    // black until the second frame.
    for (int level = 5; level < 100; level += 20) {
        odd = level;
        EXPECT_EQ(samples[i].odd, expect565(odd)) << "half-step " << i;
        EXPECT_EQ(samples[i].even, even ? expect565(even) : 0u) << "half-step " << i;
        ++i;
        even = level + 5;
        EXPECT_EQ(samples[i].odd, expect565(odd)) << "half-step " << i;
        EXPECT_EQ(samples[i].even, expect565(even)) << "half-step " << i;
        ++i;
    }
    EXPECT_EQ(even, 90);
    // The last frame equals the source read back and unpacked, not a blended value.
    EXPECT_EQ(samples.back().even, platform::unpackRgb(PixelFormat::Rgb565, platform::readPixel(source, 0, 0)));
    EXPECT_GE(elapsed, 4000u);
    releaseSurface(source);
}

TEST_F(FadeTest, EndsWithTheSourceExactlyOnEveryDepth) {
    for (int bits : {16, 24, 32}) {
        for (int full : {0, 1}) {
            start(bits, 1);
            Surface* source = createSurface(640, 480, 1);
            // A different seed per depth and form gives each run its own random picture.
            std::mt19937 random(bits * 7 + full);
            uint8_t* p = lockSurface(source);
            for (size_t k = 0; k < source->memory.size(); ++k) p[k] = static_cast<uint8_t>(random());
            if (bits == 32) {
                // The fourth byte of every 32-bit pixel is cleared because the final check
                // compares whole memory, those bytes included.
                for (size_t k = 3; k < source->memory.size(); k += 4) p[k] = 0;
            }
            unlockSurface(source);
            // The screen starts from a different picture, so equality afterwards shows the fade
            // replaced every byte.
            fillSurface(primarySurface(), 0x1234);
            crossFade(primarySurface(), 0, 0, source, 0, 0, 640, 480, 10, full);
            EXPECT_EQ(primarySurface()->memory, source->memory) << bits << " bits, full " << full;
            releaseSurface(source);
            // The display is released every round because start opens it again at the next depth.
            releaseDisplay();
        }
    }
}

TEST_F(FadeTest, WithoutWorkSurfacesTheOldPictureStays) {
    start(32, 1);
    Surface* screen = platform::makeSurface(64, 16, PixelFormat::Xrgb8888);
    Surface* source = platform::makeSurface(64, 16, PixelFormat::Xrgb8888);
    platform::fillRect(screen, 0, 0, 64, 16, 0x101010);
    platform::fillRect(source, 0, 0, 64, 16, 0xFFFFFF);
    releaseDisplay();  // no display: the work surfaces cannot be made
    crossFade(screen, 0, 0, source, 0, 0, 64, 16, 10, 1);
    // The fade returns without touching the screen.
    EXPECT_EQ(platform::readPixel(screen, 5, 5), 0x101010u);
    platform::destroySurface(screen);
    platform::destroySurface(source);
}

TEST_F(FadeTest, NoRoutinesWithoutADisplayFormat) {
    prepareBlends(1);  // no mode active: no depth the blends know
    EXPECT_EQ(blendPrimitives().blendRect, nullptr);
    EXPECT_EQ(blendPrimitives().blendHalf, nullptr);
    EXPECT_EQ(blendPrimitives().copyHalf, nullptr);
}

TEST_F(FadeTest, HalfBlendAtLevelHundredCopiesTheSource) {
    start(24, 0);
    Surface* dst = createSurface(32, 4, 1);
    Surface* src = createSurface(32, 4, 1);
    fillSurface(src, 0xABCDEF);
    // Only phase 0 is given, yet the whole rectangle must equal the source, so at level 100
    // blendHalf writes every pixel, not one half.
    blendHalf(dst, 0, 0, src, 0, 0, 32, 4, 100, 0);
    EXPECT_EQ(dst->memory, src->memory);
    releaseSurface(dst);
    releaseSurface(src);
}

// Per channel on 5-6-5, at levels 0, 100 and in the middle.
TEST_F(FadeTest, BlendFormulaPerChannelOnFiveSixFive) {
    start(16, 1);
    // Pairs set one side all-on against all-off, each channel against its complement, and mixed
    // values; 64 pixels repeat the eight pairs so vector kernels see full runs.
    const uint16_t pairs[][2] = {{0xFFFF, 0x0000}, {0x0000, 0xFFFF}, {0xF800, 0x07FF},
                                 {0x07E0, 0xF81F}, {0x001F, 0xFFE0}, {0x8410, 0x4208},
                                 {0x1234, 0xFEDC}, {0xA5A5, 0x5A5A}};
    // 33 and 99 check rounding between the exact ends 0 and 100.
    for (int level : {0, 50, 100, 33, 99}) {
        for (bool vector : {false, true}) {
            blendrows::useVector(vector);
            Surface* dst = createSurface(64, 1, 1);
            Surface* src = createSurface(64, 1, 1);
            for (int x = 0; x < 64; ++x) {
                platform::writePixel(src, x, 0, pairs[x % 8][0]);
                platform::writePixel(dst, x, 0, pairs[x % 8][1]);
            }
            // src holds the first value of each pair and dst the second; level 0 must leave d and
            // level 100 give s.
            blendRect(dst, 0, 0, src, SourceRect{0, 0, 64, 1}, level);
            for (int x = 0; x < 64; ++x) {
                uint32_t s = pairs[x % 8][0], d = pairs[x % 8][1];
                // Red is the top 5 bits, green the middle 6 and blue the low 5, each blended on
                // its own.
                uint32_t r = blendChannel(s >> 11, d >> 11, level);
                uint32_t g = blendChannel((s >> 5) & 63, (d >> 5) & 63, level);
                uint32_t b = blendChannel(s & 31, d & 31, level);
                ASSERT_EQ(platform::readPixel(dst, x, 0), (r << 11) | (g << 5) | b)
                    << "level " << level << " x " << x << " vector " << vector;
                if (level == 0) {
                    ASSERT_EQ(platform::readPixel(dst, x, 0), d);
                }
                if (level == 100) {
                    ASSERT_EQ(platform::readPixel(dst, x, 0), s);
                }
            }
            releaseSurface(dst);
            releaseSurface(src);
        }
    }
}

// The vector kernels give the scalar results on every format, phase and odd width.
TEST_F(FadeTest, VectorKernelsMatchTheScalarOnes) {
    for (int bits : {16, 24, 32}) {
        start(bits, 1);
        std::mt19937 random(bits);
        // Width 77 is odd, so every row leaves pixels the kernels must handle one at a time or in
        // a short tail.
        const int w = 77, h = 5;
        Surface* src = createSurface(w, h, 1);
        Surface* base = createSurface(w, h, 1);
        // Source and base are random; each run copies base into dst, so both kernel paths start
        // from identical bytes.
        for (auto* s : {src, base}) {
            for (auto& byte : s->memory) byte = static_cast<uint8_t>(random());
        }
        // Operations: blendRect, blendHalf on phase 0 and 1 at different levels, copyHalf on phase
        // 0 and 1.
        for (int op = 0; op < 5; ++op) {
            std::vector<uint8_t> results[2];
            for (int vector = 0; vector < 2; ++vector) {
                blendrows::useVector(vector != 0);
                Surface* dst = createSurface(w, h, 1);
                dst->memory = base->memory;
                switch (op) {
                    case 0: blendRect(dst, 0, 0, src, SourceRect{0, 0, w, h}, 37); break;
                    case 1: blendHalf(dst, 0, 0, src, 0, 0, w, h, 45, 0); break;
                    case 2: blendHalf(dst, 0, 0, src, 0, 0, w, h, 70, 1); break;
                    case 3: copyHalf(dst, 0, 0, src, 0, 0, w, h, 0); break;
                    case 4: copyHalf(dst, 0, 0, src, 0, 0, w, h, 1); break;
                }
                results[vector] = dst->memory;
                releaseSurface(dst);
            }
            EXPECT_EQ(results[0], results[1]) << bits << " bits, operation " << op;
        }
        releaseSurface(src);
        releaseSurface(base);
        releaseDisplay();
    }
}

TEST_F(FadeTest, HalfPhasesSplitTheRectangleLikeACheckerboard) {
    start(32, 0);
    Surface* dst = createSurface(20, 4, 1);
    Surface* src = createSurface(20, 4, 1);
    fillSurface(src, 0xFFFFFF);
    // Phase 0 copies only pixels where x + y is odd; phase 1 then supplies the rest, completing
    // the source.
    copyHalf(dst, 0, 0, src, 0, 0, 20, 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 20; ++x) {
            // A new surface reads back 0, which these expectations rely on for the untouched half.
            EXPECT_EQ(platform::readPixel(dst, x, y), (x + y) % 2 ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    }
    copyHalf(dst, 0, 0, src, 0, 0, 20, 4, 1);
    EXPECT_EQ(dst->memory, src->memory);
    releaseSurface(dst);
    releaseSurface(src);
}

// A picture in another format (made in another display mode) is blended and copied on the
// same half of the checkerboard as one in the screen's.
TEST_F(FadeTest, HalfPhasesTakeTheSamePixelsWhateverTheSourceFormat) {
    start(32, 0);
    for (PixelFormat format : {PixelFormat::Xrgb8888, PixelFormat::Rgb565}) {
        for (int phase : {0, 1}) {
            for (bool blend : {false, true}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " phase " +
                             std::to_string(phase) + (blend ? " blend" : " copy"));
                // The source is made directly in the looped format, which may differ from the
                // screen's 32-bit one.
                Surface* src = platform::makeSurface(20, 4, format);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 20; ++x)
                        platform::writePixel(src, x, y, platform::packRgb(format, 255, 255, 255));
                Surface* dst = createSurface(20, 4, 1);
                if (blend) blendHalf(dst, 0, 0, src, 0, 0, 20, 4, 50, phase);
                else copyHalf(dst, 0, 0, src, 0, 0, 20, 4, phase);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 20; ++x)
                        ASSERT_EQ(platform::readPixel(dst, x, y) != 0, (x + y + phase) % 2 == 1)
                            << x << "," << y;
                releaseSurface(dst);
                platform::destroySurface(src);
            }
        }
    }
}

}  // namespace
