// A 5 x 7 block font for the 3D read-outs and signs, built from quads.
#pragma once

#include <string>

#include "tools/mediagen/geometry.h"

namespace mediagen {

// Rows of a glyph, top first; '#' marks a lit cell. Unknown characters are blank.
const char* const* glyphRows(char c);

// Lays `text` out centred on the origin in the x-y plane facing -z, cell size `cell`, with
// a darker shadow one cell down-right behind it when `shadow` is set. With a texture the
// letters show it tinted by `colour`, its picture running from their top (v 0) to their
// foot (v 1).
void addText(MeshBuilder& mb, const std::string& text, float cell, Colour colour, bool shadow,
             float yOffset = 0, const std::string& texture = {});

}  // namespace mediagen
