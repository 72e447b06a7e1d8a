/*
 * Renders one drawing of a night expressway, city towers and a car ahead in two forms. iconShapes
 * builds an ordered list of polygons on a square of side 1, each with a flat or vertical-gradient
 * colour. programIcon rasterises that list at four samples per pixel each way, then averages down
 * to straight-alpha ARGB masked by the rounded square. programIconSvg writes the same list as SVG
 * polygons and gradients under a matching rounded clip. Both read the same kMargin, kRadius and
 * kHorizon, so the raster and the SVG keep one shape.
 */
#include "tools/mediagen/program_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/mediagen/rng.h"

namespace mediagen {

namespace {

// The rounded square the picture is cut to: a small margin, as icons of a theme have.
constexpr double kMargin = 1.0 / 32, kRadius = 0.18;
// Height, as a fraction of the side, where the sky ends and the road begins; strips measure their
// t from here down to y = 1.
constexpr double kHorizon = 0.56;

// Per-channel linear blend of two 0xRRGGBB colours, with t clamped to [0, 1] and rounded, so a
// sample row above y0 or below y1 keeps the end colour.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int s : {16, 8, 0}) {
        const double ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << s;
    }
    return out;
}

void rect(std::vector<IconShape>& shapes, double x, double y, double w, double h, uint32_t colour) {
    // Flat fill: top and bottom are the same colour, and y0, y1 are the rectangle's own top and
    // bottom edges.
    shapes.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, colour, colour, y, y + h});
}

// A strip along the road, from t0 to t1 of the way from the horizon down: its left and right
// edges at each end given as x positions.
void strip(std::vector<IconShape>& shapes, double t0, double t1, double left0, double right0, double left1,
           double right1, uint32_t colour) {
    // t maps linearly onto y: t = 0.5 gives 0.56 + 0.5 × 0.44 = 0.78.
    const double y0 = kHorizon + t0 * (1 - kHorizon), y1 = kHorizon + t1 * (1 - kHorizon);
    shapes.push_back({{{left0, y0}, {right0, y0}, {right1, y1}, {left1, y1}}, colour, colour, y0, y1});
}

// Even-odd rule: a ray from (x, y) to the right toggles `in` at each edge it crosses. An edge
// whose two ends lie on the same side of y is skipped before the division, so horizontal edges
// never divide by zero.
bool inside(const IconShape& shape, double x, double y) {
    bool in = false;
    const auto& p = shape.points;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].second > y) != (p[j].second > y) &&
            x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
            in = !in;
    }
    return in;
}

// dx and dy are how far the point lies outside the inner square [lo, hi]; inside the outer square,
// a point counts only if that distance is within kRadius, which rounds the four corners.
bool insideRoundedSquare(double x, double y) {
    const double lo = kMargin + kRadius, hi = 1 - kMargin - kRadius;
    const double dx = x < lo ? lo - x : (x > hi ? x - hi : 0), dy = y < lo ? lo - y : (y > hi ? y - hi : 0);
    if (x < kMargin || x > 1 - kMargin || y < kMargin || y > 1 - kMargin) return false;
    return dx * dx + dy * dy <= kRadius * kRadius;
}

std::string hex(uint32_t colour) {
    char text[8];
    // Eight bytes hold the '#', six hex digits and the terminator.
    std::snprintf(text, sizeof(text), "#%06x", colour & 0xFFFFFF);
    return text;
}

}  // namespace

