// Painting the generated textures: a canvas of float colours addressed in texture space
// (u across, v down, both 0..1, so one painter serves every size), tileable noise, shapes
// with soft edges, glows that add light, and words in the game's own font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mediagen/bmp_writer.h"

namespace mediagen {

// A colour with channels 0..255 (and beyond while light adds up; clamped when stored).
struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb rgb(uint32_t hex);
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r / 255.0f, a.g * b.g / 255.0f, a.b * b.b / 255.0f}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

// Tileable value noise in 0..1: `cellsU` x `cellsV` lattice cells make one period.
float valueNoise(float u, float v, int cellsU, int cellsV, uint64_t seed);
// Octaves of value noise, each twice as fine and half as strong; 0..1.
float fractalNoise(float u, float v, int cellsU, int cellsV, int octaves, uint64_t seed);
// A smooth step from 0 at edge0 to 1 at edge1.
float smoothStep(float edge0, float edge1, float x);

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& at(int x, int y) { return px_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]; }
    Rgb at(int x, int y) const { return px_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]; }

    // Calls f(u, v, colour) at every pixel centre and stores what it returns.
    template <class F>
    void each(F f) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Rgb& p = at(x, y);
                p = f((static_cast<float>(x) + 0.5f) / static_cast<float>(width_),
                      (static_cast<float>(y) + 0.5f) / static_cast<float>(height_), p);
            }
    }
    // Covers [u0, u1) x [v0, v1) with `c` at `alpha`; pixels the edges cut are covered in part.
    void rect(float u0, float v0, float u1, float v1, Rgb c, float alpha = 1);
    // Adds light round (u, v): `c` at the centre, falling smoothly to nothing at the radii
    // (ru across, rv down, in texture units). Wraps round the edges, so tiles stay seamless.
    void glow(float u, float v, float ru, float rv, Rgb c);
    // A triangle (corners in texture units), its edges covered in part.
    void triangle(float u0, float v0, float u1, float v1, float u2, float v2, Rgb c, float alpha = 1);
    // A filled ellipse round (u, v), its edge covered in part.
    void ellipse(float u, float v, float ru, float rv, Rgb c, float alpha = 1);
    // Adds another canvas of the same size, times `s`.
    void add(const Canvas& other, float s = 1);
    // A copy blurred over `radius` pixels (a box blur run three times, wrapping round).
    Canvas blurred(int radius) const;
    // Multiplies every pixel by 1 + amount x (noise - 0.5) x 2: grain that tiles.
    void grain(uint64_t seed, float amount, int cellsU, int cellsV, int octaves = 3);
    // Words in the game's font, cell height `height` (a fraction of the canvas height),
    // centred on (u, v), with a dark outline when `outline`. False when a character could
    // not be drawn.
    bool text(float u, float v, float height, const std::string& utf8, Rgb colour, bool outline = false);

    // The picture, channels rounded and clamped.
    RgbImage image() const;

private:
    int width_, height_;
    std::vector<Rgb> px_;
};

}  // namespace mediagen
