// The picture "BMPX" of the set-up progress window: 256 x 160, a bitmap built into the program.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kSetupPictureWidth = 256;
inline constexpr int kSetupPictureHeight = 160;

// 0x00RRGGBB pixels, row after row.
const std::vector<uint32_t>& setupPicture();
