// Pictures with words: every menu sheet, canvas and scene picture at its size, labels inside
// their sheets where the menus copy them from, highlighted forms that look different, and no
// label pixel that a 16-bit black colour key would drop.
#include <gtest/gtest.h>

#include <map>

#include "media/program_pictures.h"
#include "tools/mediagen/label_text.h"
#include "tools/mediagen/menu_sheets.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/program_pictures.h"

using namespace mediagen;

namespace {

// A 24-bit BMP as the generator wrote it, with the width and height read from its header.
struct Picture {
    int width = 0, height = 0;
    std::string bytes;
    uint32_t at(int x, int y) const {
        // Each row is padded to a multiple of 4 bytes: a width of 3 needs 9 bytes, and (9 + 3) &
        // ~3 gives 12.
        size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
        // Pixel data starts after the 14-byte file header and the 40-byte info header. Rows are
        // stored bottom-up, so with a height of 480, y = 0 reads row 479.
        size_t p = 54 + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
        auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[p + i])); };
        // The bytes are stored blue, green, red; this returns 0x00RRGGBB.
        return b(0) | b(1) << 8 | b(2) << 16;
    }
};

// True when the colour cut to 5-6-5 bits is all zero, meaning red and blue are below 8 and green
// is below 4. For example, 0x070307 counts as black but 0x080000 does not.
bool blackIn565(uint32_t p) { return ((p >> 19) & 31) == 0 && ((p >> 10) & 63) == 0 && ((p >> 3) & 31) == 0; }

const std::map<std::string, Picture>& pictures() {
    // Built once and shared by all tests. Any EXPECT failure raised while building is reported in
    // whichever test calls pictures() first.
    static const std::map<std::string, Picture> all = [] {
        std::map<std::string, Picture> m;
        auto add = [&](const std::vector<std::pair<std::string, std::string>>& list) {
            for (const auto& [name, bytes] : list) {
                // Only the "BM" magic and a bit count of 24 at offset 28 are checked. The width
                // (offset 18) and height (offset 22) are read as stored.
                EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
                EXPECT_EQ(getU16(bytes, 28), 24) << name;
                m[name] = {static_cast<int>(getU32(bytes, 18)), static_cast<int>(getU32(bytes, 22)), bytes};
            }
        };
        // Clears failures gathered earlier, so the check below counts only labels drawn for these
        // pictures.
        takeLabelFailures();
        add(menuPictures());
        add(scenePictures());
        // Every word on them has its code in the game's text and its letters drawn.
        EXPECT_EQ(takeLabelFailures(), std::vector<std::string>{});
        return m;
    }();
    return all;
}

}  // namespace

TEST(MenuPictures, EveryPictureAtItsSize) {
    struct Want {
        const char* name;
        int width, height;
    };
    // Sheets are as large as the farthest region the menus copy from them.
    const Want want[] = {
        {"SYS/sys01.bmp", 640, 480}, {"SYS/sys02.bmp", 320, 352}, {"SYS/sys03.bmp", 640, 480},
        {"SYS/sys04.bmp", 352, 448}, {"SYS/sys05.bmp", 160, 384}, {"SYS/sys06.bmp", 320, 64},
        {"SYS/sys08.bmp", 640, 480}, {"SYS/sys09.bmp", 736, 448}, {"SYS/sys10.bmp", 160, 384},
        {"SYS/sys13.bmp", 640, 480}, {"SYS/sys14.bmp", 544, 384}, {"SYS/sys15.bmp", 640, 480},
        {"SYS/sys19.bmp", 640, 480}, {"GRP/GCITY.bmp", 640, 480}, {"GRP/GHWY.bmp", 640, 480},
        {"GRP/GGARAGE.bmp", 640, 480}, {"GRP/GPA.bmp", 640, 480}, {"GRP/GBRIDGE.bmp", 640, 480},
        {"GRP/GTUNNEL.bmp", 640, 480}, {"GRP/GROOF.bmp", 640, 480}, {"GRP/GDAWN.bmp", 640, 480},
        {"GRP/GRAIN.bmp", 640, 480}, {"GRP/GSTART.bmp", 640, 480}, {"GRP/HCARS.bmp", 640, 480},
    };
    const auto& all = pictures();
    for (const Want& w : want) {
        auto it = all.find(w.name);
        ASSERT_NE(it, all.end()) << w.name;
        EXPECT_EQ(it->second.width, w.width) << w.name;
        EXPECT_EQ(it->second.height, w.height) << w.name;
    }
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        // %03d gives GRP/S001.bmp to GRP/S012.bmp.
        std::snprintf(name, sizeof(name), "GRP/S%03d.bmp", n);
        auto it = all.find(name);
        ASSERT_NE(it, all.end()) << name;
        EXPECT_EQ(it->second.width, 640) << name;
        EXPECT_EQ(it->second.height, 480) << name;
    }
}