std::vector<IconShape> iconShapes() {
    std::vector<IconShape> shapes;
    // The sky glows above the city, so the towers stand out even at 16 pixels.
    shapes.push_back({{{0, 0}, {1, 0}, {1, kHorizon}, {0, kHorizon}}, 0x080C24, 0x5A3A6A, 0, kHorizon});
    // Towers with lit windows, tall in the middle where the road meets the city.
    Rng rng(17);
    // Towers are laid left to right until x reaches 1; seed 17 gives the same skyline on every
    // run.
    for (double x = 0; x < 1;) {
        const double w = 0.05 + 0.06 * rng.unit();
        // This is 1 for a tower centred at 0.5 and falls to 0.4 for one centred at either edge, so
        // the tallest towers (up to 0.12 + 0.10 + 0.22 = 0.44) stand where the road meets the
        // horizon.
        const double centre = 1.0 - std::abs(x + w / 2 - 0.5) * 1.2;
        const double h = 0.12 + 0.10 * rng.unit() + centre * 0.22;
        // The last tower is cut at the right edge of the square.
        const double top = kHorizon - h, right = std::min(x + w, 1.0);
        rect(shapes, x, top, right - x, h, mix(0x10142A, 0x1E2440, rng.between(0, 8) / 8.0));
        for (double wy = top + 0.02; wy < kHorizon - 0.02; wy += 0.035)
            for (double wx = x + 0.012; wx + 0.012 < right; wx += 0.028)
                if (rng.unit() < 0.4) rect(shapes, wx, wy, 0.012, 0.016, rng.unit() < 0.7 ? 0xE8C070 : 0xA0C8E8);
        x += w + 0.015 * rng.unit();
    }
    // The expressway: asphalt widening from the horizon, yellow edges, the dashed centre line.
    shapes.push_back({{{0, kHorizon}, {1, kHorizon}, {1, 1}, {0, 1}}, 0x10121C, 0x04050A, kHorizon, 1});
    // The road's half-width grows from near (0.02) at the horizon to far (0.64) at the bottom,
    // wider than the square, so the asphalt runs off both sides.
    const double cx = 0.5, near = 0.02, far = 0.64, edge = 0.045, dash = 0.035;
    strip(shapes, 0, 1, cx - near, cx + near, cx - far, cx + far, 0x2A2C36);
    // Turns the asphalt strip into a gradient that is lighter toward the viewer; strip has already
    // set its y0 and y1.
    shapes.back().bottom = 0x3A3C48;
    // Each edge line is a triangle: a point at the horizon widening to `edge` at the bottom.
    strip(shapes, 0, 1, cx - near, cx - near, cx - far, cx - far + edge, 0xE8D080);
    strip(shapes, 0, 1, cx + near, cx + near, cx + far - edge, cx + far, 0xE8D080);
    // Dashes grow with the road; three of them are seen.
    for (int k = 0; k < 3; ++k) {
        // Squared positions put the dashes at t 0 to 1/36, 4/36 to 9/36 and 16/36 to 25/36, each
        // longer and farther apart toward the viewer; their width grows with t, so the first dash
        // starts as a point.
        const double t0 = (2.0 * k) * (2.0 * k) / 36, t1 = (2.0 * k + 1) * (2.0 * k + 1) / 36;
        strip(shapes, t0, t1, cx - t0 * dash / 2, cx + t0 * dash / 2, cx - t1 * dash / 2, cx + t1 * dash / 2,
              0xE0E0E0);
    }
    // A car ahead seen from behind: shadow, roof and rear window, body, tail lights, plate.
    const double carTop = kHorizon + 0.09, roofW = 0.17, bodyW = 0.27;
    // Shadow just below the body's bottom edge (carTop + 0.05 + 0.085).
    rect(shapes, cx - 0.14, carTop + 0.135, 0.28, 0.02, 0x050508);
    rect(shapes, cx - roofW / 2, carTop, roofW, 0.05, 0x30343E);
    rect(shapes, cx - roofW / 2 + 0.012, carTop + 0.01, roofW - 0.024, 0.035, 0x5A6A88);
    rect(shapes, cx - bodyW / 2, carTop + 0.05, bodyW, 0.085, 0x3A3E4A);
    rect(shapes, cx - bodyW / 2, carTop + 0.05, bodyW, 0.008, 0x5A5E6C);
    rect(shapes, cx - bodyW / 2 + 0.01, carTop + 0.065, 0.065, 0.03, 0xFF3020);
    rect(shapes, cx + bodyW / 2 - 0.075, carTop + 0.065, 0.065, 0.03, 0xFF3020);
    rect(shapes, cx - 0.035, carTop + 0.1, 0.07, 0.022, 0xE8E8D8);
    return shapes;
}

