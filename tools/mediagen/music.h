// The music: thirteen looping tracks, 44.1 kHz 16-bit stereo, made from the recipes in
// media/recipes/music.txt (tempo, key, chords, style).
#pragma once

#include <string>
#include <vector>

#include "tools/mediagen/synth.h"

namespace mediagen {

struct MusicRecipe {
    std::string name;
    int bpm = 120;
    int key = 57;
    int bars = 16;
    std::string style = "calm";
    std::vector<std::pair<int, std::string>> chords;  // offset, quality
    int span = 1;                                     // bars per chord
    int seed = 1;
};

// Parses the recipe text; lines it cannot read are reported in `errors` and skipped.
std::vector<MusicRecipe> parseMusicRecipes(const std::string& text, std::vector<std::string>& errors);

struct StereoTrack {
    int rate = 44100;
    Buffer left, right;
};

// Renders one track; `barsOverride` > 0 renders only that many bars (tests).
StereoTrack renderTrack(const MusicRecipe& recipe, int barsOverride = 0);

// Frames of one bar at the recipe's tempo.
size_t samplesPerBeat(int bpm);

}  // namespace mediagen
