#include "platform/surface/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/testhost/test_host.h"

using platform::PixelFormat;

namespace {

// `name` becomes the test-name suffix through the generator in `INSTANTIATE_TEST_SUITE_P`.
struct FormatCase {
    PixelFormat format;
    const char* name;
};

const FormatCase kFormats[] = {
    {PixelFormat::Rgb565, "565"},
    {PixelFormat::Rgb888, "24bit"},
    {PixelFormat::Xrgb8888, "32bit"},
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    PixelFormat format() const { return GetParam().format; }
    // Packs through the format under test, so expected values are in the same form that
    // `readPixel` returns for it.
    uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) const { return platform::packRgb(format(), r, g, b); }
};

TEST_P(EveryFormat, KeyedCopyLeavesBlackSourcePixelsOut) {
    Surface* src = platform::makeSurface(4, 2, format());
    Surface* dst = platform::makeSurface(4, 2, format());
    ASSERT_TRUE(src && dst);
    // In 565, (8, 4, 8) keeps one step in each channel, unlike (7, 3, 7), which packs to 0 (see
    // `FiveSixFiveTruncatesAndWidens`), so `nearBlack` stays non-black in every format.
    const uint32_t red = rgb(255, 0, 0), grey = rgb(80, 80, 80), nearBlack = rgb(8, 4, 8);
    platform::fillRect(dst, 0, 0, 4, 2, grey);
    platform::writePixel(src, 1, 0, red);
    platform::writePixel(src, 3, 1, nearBlack);  // not black: must be copied
    // With the key on, source pixels equal to 0 are skipped. `src` (0, 0) and (2, 1) were never
    // written and stay black, so `dst` keeps its grey there.
    ASSERT_TRUE(platform::copyRect(dst, 0, 0, src, 0, 0, 4, 2, true));
    EXPECT_EQ(platform::readPixel(dst, 0, 0), grey);
    EXPECT_EQ(platform::readPixel(dst, 1, 0), red);
    EXPECT_EQ(platform::readPixel(dst, 3, 1), nearBlack);
    EXPECT_EQ(platform::readPixel(dst, 2, 1), grey);
    // Unkeyed, black is copied like any colour.
    platform::copyRect(dst, 0, 0, src, 0, 0, 4, 2, false);
    // `src` (0, 0) is still black, and without the key it overwrites the grey.
    EXPECT_EQ(platform::readPixel(dst, 0, 0), 0u);
    platform::destroySurface(src);
    platform::destroySurface(dst);
}

TEST_P(EveryFormat, CopyWithinOneSurfaceScrollsBothWays) {
    Surface* s = platform::makeSurface(3, 6, format());
    // Each row gets its own blue, 8, 16 and so on up to 48. Steps of 8 survive the 5 blue bits of
    // 565, so all six rows stay distinct in every format.
    for (int y = 0; y < 6; ++y) platform::fillRect(s, 0, y, 3, 1, rgb(0, 0, 8 * (y + 1)));
    std::vector<uint32_t> rows;
    for (int y = 0; y < 6; ++y) rows.push_back(platform::readPixel(s, 1, y));
    // Up by two rows (the text window's scroll), then down by two.
    platform::copyRect(s, 0, 0, s, 0, 2, 3, 4, false);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(platform::readPixel(s, 2, y), rows[y + 2]) << y;
    // After the first copy, rows 0 to 3 hold the original rows 2 to 5. Copying them onto rows 2 to
    // 5 restores the original rows 2 to 5, which is correct only if the copy runs bottom-up over
    // the overlap.
    platform::copyRect(s, 0, 2, s, 0, 0, 3, 4, false);
    for (int y = 2; y < 6; ++y) EXPECT_EQ(platform::readPixel(s, 0, y), rows[y]) << y;
    platform::destroySurface(s);
}

