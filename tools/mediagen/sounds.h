// The game's sound effects, synthesised: menu sounds, engines, tyres, impacts, backfires,
// the course events and the chapter gong.
#pragma once

#include <string>
#include <vector>

#include "tools/mediagen/synth.h"
#include "tools/mediagen/wav_writer.h"

namespace mediagen {

struct SoundEffect {
    std::string name;  // file name in the sound-effect folder
    PcmFormat format;
    bool loops = false;  // the game plays it looped
    Buffer samples;      // mono
};

std::vector<SoundEffect> soundEffects();

}  // namespace mediagen
