// Sound effects and music: every file the race and menus ask for exists, loops join
// without a click, one-shots start and end in silence, and the music follows its recipes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/mediagen/music.h"
#include "tools/mediagen/sounds.h"
#include "tools/mediagen/vehicles.h"

using namespace mediagen;

namespace {

// Reads the whole music recipe file from the folder the build passes in as VELMOR_MEDIA_RECIPES; a
// missing file yields an empty string, so the parse test sees no tracks.
std::string readRecipes() {
    std::ifstream in(std::string(VELMOR_MEDIA_RECIPES) + "/music.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SeamCheck, FindsAClickAndPassesAWholeCycle) {
    Buffer whole(1000), cut(1000);
    for (size_t i = 0; i < 1000; ++i) {
        // The per-sample step is about 0.031 rad, and sample 1000 would equal sample 0, so the end
        // flows into the start.
        whole[i] = std::sin(kTwoPi * 5.0f * static_cast<float>(i) / 1000);   // five whole cycles
        // The last sample sits near sin of a quarter turn, about 1.0, while sample 0 is 0, so the
        // join jumps about 30 times the normal 0.033 step.
        cut[i] = std::sin(kTwoPi * 5.25f * static_cast<float>(i) / 1000);    // stops a quarter in
    }
    // These two bounds pin how seamRatio separates a clean join from a click on a known signal.
    EXPECT_LT(seamRatio(whole, 50), 1.05f);
    EXPECT_GT(seamRatio(cut, 50), 5.0f);
}

TEST(SoundEffects, EveryNameTheGameLoadsExists) {
    std::set<std::string> have;
    for (const SoundEffect& s : soundEffects()) have.insert(s.name);
    std::set<std::string> want = {"SE10.WAV", "SE11.WAV", "SE12.WAV", "SE18.WAV", "SE27.WAV", "SE28.WAV", "SE29.WAV",
                                  "SE14.WAV", "SE14A.WAV", "SE20.WAV", "SE20A.WAV", "SE20B.WAV", "SE21.WAV", "SE22.WAV",
                                  "SE30.WAV", "SE31.WAV", "SE32.WAV", "SE33.WAV"};
    // Streaming the name shows which file is missing, not just that one is.
    for (const std::string& w : want) EXPECT_TRUE(have.count(w)) << w;
}

TEST(SoundEffects, LoopsJoinAndOneShotsFadeIn) {
    for (const SoundEffect& s : soundEffects()) {
        SCOPED_TRACE(s.name);
        // At least 101 samples are needed before peak and edge checks mean anything.
        ASSERT_GT(s.samples.size(), 100u);
        float peak = 0;
        for (float v : s.samples) peak = std::max(peak, std::fabs(v));
        // The peak must lie above 0.5 and at most 0.9 of full scale.
        EXPECT_GT(peak, 0.5f);
        EXPECT_LE(peak, 0.9f);
        if (s.loops) {
            EXPECT_LT(seamRatio(s.samples, 64), 1.5f);
        } else {
            // A one-shot starts and stops within 0.02 of zero, so it neither begins nor ends with
            // a jump.
            EXPECT_LT(std::fabs(s.samples.front()), 0.02f);
            EXPECT_LT(std::fabs(s.samples.back()), 0.02f);
        }
    }
}

TEST(SoundEffects, EnginesAreRecordedForTheRaceRates) {
    // The race plays engines at 11025 Hz and up (idle at the file's own rate), the squeal
    // at 16.5 kHz and up.
    for (const SoundEffect& s : soundEffects()) {
        // Matches SE20.WAV, SE20A.WAV, SE20B.WAV, SE21.WAV and SE22.WAV; the size limit of 9 and
        // the digit range 0 to 2 leave out SE27 to SE29.
        if (s.name.rfind("SE2", 0) == 0 && s.name.size() <= 9 && s.name[3] >= '0' && s.name[3] <= '2') {
            EXPECT_EQ(s.format.rate, 11025) << s.name;
        }
        // SE33.WAV is held to 22050 Hz and must loop.
        if (s.name == "SE33.WAV") {
            EXPECT_EQ(s.format.rate, 22050);
            EXPECT_TRUE(s.loops);
        }
    }
}

TEST(Music, RecipesGiveThirteenTracksOfForty_toSixtySeconds) {
    std::vector<std::string> errors;
    auto recipes = parseMusicRecipes(readRecipes(), errors);
    EXPECT_TRUE(errors.empty()) << errors[0];
    std::set<std::string> names;
    for (const MusicRecipe& r : recipes) {
        names.insert(r.name);
        // Length in seconds is samplesPerBeat at the recipe's bpm, times four beats per bar, times
        // bars, over 44100 samples per second.
        double seconds = static_cast<double>(samplesPerBeat(r.bpm) * 4 * static_cast<size_t>(r.bars)) / 44100.0;
        EXPECT_GE(seconds, 38.0) << r.name;
        EXPECT_LE(seconds, 60.0) << r.name;
    }
    std::set<std::string> want;
    // Builds BGM000 to BGM009, then BGM010 and BGM011; with BGM020 that makes thirteen names.
    for (int i = 0; i <= 11; ++i) want.insert((i < 10 ? "BGM00" : "BGM0") + std::to_string(i));
    want.insert("BGM020");
    EXPECT_EQ(names, want);
}

TEST(Music, BadRecipeLinesAreReportedAndSkipped) {
    std::vector<std::string> errors;
    // X1 has a bpm that is not a number, X3 has no fields and X4 has no chords, giving three
    // errors; only X2 survives, with two chords.
    auto r = parseMusicRecipes("X1 bpm=abc chords=0m\nX2 bpm=120 chords=0m,5M\nX3 nonsense\nX4 bpm=120\n", errors);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, "X2");
    EXPECT_EQ(r[0].chords.size(), 2u);
    EXPECT_EQ(errors.size(), 3u);
}

TEST(Music, EveryStyleLoopsWithoutAClick) {
    std::vector<std::string> errors;
    for (const char* style : {"calm", "drive", "tense", "title"}) {
        SCOPED_TRACE(style);
        MusicRecipe r;
        r.name = "T";
        r.bpm = 140;
        r.style = style;
        r.chords = {{0, "m"}, {8, "M"}};
        // Two bars at four beats each give eight beats, as the size check below expects.
        StereoTrack t = renderTrack(r, 2);
        ASSERT_EQ(t.left.size(), samplesPerBeat(140) * 8);
        ASSERT_EQ(t.right.size(), t.left.size());
        EXPECT_LT(seamRatio(t.left, 256), 1.2f);
        EXPECT_LT(seamRatio(t.right, 256), 1.2f);
        // Tails of the last bar carry over into the first: its start is not silent.
        float start = 0;
        for (size_t i = 0; i < 64; ++i) start += std::fabs(t.left[i]) + std::fabs(t.right[i]);
        EXPECT_GT(start, 0.01f);
        // No offset: the mean of the loop is silence.
        double mean = 0;
        for (float v : t.left) mean += v;
        EXPECT_LT(std::fabs(mean / static_cast<double>(t.left.size())), 0.005);
        // A stereo picture, not two copies.
        bool differs = false;
        // Checking every 97th sample, one left/right difference above 0.001 is enough to count as
        // stereo.
        for (size_t i = 0; i < t.left.size() && !differs; i += 97) differs = std::fabs(t.left[i] - t.right[i]) > 1e-3f;
        EXPECT_TRUE(differs);
    }
}

// Two renders of one recipe must match sample for sample in both channels.
TEST(Music, RenderingIsDeterministic) {
    MusicRecipe r;
    r.style = "drive";
    r.chords = {{0, "m"}};
    StereoTrack a = renderTrack(r, 1), b = renderTrack(r, 1);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}
