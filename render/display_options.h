// How the 3D scene is shown beyond the game's own 640 x 480: a sharper picture (a multiple of
// 640 x 480, or the desktop's size) and a wider view. Set from the command line before the
// 3D mode starts; the defaults show the game exactly as it always was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rm/rm.h"

namespace platform {
class Settings;
}

enum class WideView { Off, Wide16x9, Wide16x10, Wide21x9 };

struct DisplayOptions {
    int renderScale = 1;  // the 3D picture's height in multiples of 480; 0: the desktop's height
    WideView wide = WideView::Off;
    // In-between pictures: pictures a second shown between a race's steps (the settings key
    // and the command line call them "smooth"); 0 none, kInBetweensAtRefresh the display's
    // refresh rate.
    int inBetweenRate = 0;
};

constexpr int kInBetweensAtRefresh = -1;

extern DisplayOptions displayOptions;

// Parsing of the option texts ("2", "native"; "off", "16:9", "16:10", "21:9"); false for any
// other.
bool parseRenderScale(const std::string& text, int& scale);
bool parseWideView(const std::string& text, WideView& wide);
// "" (the display's rate), "off" or 10..500.
bool parseInBetweenRate(const std::string& text, int& rate);

// The options kept in the player's settings ([display] render_scale, wide, smooth); a value
// that cannot be used is said once on stderr and the plain game's taken instead.
DisplayOptions storedDisplayOptions(platform::Settings& stored);

// The 3D picture for these options: `nativeHeight` (0 when unknown) is the height "native"
// stands for. The 640 x 480 screen is the picture's middle 4:3; a plain layout (640 x 480, no
// wide view) when the options change nothing.
platform::rm::PictureLayout pictureLayoutFor(const DisplayOptions& options, int nativeHeight);

// The height "native" stands for now: as tall as the window shows a picture of the options'
// width (its height, or less where it is narrower than the picture), or the desktop's height
// while the window's size is not known; 0 when neither is.
int nativePictureHeight(const DisplayOptions& options);

// While a race frame waits for its deadline (armed with `stepMs`), shows pictures between
// the frame before and this one, as the options ask, when the 3D scene keeps its steps; then
// waits for the deadline. The race's state is only read.
void waitDeadlineShowingSteps(uint32_t stepMs);
