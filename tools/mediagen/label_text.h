// Words on the generated pictures: UTF-8 text turned into the game's own text (code page 932
// with the user-area codes) and drawn with the game's font through its text bridge, so a
// label looks exactly like the texts the game draws itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mediagen/bmp_writer.h"

namespace mediagen {

struct LabelStyle {
    int height = 20;                 // cell height in pixels
    uint32_t colour = 0xFFFFFF;      // 0x00RRGGBB
    uint32_t outline = 0x000050;     // drawn one pixel round the text; 0xFF000000 for none
    bool outlined = true;
};

// Draws `utf8` with the top-left of its first cell at (x, y). False when some character has
// no code in the game's text (it is left out) or nothing could be drawn.
bool drawLabel(RgbImage& image, int x, int y, const std::string& utf8, const LabelStyle& style);
// Centred in the rectangle (x, y, w, h).
bool drawLabelCentred(RgbImage& image, int x, int y, int w, int h, const std::string& utf8,
                      const LabelStyle& style);
// The width the text takes in pixels.
int labelWidth(const std::string& utf8, int height);

// The texts that could not be drawn whole since the last call (a character without a code
// in the game's text, or no font), for the generator to report.
std::vector<std::string> takeLabelFailures();

// Lifts every colour that a 5-6-5 colour key would turn black, so keyed copies never punch
// holes into a picture.
void keepOpaque(RgbImage& image);

}  // namespace mediagen