TEST_P(EveryFormat, RectanglesAreClippedToBothSurfaces) {
    Surface* src = platform::makeSurface(4, 4, format());
    Surface* dst = platform::makeSurface(4, 4, format());
    // Clipped to the 4 x 4 surface, the fill covers all of it.
    platform::fillRect(src, -10, -10, 100, 100, rgb(255, 255, 255));
    EXPECT_EQ(platform::readPixel(src, 3, 3), rgb(255, 255, 255));
    // Part of the source rectangle lies outside the source, part of the target outside dst:
    // source (0, 0) still lands on (2, 2).
    EXPECT_TRUE(platform::copyRect(dst, 1, 1, src, -1, -1, 8, 8, false));
    EXPECT_EQ(platform::readPixel(dst, 2, 2), rgb(255, 255, 255));
    EXPECT_EQ(platform::readPixel(dst, 3, 3), rgb(255, 255, 255));
    EXPECT_EQ(platform::readPixel(dst, 1, 1), 0u);
    // Source columns 0 and 1 would land on target 4 and 5, both past the 4-wide surface, so
    // nothing is left to copy and the call returns false.
    EXPECT_FALSE(platform::copyRect(dst, 2, 2, src, -2, -2, 4, 4, false));
    // x = 4 is already past the right edge of a 4-wide target.
    EXPECT_FALSE(platform::copyRect(dst, 4, 0, src, 0, 0, 2, 2, false));
    // A zero-width copy is refused, as is the negative-width fill on the next line.
    EXPECT_FALSE(platform::copyRect(dst, 0, 0, src, 0, 0, 0, 2, false));
    EXPECT_FALSE(platform::fillRect(dst, 0, 0, -1, 3, 0));
    platform::destroySurface(src);
    platform::destroySurface(dst);
}

TEST_P(EveryFormat, RowsAreWidthTimesBytesApart) {
    // The width of 13 is odd, so any row padding would make `pitch` differ from width times bytes
    // per pixel.
    Surface* s = platform::makeSurface(13, 3, format());
    EXPECT_EQ(s->pitch, 13 * platform::bytesPerPixel(format()));
    uint8_t* p = platform::lockPixels(s);
    ASSERT_NE(p, nullptr);
    // `locks` counts open locks; `unlockPixels` takes it back to 0.
    EXPECT_EQ(s->locks, 1);
    platform::unlockPixels(s);
    EXPECT_EQ(s->locks, 0);
    platform::destroySurface(s);
}

TEST_P(EveryFormat, CoverageBlendsTowardsTheColour) {
    Surface* s = platform::makeSurface(3, 1, format());
    const uint8_t coverage[3] = {0, 128, 255};
    // Coverage 0 leaves the pixel black, 255 gives the full colour, and 128 gives about half.
    platform::blendCoverage(s, 0, 0, coverage, 3, 1, 3, 0xFFFFFF);
    EXPECT_EQ(platform::readPixel(s, 0, 0), 0u);
    EXPECT_EQ(platform::readPixel(s, 2, 0), rgb(255, 255, 255));
    uint32_t middle = platform::unpackRgb(format(), platform::readPixel(s, 1, 0));
    // `unpackRgb` returns 0xRRGGBB, so the low byte is blue. The tolerance of 8 allows for the
    // coarse blue steps in 565.
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 128, 8);
    platform::destroySurface(s);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Surface, MixedFormatCopyConverts) {
    Surface* s16 = platform::makeSurface(2, 1, PixelFormat::Rgb565);
    Surface* s32 = platform::makeSurface(2, 1, PixelFormat::Xrgb8888);
    // `copyRect` converts between formats through RGB: 0xFF8000 in the 32-bit surface becomes the
    // 565 packing of (255, 128, 0).
    platform::writePixel(s32, 0, 0, 0xFF8000);
    platform::copyRect(s16, 0, 0, s32, 0, 0, 2, 1, false);
    EXPECT_EQ(platform::readPixel(s16, 0, 0), platform::packRgb(PixelFormat::Rgb565, 255, 128, 0));
    platform::destroySurface(s16);
    platform::destroySurface(s32);
}

TEST(Surface, RefusesUnusableSizes) {
    EXPECT_EQ(platform::makeSurface(0, 10, PixelFormat::Rgb565), nullptr);
    EXPECT_EQ(platform::makeSurface(10, -1, PixelFormat::Rgb565), nullptr);
    // Width and height must both be positive, and a very large width is refused as well.
    EXPECT_EQ(platform::makeSurface(100000, 10, PixelFormat::Rgb565), nullptr);
    // A null surface is accepted and ignored.
    platform::destroySurface(nullptr);
}

