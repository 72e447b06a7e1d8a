// The program's icon: the settings dialog picture's night expressway running into the city,
// with a car ahead, on a square with rounded corners. One drawing, as shapes on a square of
// side 1, gives both the pictures of every size and the scalable SVG.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mediagen {

// A polygon filled with a colour running from `top` at y0 to `bottom` at y1 (the same colour
// for a flat fill).
struct IconShape {
    std::vector<std::pair<double, double>> points;
    uint32_t top = 0, bottom = 0;
    double y0 = 0, y1 = 1;
};

// The shapes, drawn in order, each over those before it.
std::vector<IconShape> iconShapes();

// The icon `size` pixels square, 0xAARRGGBB: drawn four times larger and averaged down, so
// the small sizes stay clean and the rounded corners are smooth.
std::vector<uint32_t> programIcon(int size);
// The same drawing as an SVG document.
std::string programIconSvg();

// The sizes of the freedesktop icon theme an icon is installed in.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

}  // namespace mediagen
