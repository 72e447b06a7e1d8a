// Data made at build time from the game's texts: the embedded font "Velmor SC" (an OpenType
// font cut down to the characters the texts use) and the user-area table (entry i is the
// character that U+E000 + i stands for; unassigned entries hold U+E000 + i itself).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kUserAreaSize = 792;

extern const uint8_t kEmbeddedFontData[];
extern const size_t kEmbeddedFontSize;
extern const char16_t kUserAreaTable[kUserAreaSize];
extern const int kUserAreaAssigned;  // entries taken by real characters, from the start

}  // namespace platform