TEST(Surface, FiveSixFiveTruncatesAndWidens) {
    EXPECT_EQ(platform::packRgb(PixelFormat::Rgb565, 255, 255, 255), 0xFFFFu);
    EXPECT_EQ(platform::packRgb(PixelFormat::Rgb565, 7, 3, 7), 0u);
    EXPECT_EQ(platform::unpackRgb(PixelFormat::Rgb565, 0xFFFF), 0xFFFFFFu);
    // Widening maps the full 5-bit red to 0xFF rather than 0xF8, and 0xFFFF back to pure white.
    EXPECT_EQ(platform::unpackRgb(PixelFormat::Rgb565, 0xF800), 0xFF0000u);
}

TEST(Screen, ChangesToThePrimaryShowAtOnce) {
    platform::TestHost host;
    // `false` opens the screen without a flip chain, so `flipScreen` does nothing here.
    ASSERT_TRUE(platform::openScreen(PixelFormat::Rgb565, false));
    Surface* primary = platform::screenPrimary();
    Surface* back = platform::screenBack();
    ASSERT_TRUE(primary && back);
    // 0x001F is the full 5-bit blue in 565, which the window records as 0x0000FF.
    platform::fillRect(back, 0, 0, 640, 480, 0x001F);
    EXPECT_EQ(host.window().presentedCount(), 0u);  // the back buffer is not on screen
    // Drawing onto the primary presents at once, with no flip needed.
    platform::copyRect(primary, 0, 0, back, 0, 0, 640, 480, false);
    ASSERT_EQ(host.window().presentedCount(), 1u);
    EXPECT_EQ(host.window().frames().back().at(5, 5), 0x0000FFu);
    // Unlocking the primary presents again, even though nothing was written under the lock.
    platform::lockPixels(primary);
    platform::unlockPixels(primary);
    EXPECT_EQ(host.window().presentedCount(), 2u);
    platform::flipScreen();  // no flip chain: nothing happens
    EXPECT_EQ(host.window().presentedCount(), 2u);
    platform::closeScreen();
    EXPECT_EQ(platform::screenPrimary(), nullptr);
}

TEST(Screen, FlipSwapsTheBuffers) {
    platform::TestHost host;
    ASSERT_TRUE(platform::openScreen(PixelFormat::Xrgb8888, true));
    Surface* primary = platform::screenPrimary();
    Surface* back = platform::screenBack();
    platform::fillRect(back, 0, 0, 640, 480, 0x00FF00);
    platform::flipScreen();
    // A flip swaps contents, not handles: `primary` still names the front buffer, which now holds
    // what `back` held.
    EXPECT_EQ(platform::screenPrimary(), primary);
    EXPECT_EQ(platform::readPixel(primary, 10, 10), 0x00FF00u);
    EXPECT_EQ(platform::readPixel(back, 10, 10), 0u);  // the old front buffer
    // The bottom-right pixel being green shows that the whole 640 x 480 buffer was presented.
    EXPECT_EQ(host.window().frames().back().at(639, 479), 0x00FF00u);
    platform::closeScreen();
}

// Frames kept on the graphics card: a stand-in for the card that writes a plain colour into
// the buffer that owes it when settled, and counts what is asked of it.
struct CardLog {
    // `settles` counts calls to `settle` and `shows` counts calls to `show`, so the tests can tell
    // which path a frame took.
    int settles = 0, shows = 0;
};

// `settle` writes `colour_` into every pixel of the 640 x 480 buffer and fills a 1280 x 960
// picture with it, or returns false without touching either when built not intact. `show` reports
// whether the window accepted the frame.
class ColourCard final : public platform::CardPicture {
public:
    ColourCard(CardLog& log, uint32_t colour, bool canShow = true, bool intact = true)
        : log_(log), colour_(colour), canShow_(canShow), intact_(intact) {}
    bool settle(std::vector<uint32_t>& picture, Surface& buffer) override {
        ++log_.settles;
        if (!intact_) return false;
        // Writes raw 4-byte pixels at four bytes apart, which relies on the Xrgb8888 buffer's
        // pitch having no padding.
        for (int i = 0; i < 640 * 480; ++i) std::memcpy(buffer.memory.data() + i * 4, &colour_, 4);
        picture.assign(static_cast<size_t>(kWidth) * kHeight, colour_);
        return true;
    }
    bool show() override {
        ++log_.shows;
        return canShow_;
    }
    // The picture is twice the buffer's size in each direction.
    static constexpr int kWidth = 1280, kHeight = 960;

private:
    CardLog& log_;
    uint32_t colour_;
    bool canShow_, intact_;
};

class CardScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // `true` gives the screen a flip chain, so each test has a front and a back buffer to
        // trade frames between.
        ASSERT_TRUE(platform::openScreen(PixelFormat::Xrgb8888, true));
        primary = platform::screenPrimary();
        back = platform::screenBack();
    }
    // Runs before the fixture is destroyed, so the screen closes while `host` still exists.
    void TearDown() override { platform::closeScreen(); }
    // A frame for the back buffer, kept on the card.
    void take(CardLog& log, uint32_t colour, bool canShow = true, bool intact = true) {
        // Ownership of the new `ColourCard` passes to the screen, and the frame becomes owed to
        // the current back buffer.
        platform::takeCardPicture(std::make_unique<ColourCard>(log, colour, canShow, intact), ColourCard::kWidth,
                                  ColourCard::kHeight, 0, ColourCard::kWidth);
    }
    // A pixel as the buffer's memory holds it, without settling anything.
    static uint32_t raw(const Surface* s, int x, int y) {
        uint32_t v;
        // Reads memory directly rather than through `readPixel`, which would settle an owed frame
        // and change what is being measured.
        std::memcpy(&v, s->memory.data() + static_cast<size_t>(y) * s->pitch + x * 4, 4);
        return v;
    }
    // The last frame the window showed, at the screen pixel (x, y) of a 1280 x 960 picture.
    uint32_t shownAt(int x, int y) { return host.window().frames().back().at(2 * x + 1, 2 * y + 1); }
    platform::TestHost host;
    Surface* primary = nullptr;
    Surface* back = nullptr;
};

TEST_F(CardScreen, AFrameNobodyTouchesGoesFromTheCardToTheWindow) {
    CardLog log;
    take(log, 0x3366CC);
    // Counted before the flip, so the test can show that the card's own show made no window
    // present.
    const size_t presented = host.window().presentedCount();
    platform::flipScreen();
    EXPECT_EQ(log.shows, 1);
    EXPECT_EQ(log.settles, 0);
    EXPECT_TRUE(platform::cardPictureShown());
    // The frame was shown without settling, so buffer memory still holds zeros.
    EXPECT_EQ(raw(primary, 10, 10), 0u);  // never read back
    EXPECT_EQ(host.window().presentedCount(), presented);
    EXPECT_EQ(platform::screenCounts().fromCard, 1u);
}

TEST_F(CardScreen, ReadingOrDrawingOnAnOwingBufferSettlesItOnce) {
    using Touch = void (*)(Surface* buffer, Surface* other);
    const struct {
        const char* name;
        Touch touch;
    } kTouches[] = {
        {"read", [](Surface* b, Surface*) { platform::readPixel(b, 0, 0); }},
        {"write", [](Surface* b, Surface*) { platform::writePixel(b, 600, 400, 0xFFFFFF); }},
        {"small fill", [](Surface* b, Surface*) { platform::fillRect(b, 600, 400, 4, 4, 0xFFFFFF); }},
        {"copy from", [](Surface* b, Surface* o) { platform::copyRect(o, 0, 0, b, 0, 0, 8, 8, false); }},
        {"copy onto", [](Surface* b, Surface* o) { platform::copyRect(b, 600, 400, o, 0, 0, 8, 8, false); }},
        {"lock to read", [](Surface* b, Surface*) {
             platform::lockPixels(b, platform::Rect{});
             platform::unlockPixels(b);
         }},
        {"lock to write a part", [](Surface* b, Surface*) {
             platform::lockPixels(b, platform::Rect{600, 400, 8, 8});
             platform::unlockPixels(b);
         }},
        {"text", [](Surface* b, Surface*) {
             const uint8_t coverage[4] = {255, 128, 128, 255};
             platform::blendCoverage(b, 600, 400, coverage, 2, 2, 2, 0xFFFFFF);
         }},
    };
    for (const auto& t : kTouches) {
        SCOPED_TRACE(t.name);
        Surface* scratch = platform::makeSurface(16, 16, PixelFormat::Xrgb8888);
        CardLog log;
        take(log, 0x3366CC);
        // Each kind of touch, whether a read, a draw, a lock or a blend, must settle the owed
        // frame before acting.
        t.touch(back, scratch);
        EXPECT_EQ(log.settles, 1);
        EXPECT_EQ(raw(back, 10, 10), 0x3366CCu);
        // Once settled, the buffer owes nothing, so a second read does not call `settle` again.
        platform::readPixel(back, 1, 1);
        EXPECT_EQ(log.settles, 1);
        // The frame with the 2D over it is shown at the picture's size.
        platform::flipScreen();
        // A buffer with 2D drawn over the settled frame is composed instead of asking the card to
        // show.
        EXPECT_EQ(log.shows, 0);
        EXPECT_FALSE(platform::cardPictureShown());
        EXPECT_TRUE(platform::sharpPictureShown());
        EXPECT_EQ(host.window().frames().back().width, ColourCard::kWidth);
        EXPECT_EQ(shownAt(10, 10), 0x3366CCu);
        platform::destroySurface(scratch);
        // Filling the whole buffer clears what it owes (see the filled-whole case below) before
        // the next touch is tried.
        platform::fillRect(back, 0, 0, 640, 480, 0);
        platform::flipScreen();
    }
}

