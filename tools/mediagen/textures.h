// The textures of the demo media: BMP pictures that stand beside the models naming them
// (tools/mediagen/texture_names.h has the names). A texture's picture depends only on its
// name and the model set: detail 1 ("XXX") and detail 2 ("XXZ", every texture at twice the
// width and height). Each is painted once per run, whichever thread asks first.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/mediagen/bmp_writer.h"
#include "tools/mediagen/xfile_writer.h"

namespace mediagen {

struct GeneratedTexture {
    int bits = 24;      // 8 (a colour table), 16 (5-5-5) or 24
    std::string bmp;    // the file
    RgbImage image;     // its picture as a reader gets it back from the file
};

// A picture as a texture file: 8 bits (a median-cut colour table), 16 (5-5-5) or 24. A
// cut-out's holes are its pure black pixels: they keep a black entry of their own, and no
// other pixel comes out black.
GeneratedTexture encodeTexture(const RgbImage& image, int bits, bool cutOut);

// None for a name that is no texture of ours.
const GeneratedTexture* generatedTexture(const std::string& name, int detail);
// Every texture there is.
std::vector<std::string> textureNames();
// The texture names a model's materials carry.
std::set<std::string> texturesOf(const XFile& file);

}  // namespace mediagen
