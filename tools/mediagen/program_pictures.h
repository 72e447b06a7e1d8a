// The pictures built into the program itself: "BMPX", shown by the save-folder set-up
// window while it copies the music (256 x 160), and "BMP1", the settings dialog's picture.
#pragma once

#include "tools/mediagen/bmp_writer.h"

namespace mediagen {

constexpr int kBmpxWidth = 256, kBmpxHeight = 160;
constexpr int kBmp1Width = 168, kBmp1Height = 392;

RgbImage setupWindowPicture();   // BMPX
RgbImage settingsDialogPicture();  // BMP1

}  // namespace mediagen
