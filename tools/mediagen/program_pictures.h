// The pictures built into the program itself: "BMPX", shown by the save-folder set-up
// window while it copies the music (256 x 160), and "BMP1", the settings dialog's picture.
#pragma once

#include "tools/mediagen/bmp_writer.h"

namespace mediagen {

constexpr int kBmpxWidth = 256, kBmpxHeight = 160;
constexpr int kBmp1Width = 168, kBmp1Height = 392;

RgbImage setupWindowPicture();   // BMPX
RgbImage settingsDialogPicture();  // BMP1

// The program's icon, `size` pixels square: the dialog picture's night expressway running
// into the city, drawn four times larger and averaged down so small sizes stay clean.
RgbImage programIcon(int size);
// The sizes of the freedesktop icon theme an icon is installed in.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace mediagen