TEST(MenuPictures, RegionsLieInsideTheirSheetsWithoutOverlapAndCarryTheirLabels) {
    const auto& all = pictures();
    auto regions = menuSheetRegions();
    ASSERT_FALSE(regions.empty());
    for (size_t i = 0; i < regions.size(); ++i) {
        const SheetRegion& r = regions[i];
        auto it = all.find(r.picture);
        ASSERT_NE(it, all.end()) << r.picture;
        const Picture& p = it->second;
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.w, p.width) << r.picture << " " << r.what;
        ASSERT_LE(r.y + r.h, p.height) << r.picture << " " << r.what;
        // Only regions of the same picture are compared, and starting at i + 1 visits each pair
        // once.
        for (size_t j = i + 1; j < regions.size(); ++j) {
            const SheetRegion& o = regions[j];
            if (o.picture != r.picture) continue;
            // Two rectangles are apart when one lies wholly to one side of the other. Shared edges
            // count as apart: o.x == r.x + r.w passes.
            bool apart = o.x >= r.x + r.w || r.x >= o.x + o.w || o.y >= r.y + r.h || r.y >= o.y + o.h;
            EXPECT_TRUE(apart) << r.picture << ": " << r.what << " and " << o.what;
        }
        // A region with no label text gets only the bounds and overlap checks.
        if (r.what.empty()) continue;
        // A label: bright text strokes inside its cell.
        int bright = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                uint32_t c = p.at(x, y);
                // A pixel counts as a stroke when red is above 200 and green above 170, whatever
                // its blue; a label needs more than 12 such pixels.
                bright += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 170;
            }
        EXPECT_GT(bright, 12) << r.picture << " " << r.what;
    }
}

TEST(MenuPictures, HighlightedFormsDifferFromTheNormalOnes) {
    const auto& all = pictures();
    int pairs = 0;
    for (const SheetRegion& r : menuSheetRegions()) {
        // A negative normalX marks a region that has no normal form to compare with.
        if (r.normalX < 0) continue;
        const Picture& p = all.at(r.picture);
        int differing = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) differing += p.at(r.x + x, r.y + y) != p.at(r.normalX + x, r.normalY + y);
        // More than half the pixels must differ: a 100x20 region needs over 1000 differing pixels.
        EXPECT_GT(differing, r.w * r.h / 2) << r.picture << " " << r.what << " at " << r.x << "," << r.y;
        ++pairs;
    }
    // At least 61 highlighted and normal pairs must have been checked.
    EXPECT_GT(pairs, 60);
}

TEST(MenuPictures, NothingTurnsIntoTheColourKeyIn16Bit) {
    for (const auto& [name, p] : pictures()) {
        // The headlight overlay is laid over the scene with its black left out on purpose.
        if (name == "GRP/HCARS.bmp") continue;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) ASSERT_FALSE(blackIn565(p.at(x, y))) << name << " " << x << "," << y;
    }
    const Picture& overlay = pictures().at("GRP/HCARS.bmp");
    // The overlay's corner is exactly zero, the black that is left out when it is laid over the
    // scene, while this inner pixel is not.
    EXPECT_EQ(overlay.at(0, 0), 0u);
    EXPECT_NE(overlay.at(220 - 48, 300), 0u);
}

