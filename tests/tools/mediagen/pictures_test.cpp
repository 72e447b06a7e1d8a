// The pictures that carry no text: sizes and places the game relies on, and no pixel that a
// colour-keyed copy would drop by accident.
#include <gtest/gtest.h>

#include <map>

#include "tools/mediagen/output.h"
#include "tools/mediagen/pictures.h"

using namespace mediagen;

namespace {

struct Bmp {
    int width = 0, height = 0, bits = 0;
    const std::string* bytes = nullptr;
    uint32_t at(int x, int y) const {
        const std::string& f = *bytes;
        size_t bpp = static_cast<size_t>(bits / 8);
        size_t row = (static_cast<size_t>(width) * bpp + 3) & ~size_t(3);
        size_t table = bits == 8 ? 4 * (getU32(f, 46) ? getU32(f, 46) : 256) : 0;
        size_t p = 54 + table + static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * bpp;
        if (bits == 8) return getU32(f, 54 + 4 * static_cast<size_t>(static_cast<uint8_t>(f[p]))) & 0xFFFFFF;
        return static_cast<uint32_t>(static_cast<uint8_t>(f[p])) | static_cast<uint32_t>(static_cast<uint8_t>(f[p + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(f[p + 2])) << 16;
    }
};

bool blackIn565(uint32_t p) { return ((p >> 19) & 31) == 0 && ((p >> 10) & 63) == 0 && ((p >> 3) & 31) == 0; }

}  // namespace

TEST(Pictures, SizesPlacesAndColourKey) {
    auto pictures = plainPictures();
    std::map<std::string, Bmp> bmp;
    for (auto& [name, bytes] : pictures) {
        ASSERT_EQ(bytes.substr(0, 2), "BM") << name;
        ASSERT_EQ(getU32(bytes, 14), 40u) << name;
        bmp[name] = {static_cast<int>(getU32(bytes, 18)), static_cast<int>(getU32(bytes, 22)), getU16(bytes, 28), &bytes};
    }
    struct Want {
        std::string name;
        int width, height;
    };
    std::vector<Want> want = {{"SYS/BG.bmp", 640, 480}, {"GRP/S000.bmp", 640, 480}, {"SYS/sys16.bmp", 512, 640},
                              {"SYS/sys17.bmp", 512, 640}, {"SYS/sys18.bmp", 640, 480}, {"SYS/sys38.bmp", 640, 504}};
    for (int n = 0; n < 8; ++n) {
        want.push_back({"SYS/sys" + std::to_string(20 + n) + ".bmp", 640, 480});
        want.push_back({"SYS/sys" + std::to_string(30 + n) + ".bmp", 640, 480});
    }
    for (const Want& w : want) {
        ASSERT_TRUE(bmp.count(w.name)) << w.name;
        EXPECT_EQ(bmp[w.name].width, w.width) << w.name;
        EXPECT_EQ(bmp[w.name].height, w.height) << w.name;
    }
    // The movie plays inside the opening background's black window.
    const Bmp& bg = bmp["SYS/BG.bmp"];
    for (int y = 60; y < 420; y += 7)
        for (int x = 80; x < 560; x += 7) ASSERT_EQ(bg.at(x, y), 0u) << x << "," << y;
    EXPECT_NE(bg.at(78, 100), 0u);  // its frame
    // The black scene picture is black.
    EXPECT_EQ(bmp["GRP/S000.bmp"].at(320, 240), 0u);
    // Pictures and thumbnails keep every pixel through a black-keyed copy in 16-bit modes.
    for (const char* name : {"SYS/sys16.bmp", "SYS/sys17.bmp", "SYS/sys18.bmp", "SYS/sys20.bmp", "SYS/sys27.bmp", "SYS/sys30.bmp",
                             "SYS/sys37.bmp"}) {
        const Bmp& b = bmp[name];
        for (int y = 0; y < b.height; y += 3)
            for (int x = 0; x < b.width; x += 3) ASSERT_FALSE(blackIn565(b.at(x, y))) << name << " " << x << "," << y;
    }
    // The choice cursor: a mark in the top-left 24 x 24 on black, which the game keys out.
    const Bmp& cursor = bmp["SYS/sys07.bmp"];
    ASSERT_GE(cursor.width, 24);
    ASSERT_GE(cursor.height, 24);
    int marked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) marked += cursor.at(x, y) != 0;
    EXPECT_GT(marked, 40);
    EXPECT_LT(marked, 24 * 24 - 40);
    EXPECT_EQ(cursor.at(0, 0), 0u);
    // The records board: the bar below it differs from the rows it is copied onto.
    const Bmp& board = bmp["SYS/sys38.bmp"];
    EXPECT_NE(board.at(320, 492), board.at(320, 140));
}
