// The game's screen: one logical 640 x 480 picture in every mode, whatever the window's size.
#pragma once

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

}  // namespace platform
