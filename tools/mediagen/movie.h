// The opening movie "OP.avi": 480 x 360, drawn with the game's own engine from the
// generated courses and cars, with the title music under it.
#pragma once

#include <string>

#include "tools/mediagen/music.h"

namespace mediagen {

struct MovieOptions {
    int framesPerSecond = 12;
    int seconds = 15;
    int threads = 2;
};

// The file's bytes. `music` is the recipe of the music under the pictures.
std::string openingMovie(const MusicRecipe& music, const MovieOptions& options);

}  // namespace mediagen
