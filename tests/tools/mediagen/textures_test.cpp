// The generated textures: every recipe is named by a model and every name a model gives has
// a recipe; each file is what it says (bits, powers of two, twice the size in the
// high-detail set); a cut-out's holes are exactly its black pixels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/mediagen/course_tables.h"
#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scenery.h"
#include "tools/mediagen/textures.h"
#include "tools/mediagen/vehicles.h"

using namespace mediagen;

namespace {

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

TEST(Textures, EveryRecipeIsNamedByAModelAndEveryNameHasOne) {
    std::set<std::string> named;
    auto add = [&](const XFile& file) {
        for (const std::string& n : texturesOf(file)) named.insert(n);
    };
    for (int detail : {1, 2}) {
        for (const CourseSpec& c : courseSpecs()) {
            RoadLayout road = buildRoad(c);
            for (auto& [name, file] : sceneryPieces(road, detail)) add(file);
            if (!c.sky.empty()) add(skyModel(road, detail));
            for (const EventSpec& e : eventSpecs())
                if (e.course == c.id) add(eventModel(e, road, detail));
            add(roadModel(road));
        }
        for (auto& [name, file] : vehicleModels(detail)) add(file);
    }
    for (auto& [name, file] : hudModels()) add(file);
    std::vector<std::string> all = textureNames();
    std::set<std::string> recipes(all.begin(), all.end());
    EXPECT_EQ(recipes.size(), all.size()) << "two recipes of one name";
    EXPECT_EQ(named, recipes);
}

TEST(Textures, FilesAreWhatTheySayAndTwiceTheSizeInTheHighDetailSet) {
    for (const std::string& name : textureNames()) {
        SCOPED_TRACE(name);
        const GeneratedTexture* low = generatedTexture(name, 1);
        const GeneratedTexture* high = generatedTexture(name, 2);
        ASSERT_NE(low, nullptr);
        ASSERT_NE(high, nullptr);
        for (const GeneratedTexture* t : {low, high}) {
            ASSERT_EQ(t->bmp.substr(0, 2), "BM");
            EXPECT_EQ(getU16(t->bmp, 28), t->bits);
            EXPECT_TRUE(t->bits == 8 || t->bits == 16 || t->bits == 24);
            EXPECT_EQ(static_cast<int>(getU32(t->bmp, 18)), t->image.width);
            EXPECT_EQ(static_cast<int>(getU32(t->bmp, 22)), t->image.height);
            EXPECT_TRUE(powerOfTwo(t->image.width) && powerOfTwo(t->image.height));
        }
        EXPECT_EQ(high->image.width, 2 * low->image.width);
        EXPECT_EQ(high->image.height, 2 * low->image.height);
        EXPECT_EQ(high->bits, low->bits);
        if (name[0] == '0') {
            size_t black = 0;
            for (uint32_t p : low->image.pixels) black += p == 0;
            EXPECT_GT(black, low->image.pixels.size() / 10) << "a cut-out with hardly a hole";
            EXPECT_LT(black, low->image.pixels.size()) << "a cut-out that is all hole";
        }
    }
    EXPECT_EQ(generatedTexture("nothing.bmp", 1), nullptr);
}

TEST(Textures, CutOutHolesAreExactlyItsBlackPixels) {
    // Black, colours dark enough to fall to black in a coarse table or in five bits, bright.
    RgbImage image(8, 4);
    const uint32_t colours[] = {0x000000, 0x010101, 0x000005, 0x030000, 0x202020, 0xFFD080, 0x000000, 0x102030};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) image.at(x, y) = colours[(x + y) % 8];
    for (int bits : {8, 16, 24}) {
        SCOPED_TRACE(bits);
        GeneratedTexture cut = encodeTexture(image, bits, true);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            EXPECT_EQ(cut.image.pixels[i] == 0, image.pixels[i] == 0) << i;
    }
    // Without the cut-out's rule the darkest may well be black: nothing is lifted.
    GeneratedTexture plain = encodeTexture(image, 16, false);
    EXPECT_EQ(plain.image.at(1, 0), 0u);
}