std::vector<uint32_t> programIcon(int size) {
    // Supersampled grid of four samples per pixel along each axis, 16 per pixel.
    const int n = size * 4;
    std::vector<uint32_t> large(static_cast<size_t>(n) * n, 0);
    // Each shape over the samples of its bounding box (sample centres at half steps).
    for (const IconShape& shape : iconShapes()) {
        // Bounding box of the shape's points, clamped to the grid below, so shapes reaching past
        // the unit square only touch samples inside it.
        double x0 = 1, x1 = 0, y0 = 1, y1 = 0;
        for (const auto& [x, y] : shape.points) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        const int i0 = std::max(0, static_cast<int>(x0 * n)), i1 = std::min(n - 1, static_cast<int>(x1 * n));
        const int j0 = std::max(0, static_cast<int>(y0 * n)), j1 = std::min(n - 1, static_cast<int>(y1 * n));
        for (int j = j0; j <= j1; ++j) {
            const double y = (j + 0.5) / n;
            // The gradient colour is taken once per sample row; the 1e-9 floor keeps a zero-height
            // shape from dividing by zero.
            const uint32_t colour = mix(shape.top, shape.bottom, (y - shape.y0) / std::max(1e-9, shape.y1 - shape.y0));
            for (int i = i0; i <= i1; ++i)
                if (inside(shape, (i + 0.5) / n, y)) large[static_cast<size_t>(j) * n + i] = colour;
        }
    }
    // Averaged down: the colour of the samples inside the rounded square, their share as alpha.
    std::vector<uint32_t> icon(static_cast<size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t sum[3] = {0, 0, 0}, covered = 0;
            for (int j = y * 4; j < y * 4 + 4; ++j) {
                for (int i = x * 4; i < x * 4 + 4; ++i) {
                    // Samples outside the rounded square add neither colour nor coverage.
                    if (!insideRoundedSquare((i + 0.5) / n, (j + 0.5) / n)) continue;
                    const uint32_t p = large[static_cast<size_t>(j) * n + i];
                    sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
                    ++covered;
                }
            }
            // Pixels wholly outside the square stay 0, which is fully transparent.
            if (covered == 0) continue;
            // Coverage out of 16 samples, rounded: 16 gives 255, 8 gives 128 and 1 gives 16.
            const uint32_t alpha = (covered * 255 + 8) / 16;
            // The colour is the rounded mean of the covered samples only, so edge pixels keep
            // their true colour with partial alpha instead of darkening toward black.
            icon[static_cast<size_t>(y) * size + x] = alpha << 24 | (sum[0] + covered / 2) / covered << 16 |
                                                      (sum[1] + covered / 2) / covered << 8 |
                                                      (sum[2] + covered / 2) / covered;
        }
    }
    return icon;
}

std::string programIconSvg() {
    constexpr double kSide = 512;
    // Coordinates are scaled to the 512 viewBox and written with two decimals.
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", v * kSide);
        return std::string(text);
    };
    std::string defs, body;
    int gradients = 0;
    for (const IconShape& shape : iconShapes()) {
        std::string fill = hex(shape.top);
        // Only gradient shapes get a linearGradient. Its userSpaceOnUse y1 and y2 span the shape's
        // y0 to y1 in viewBox units, and SVG's default padding holds the end colours beyond them,
        // as the clamp in mix does.
        if (shape.top != shape.bottom) {
            // Ids g0, g1 and so on are numbered in shape order, so each one is unique within the
            // document.
            const std::string id = "g" + std::to_string(gradients++);
            defs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
                    number(shape.y0) + "\" x2=\"0\" y2=\"" + number(shape.y1) + "\">\n      <stop offset=\"0\" stop-color=\"" +
                    hex(shape.top) + "\"/>\n      <stop offset=\"1\" stop-color=\"" + hex(shape.bottom) +
                    "\"/>\n    </linearGradient>\n";
            fill = "url(#" + id + ")";
        }
        body += "    <polygon fill=\"" + fill + "\" points=\"";
        for (size_t i = 0; i < shape.points.size(); ++i)
            body += (i ? " " : "") + number(shape.points[i].first) + "," + number(shape.points[i].second);
        body += "\"/>\n";
    }
    // The clip rect spans the margin-inset square with corner radius kRadius, the same shape
    // insideRoundedSquare tests.
    const std::string side = number(1 - 2 * kMargin), margin = number(kMargin), radius = number(kRadius);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
           "  <defs>\n    <clipPath id=\"square\">\n      <rect x=\"" + margin + "\" y=\"" + margin + "\" width=\"" + side +
           "\" height=\"" + side + "\" rx=\"" + radius + "\"/>\n    </clipPath>\n" + defs +
           "  </defs>\n  <g clip-path=\"url(#square)\">\n" + body + "  </g>\n</svg>\n";
}

}  // namespace mediagen