// Only the pixels 2D drew show the buffer's own, enlarged; everything else shows the picture,
// also in a new picture shown in its place (one between two steps), and after draws that come
// one by one.
TEST_F(CardScreen, TwoDOverTheShownFrameShowsOverThePicture) {
    CardLog log;
    take(log, 0x3366CC);
    platform::flipScreen();
    // Drawing on the front buffer settles the shown frame first, so the red square can be composed
    // over the picture.
    platform::fillRect(primary, 320, 240, 10, 10, 0xFF0000);  // settles, then shows at once
    EXPECT_EQ(log.settles, 1);
    ASSERT_EQ(host.window().frames().back().width, ColourCard::kWidth);
    EXPECT_EQ(shownAt(320, 240), 0xFF0000u);
    EXPECT_EQ(shownAt(100, 100), 0x3366CCu);

    // A sprite copied keyed: its black pixels leave the picture showing.
    Surface* sprite = platform::makeSurface(4, 1, PixelFormat::Xrgb8888);
    platform::writePixel(sprite, 1, 0, 0x00FF00);
    platform::writePixel(sprite, 3, 0, 0x00FF00);
    // With the key on, the sprite's black pixels at x = 100 and x = 102 leave the picture showing
    // through.
    platform::copyRect(primary, 100, 50, sprite, 0, 0, 4, 1, true);
    platform::destroySurface(sprite);
    EXPECT_EQ(shownAt(100, 50), 0x3366CCu);
    EXPECT_EQ(shownAt(101, 50), 0x00FF00u);
    EXPECT_EQ(shownAt(103, 50), 0x00FF00u);
    EXPECT_EQ(shownAt(320, 240), 0xFF0000u);  // drawn before, still there

    // Text held back under a lock that writes nothing itself: only its glyph's pixels.
    platform::lockPixels(primary, platform::Rect{});
    const uint8_t coverage[3] = {0, 255, 0};
    platform::blendCoverage(primary, 200, 60, coverage, 3, 1, 3, 0xFFFFFF);
    const uint64_t presented = host.window().presentedCount();
    platform::unlockPixels(primary);
    // The held-back draw is presented once, when the lock is released.
    EXPECT_EQ(host.window().presentedCount(), presented + 1);
    // Coverage 0 drew nothing at x = 200, so the picture still shows there.
    EXPECT_EQ(shownAt(200, 60), 0x3366CCu);
    EXPECT_EQ(shownAt(201, 60), 0xFFFFFFu);

    // A fade's lock over part of the screen: the whole part is the buffer's now.
    uint8_t* pixels = platform::lockPixels(primary, platform::Rect{0, 400, 640, 80});
    for (int y = 400; y < 480; ++y)
        for (int x = 0; x < 640; ++x) std::memcpy(pixels + static_cast<size_t>(y) * primary->pitch + x * 4, "\x10\x10\x10\x00", 4);
    platform::unlockPixels(primary);
    EXPECT_EQ(shownAt(5, 470), 0x101010u);
    EXPECT_EQ(shownAt(5, 390), 0x3366CCu);

    // A picture between two steps in its place, the same 2D over it.
    std::vector<uint32_t> between(static_cast<size_t>(ColourCard::kWidth) * ColourCard::kHeight, 0x445566);
    // The replacement picture has the same 1280 x 960 size, and the 2D drawn so far is laid over
    // it unchanged.
    ASSERT_TRUE(platform::showBetweenPicture(between));
    EXPECT_EQ(shownAt(100, 100), 0x445566u);
    EXPECT_EQ(shownAt(320, 240), 0xFF0000u);
    EXPECT_EQ(shownAt(101, 50), 0x00FF00u);
    EXPECT_EQ(shownAt(100, 50), 0x445566u);
    EXPECT_EQ(shownAt(201, 60), 0xFFFFFFu);
    EXPECT_EQ(shownAt(5, 470), 0x101010u);
}