TEST(LabelText, DrawsGameTextAndRefusesWhatItCannotWrite) {
    RgbImage a(200, 40, 0x202020), b(200, 40, 0x202020);
    LabelStyle style;
    // Drawing the same text into two identical images lets the next line check that the output is
    // repeatable.
    EXPECT_TRUE(drawLabel(a, 4, 8, "章节选择", style));
    EXPECT_TRUE(drawLabel(b, 4, 8, "章节选择", style));
    EXPECT_EQ(a.pixels, b.pixels);  // the same bytes every build
    EXPECT_NE(a.pixels, RgbImage(200, 40, 0x202020).pixels);
    // A longer string at the same size must measure wider.
    EXPECT_GT(labelWidth("章节选择", 20), labelWidth("章节", 20));
    // A character neither the code page nor the user area has is reported, not guessed.
    RgbImage c(200, 40, 0x202020);
    // This byte sequence cannot be written, so drawLabel returns false.
    EXPECT_FALSE(drawLabel(c, 4, 8, "\xF0\x9F\x9A\x97", style));
    // The failure list holds exactly the refused string, and taking it leaves the list empty for
    // later checks.
    EXPECT_EQ(takeLabelFailures(), std::vector<std::string>{"\xF0\x9F\x9A\x97"});
    // Text running off the picture is clipped, never written outside it.
    RgbImage small(8, 8, 0x202020);
    // The origin lies above and left of an 8x8 image and the text runs past it; the pixel buffer
    // keeps its 64 entries.
    drawLabel(small, -20, -10, "章节选择章节选择", style);
    EXPECT_EQ(small.pixels.size(), 64u);
}

TEST(ProgramPictures, SetupWindowAndDialogPictures) {
    RgbImage bmpx = setupWindowPicture();
    EXPECT_EQ(bmpx.width, 256);
    EXPECT_EQ(bmpx.height, 160);
    EXPECT_EQ(bmpx.at(4, 100), 0xFFFFFFu);  // white ground
    int dark = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 256; ++x) dark += bmpx.at(x, y) == 0xFFFFFFu;
    EXPECT_GT(dark, 20);  // the title's letters in the band
    RgbImage bmp1 = settingsDialogPicture();
    EXPECT_EQ(bmp1.width, kBmp1Width);
    EXPECT_EQ(bmp1.height, kBmp1Height);
    // No dialog pixel may vanish under a 16-bit black colour key.
    for (uint32_t p : bmp1.pixels) ASSERT_FALSE(blackIn565(p));
}

TEST(ProgramPictures, TheProgramCarriesTheGeneratedBytes) {
    struct Case {
        const char* name;
        RgbImage (*draw)();
    };
    for (const Case& c : {Case{"BMPX", setupWindowPicture}, Case{"BMP1", settingsDialogPicture}}) {
        int width = -1, height = -1;
        // Fills width and height; the decoded pixels must match a fresh drawing.
        std::vector<uint32_t> pixels = programPicturePixels(c.name, width, height);
        RgbImage expected = c.draw();
        EXPECT_EQ(width, expected.width) << c.name;
        EXPECT_EQ(height, expected.height) << c.name;
        EXPECT_EQ(pixels, expected.pixels) << c.name;
        const ProgramPicture* file = findProgramPicture(c.name);
        ASSERT_NE(file, nullptr);
        // The embedded file must be byte for byte the 24-bit BMP encoding of the same drawing.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->bytes), file->size), encodeBmp24(expected)) << c.name;
    }
    int width = -1, height = -1;
    // An unknown name gives no pixels and zero sizes, and a null name finds nothing.
    EXPECT_TRUE(programPicturePixels("POWER01", width, height).empty());
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(findProgramPicture(nullptr), nullptr);
}
