// How each texture is painted (inside tools/mediagen: textures.cpp gathers the recipes of
// textures_city.cpp and textures_vehicles.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/mediagen/texture_paint.h"

namespace mediagen {

struct TextureRecipe {
    std::string name;
    int bits = 24;             // how the file stores it: 8, 16 or 24
    int width = 0, height = 0;  // at detail 1; detail 2 doubles both
    std::function<void(Canvas&)> paint;
};

void addCityTextures(std::vector<TextureRecipe>& out);
void addVehicleTextures(std::vector<TextureRecipe>& out);

}  // namespace mediagen