TEST_F(CardScreen, AFrameThatLeftTheScreenIsStillOwedToItsBuffer) {
    CardLog first, second;
    take(first, 0x112233);
    platform::flipScreen();
    take(second, 0x445566);
    // After two flips, the first frame is owed to the buffer now at the back.
    platform::flipScreen();
    EXPECT_EQ(first.settles, 0);
    EXPECT_EQ(platform::readPixel(back, 5, 5), 0x112233u);
    // Reading that buffer settles the first frame only; the frame on screen stays unsettled.
    EXPECT_EQ(first.settles, 1);
    EXPECT_EQ(second.settles, 0);
    // A flip with no new frame shows what the buffer holds: the frame it owed.
    CardLog third;
    take(third, 0x778899);
    // The flip shows `third` and leaves `second` owed to the back buffer.
    platform::flipScreen();  // third shown, second owed to the back buffer
    platform::flipScreen();  // nothing new: the buffer's own frame comes back from the card
    // The flip with no new frame brings the back buffer forward, and its unsettled `second` is
    // shown from the card a second time.
    EXPECT_EQ(second.shows, 2);
    EXPECT_EQ(second.settles, 0);
    EXPECT_TRUE(platform::cardPictureShown());
}

TEST_F(CardScreen, WhatIsNotSettledIsDroppedOrShownPlain) {
    {
        SCOPED_TRACE("filled whole: owes nothing");
        CardLog log;
        take(log, 0x3366CC);
        // Covering the whole buffer means nothing of the frame could ever show, so it is dropped
        // without `settle` or `show`.
        platform::fillRect(back, 0, 0, 640, 480, 0x00FF00);
        platform::flipScreen();
        EXPECT_EQ(log.settles + log.shows, 0);
        EXPECT_EQ(host.window().frames().back().width, 640);
        EXPECT_EQ(host.window().frames().back().at(5, 5), 0x00FF00u);
    }
    {
        SCOPED_TRACE("drawn over on the card: the buffer keeps what it has");
        CardLog log;
        take(log, 0x3366CC, true, false);
        // `settle` fails, so the buffer keeps its zeros. The attempt still counts, and the frame
        // is not tried again at the flip.
        EXPECT_EQ(platform::readPixel(back, 5, 5), 0u);
        EXPECT_EQ(log.settles, 1);
        platform::flipScreen();
        EXPECT_FALSE(platform::sharpPictureShown());
        EXPECT_EQ(host.window().frames().back().width, 640);
    }
    {
        SCOPED_TRACE("the window cannot take it: settled and shown from the picture");
        CardLog log;
        take(log, 0x3366CC, false);
        // `show` is refused, so the flip falls back to settling and presenting the picture at its
        // full size through the window.
        platform::flipScreen();
        EXPECT_EQ(log.shows, 1);
        EXPECT_EQ(log.settles, 1);
        EXPECT_EQ(host.window().frames().back().width, ColourCard::kWidth);
        EXPECT_EQ(host.window().frames().back().at(5, 5), 0x3366CCu);
    }
    {
        SCOPED_TRACE("a lock that may write anywhere: settled, then shown plain");
        CardLog log;
        take(log, 0x3366CC);
        // A lock with no rectangle may write anywhere, so the frame settles and is then shown
        // plain at 640 x 480.
        platform::lockPixels(back);
        platform::unlockPixels(back);
        EXPECT_EQ(log.settles, 1);
        platform::flipScreen();
        EXPECT_FALSE(platform::sharpPictureShown());
        EXPECT_EQ(host.window().frames().back().width, 640);
        EXPECT_EQ(host.window().frames().back().at(5, 5), 0x3366CCu);
    }
    {
        SCOPED_TRACE("the device goes: everything owed comes off the card first");
        CardLog shown, owed;
        take(shown, 0x123456);
        platform::flipScreen();
        take(owed, 0x654321);
        // Both the shown frame and the owed frame are written into their buffers, front and back
        // alike.
        platform::settleScreen();
        EXPECT_EQ(shown.settles, 1);
        EXPECT_EQ(owed.settles, 1);
        EXPECT_EQ(raw(primary, 0, 0), 0x123456u);
        EXPECT_EQ(raw(back, 0, 0), 0x654321u);
    }
}

