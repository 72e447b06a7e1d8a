/*
 * Paints float RGB canvases for the textures: seeded tiling noise, antialiased shapes, wrapped
 * blur and glow, grain, and text through the shared label drawer, then converts the result to an
 * 8-bit image. Colours are held as floats on a 0..255 scale and may leave that range until image()
 * rounds and clamps them. Positions and sizes are fractions of the canvas (u across, v down), so
 * one recipe paints at any size. Noise, blur and glow wrap round the edges so the result can
 * repeat seamlessly, while the filled shapes are clipped.
 */
#include "tools/mediagen/texture_paint.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "tools/mediagen/label_text.h"

namespace mediagen {

// Unpacks 0xRRGGBB into channels on a 0..255 scale.
Rgb rgb(uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xFF), static_cast<float>((hex >> 8) & 0xFF),
            static_cast<float>(hex & 0xFF)};
}

namespace {

// Hashes a lattice point and seed into a value in [0, 1): the top 24 bits of the mixed 64-bit word
// divided by 2^24. Negative coordinates pass through uint32_t and hash like any other point.
float lattice(int x, int y, uint64_t seed) {
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0xBF58476D1CE4E5B9ull +
                 static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1 << 24);
}

// A modulo that stays within 0..n-1 for negative i, e.g. wrap(-1, 8) is 7.
int wrap(int i, int n) { return ((i % n) + n) % n; }

}  // namespace

float smoothStep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Blends the four corner values of the cell holding (u, v) along a smoothstep curve; corners are
// wrapped by the cell counts, so u = 0 and u = 1 give the same value and the noise tiles.
float valueNoise(float u, float v, int cellsU, int cellsV, uint64_t seed) {
    float x = u * static_cast<float>(cellsU), y = v * static_cast<float>(cellsV);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return lattice(wrap(i, cellsU), wrap(j, cellsV), seed); };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

float fractalNoise(float u, float v, int cellsU, int cellsV, int octaves, uint64_t seed) {
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cells, halves the weight and shifts the seed, so the octaves do
        // not repeat one another.
        sum += weight * valueNoise(u, v, cellsU << o, cellsV << o, seed + static_cast<uint64_t>(o) * 977);
        total += weight;
        weight *= 0.5f;
    }
    // Dividing by the weight total keeps the result in [0, 1); three octaves give a total of 1.75.
    return sum / total;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Weights each pixel by the fraction of it inside the rectangle, times alpha: x0 = 1.5 to x1 =
// 3.25 gives pixel 1 a half, pixel 2 all of it and pixel 3 a quarter.
void Canvas::rect(float u0, float v0, float u1, float v1, Rgb c, float alpha) {
    float x0 = u0 * static_cast<float>(width_), x1 = u1 * static_cast<float>(width_);
    float y0 = v0 * static_cast<float>(height_), y1 = v1 * static_cast<float>(height_);
    int ix0 = std::max(0, static_cast<int>(std::floor(x0))), ix1 = std::min(width_, static_cast<int>(std::ceil(x1)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0))), iy1 = std::min(height_, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y) {
        float cy = std::min(y1, static_cast<float>(y + 1)) - std::max(y0, static_cast<float>(y));
        for (int x = ix0; x < ix1; ++x) {
            float cx = std::min(x1, static_cast<float>(x + 1)) - std::max(x0, static_cast<float>(x));
            float a = std::clamp(cx * cy, 0.0f, 1.0f) * alpha;
            Rgb& p = at(x, y);
            p = mix(p, c, a);
        }
    }
}

void Canvas::triangle(float u0, float v0, float u1, float v1, float u2, float v2, Rgb c, float alpha) {
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    float x[3] = {u0 * W, u1 * W, u2 * W}, y[3] = {v0 * H, v1 * H, v2 * H};
    int ix0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
    int ix1 = std::min(width_, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
    int iy0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    int iy1 = std::min(height_, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    // The edge tests are divided by the signed area, so either winding order works; a zero-area
    // triangle draws nothing.
    float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0) return;
    auto inside = [&](float px, float py) {
        float e0 = ((x[1] - x[0]) * (py - y[0]) - (y[1] - y[0]) * (px - x[0])) / area;
        float e1 = ((x[2] - x[1]) * (py - y[1]) - (y[2] - y[1]) * (px - x[1])) / area;
        float e2 = ((x[0] - x[2]) * (py - y[2]) - (y[0] - y[2]) * (px - x[2])) / area;
        return e0 >= 0 && e1 >= 0 && e2 >= 0;
    };
    // Each pixel is sampled on a 4 by 4 grid and blended by the share of the 16 samples inside;
    // ellipse() does the same.
    for (int py = iy0; py < iy1; ++py)
        for (int px = ix0; px < ix1; ++px) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    n += inside(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4,
                                static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4);
            if (n) at(px, py) = mix(at(px, py), c, alpha * static_cast<float>(n) / 16);
        }
}