// After a race its last frame is on screen until the menus draw over all of it; from then on
// the screen is a plain 640 x 480 one: no present is made at the picture's size and nothing is
// composed, however the menu was drawn over it and whatever it draws next.
TEST_F(CardScreen, ScreenDrawnOverWholeShowsNothingOfTheFrame) {
    using Cover = void (*)(Surface* screen, Surface* menu);
    const struct {
        const char* name;
        Cover cover;
    } kCovers[] = {
        {"copied whole", [](Surface* s, Surface* m) { platform::copyRect(s, 0, 0, m, 0, 0, 640, 480, false); }},
        {"copied whole, keyed, nothing black", [](Surface* s, Surface* m) {
             platform::copyRect(s, 0, 0, m, 0, 0, 640, 480, true);
         }},
        {"filled whole", [](Surface* s, Surface*) { platform::fillRect(s, 0, 0, 640, 480, 0x203040); }},
        {"a fade's lock over all of it", [](Surface* s, Surface* m) {
             uint8_t* pixels = platform::lockPixels(s, platform::Rect{0, 0, 640, 480});
             std::memcpy(pixels, m->memory.data(), m->memory.size());
             platform::unlockPixels(s);
         }},
        {"a band at a time", [](Surface* s, Surface* m) {
             for (int y = 0; y < 480; y += 32) platform::copyRect(s, 0, y, m, 0, y, 640, 32, false);
         }},
    };
    // The menu has no black pixels, so a keyed copy of it still covers the whole screen.
    Surface* menu = platform::makeSurface(640, 480, PixelFormat::Xrgb8888);
    platform::fillRect(menu, 0, 0, 640, 480, 0x203040);
    for (const auto& c : kCovers) {
        SCOPED_TRACE(c.name);
        CardLog log;
        take(log, 0x3366CC);
        platform::flipScreen();
        // The pause menu over the race: composed into the picture.
        platform::fillRect(primary, 240, 208, 160, 64, 0xFFFFFF);
        ASSERT_TRUE(platform::sharpPictureShown());
        // Each cover reaches every pixel of the screen, all at once or in 32-row bands, and must
        // leave nothing of the picture in use.
        c.cover(primary, menu);
        EXPECT_FALSE(platform::sharpPictureShown());
        // The snapshot is taken after the cover, so the later checks count only what the menu
        // passes cost.
        const platform::ScreenCounts before = platform::screenCounts();
        // The menu's passes: its cursor drawn, its picture copied again, a flip.
        for (int pass = 0; pass < 8; ++pass) {
            // Each pass draws a cursor bar and then copies the whole menu over it, as a plain
            // screen would.
            platform::fillRect(primary, 200, 100 + 32 * pass, 240, 24, 0xFFFFFF);
            platform::copyRect(primary, 0, 0, menu, 0, 0, 640, 480, false);
        }
        EXPECT_EQ(host.window().frames().back().width, 640);
        EXPECT_EQ(host.window().frames().back().at(5, 5), 0x203040u);
        const platform::ScreenCounts after = platform::screenCounts();
        // No present at the picture's size, no composition and no settling may happen once the
        // screen is plain.
        EXPECT_EQ(after.sharpPresents, before.sharpPresents);
        EXPECT_EQ(after.composed, before.composed);
        EXPECT_EQ(after.settled, before.settled);
    }
    platform::destroySurface(menu);
}

}  // namespace