void Canvas::ellipse(float u, float v, float ru, float rv, Rgb c, float alpha) {
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    float cx = u * W, cy = v * H, rx = ru * W, ry = rv * H;
    int ix0 = std::max(0, static_cast<int>(std::floor(cx - rx))), ix1 = std::min(width_, static_cast<int>(std::ceil(cx + rx)));
    int iy0 = std::max(0, static_cast<int>(std::floor(cy - ry))), iy1 = std::min(height_, static_cast<int>(std::ceil(cy + ry)));
    for (int py = iy0; py < iy1; ++py)
        for (int px = ix0; px < ix1; ++px) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float dx = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4 - cx) / rx;
                    float dy = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4 - cy) / ry;
                    n += dx * dx + dy * dy <= 1;
                }
            if (n) at(px, py) = mix(at(px, py), c, alpha * static_cast<float>(n) / 16);
        }
}

void Canvas::add(const Canvas& other, float s) {
    // A canvas of a different size is ignored.
    if (other.width_ != width_ || other.height_ != height_) return;
    for (size_t i = 0; i < px_.size(); ++i) px_[i] = px_[i] + other.px_[i] * s;
}

// Three passes of a box blur, rows then columns, approximate a Gaussian, and indices wrap so a
// tiling texture stays seamless. Each row or column is copied first because it is overwritten
// while it is summed; radius 1 averages 3 pixels per step.
Canvas Canvas::blurred(int radius) const {
    Canvas out = *this;
    if (radius <= 0) return out;
    std::vector<Rgb> line;
    const float n = static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y) {
            line.assign(px_.begin(), px_.begin() + width_);
            for (int x = 0; x < width_; ++x) line[static_cast<size_t>(x)] = out.at(x, y);
            for (int x = 0; x < width_; ++x) {
                Rgb sum;
                for (int k = -radius; k <= radius; ++k) sum = sum + line[static_cast<size_t>(wrap(x + k, width_))];
                out.at(x, y) = sum * (1 / n);
            }
        }
        for (int x = 0; x < width_; ++x) {
            line.resize(static_cast<size_t>(height_));
            for (int y = 0; y < height_; ++y) line[static_cast<size_t>(y)] = out.at(x, y);
            for (int y = 0; y < height_; ++y) {
                Rgb sum;
                for (int k = -radius; k <= radius; ++k) sum = sum + line[static_cast<size_t>(wrap(y + k, height_))];
                out.at(x, y) = sum * (1 / n);
            }
        }
    }
    return out;
}

void Canvas::glow(float u, float v, float ru, float rv, Rgb c) {
    float rx = ru * static_cast<float>(width_), ry = rv * static_cast<float>(height_);
    float cx = u * static_cast<float>(width_), cy = v * static_cast<float>(height_);
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - cx) / rx, dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            float d = dx * dx + dy * dy;
            if (d >= 1) continue;
            float f = (1 - d) * (1 - d);
            Rgb& p = at(wrap(x, width_), wrap(y, height_));
            p = p + c * f;
        }
}

// The returned pixel is scaled by 1 + amount * (2n - 1), which lies between 1 - amount and 1 +
// amount for noise n in [0, 1).
void Canvas::grain(uint64_t seed, float amount, int cellsU, int cellsV, int octaves) {
    each([&](float u, float v, Rgb p) {
        float n = fractalNoise(u, v, cellsU, cellsV, octaves, seed);
        return p * (1 + amount * (n - 0.5f) * 2);
    });
}

bool Canvas::text(float u, float v, float height, const std::string& utf8, Rgb colour, bool outline) {
    // The font is drawn through one text bridge for the whole program.
    static std::mutex textLock;
    // The lock is static, so text drawing is serialised across all canvases and threads.
    std::lock_guard<std::mutex> hold(textLock);
    RgbImage img = image();
    LabelStyle style;
    // Height is a fraction of the canvas height, but at least 8 pixels; the label is centred on
    // (u, v) using its measured width.
    style.height = std::max(8, static_cast<int>(std::lround(height * static_cast<float>(height_))));
    style.colour = static_cast<uint32_t>(std::clamp(colour.r, 0.0f, 255.0f)) << 16 |
                   static_cast<uint32_t>(std::clamp(colour.g, 0.0f, 255.0f)) << 8 |
                   static_cast<uint32_t>(std::clamp(colour.b, 0.0f, 255.0f));
    style.outline = 0x000000;
    style.outlined = outline;
    int w = labelWidth(utf8, style.height);
    int x = static_cast<int>(std::lround(u * static_cast<float>(width_))) - w / 2;
    int y = static_cast<int>(std::lround(v * static_cast<float>(height_))) - style.height / 2;
    bool drawn = drawLabel(img, x, y, utf8, style);
    // Only the pixels the words changed are taken back: the rest keeps its full precision.
    RgbImage before = image();
    // Comparing against a fresh 8-bit copy finds the pixels the label changed; a text pixel that
    // rounds to the old value is not copied back.
    for (int yy = 0; yy < height_; ++yy)
        for (int xx = 0; xx < width_; ++xx)
            if (img.at(xx, yy) != before.at(xx, yy)) at(xx, yy) = rgb(img.at(xx, yy));
    return drawn;
}

RgbImage Canvas::image() const {
    RgbImage out(width_, height_);
    // Rounds each channel and clamps it to 0..255 before packing it as 0xRRGGBB.
    auto ch = [](float f) { return static_cast<uint32_t>(std::clamp(std::lround(f), 0l, 255l)); };
    for (size_t i = 0; i < px_.size(); ++i) out.pixels[i] = ch(px_[i].r) << 16 | ch(px_[i].g) << 8 | ch(px_[i].b);
    return out;
}

}  // namespace mediagen
