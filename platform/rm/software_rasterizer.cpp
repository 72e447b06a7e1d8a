#include "platform/rm/software_rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/rm/raster_util.h"

namespace platform::rm {

void storeRows(const RenderTarget& target, const Rect& rect, const uint32_t* rows, int rowPitchPixels) {
    if (!target.pixels) return;
    int bpp = bytesPerPixel(target.format);
    for (int y = 0; y < rect.height; ++y) {
        int ty = rect.y + y;
        if (ty < 0 || ty >= target.height) continue;
        uint8_t* row = static_cast<uint8_t*>(target.pixels) + static_cast<size_t>(ty) * target.pitch;
        const uint32_t* src = rows + static_cast<size_t>(y) * rowPitchPixels;
        for (int x = 0; x < rect.width; ++x) {
            int tx = rect.x + x;
            if (tx < 0 || tx >= target.width) continue;
            storePixel(row + static_cast<size_t>(tx) * bpp, target.format, src[x]);
        }
    }
}

std::unique_ptr<Rasterizer> makeSoftwareRasterizer() { return std::make_unique<SoftwareRasterizer>(); }

bool SoftwareRasterizer::begin(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
    width_ = width;
    height_ = height;
    colour_.assign(static_cast<size_t>(width) * height, 0);
    depth_.assign(static_cast<size_t>(width) * height, 1.0f);
    return true;
}

void SoftwareRasterizer::clear(const Rect& rect, uint32_t rgb) {
    int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    int x1 = std::min(width_, rect.x + rect.width), y1 = std::min(height_, rect.y + rect.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            colour_[static_cast<size_t>(y) * width_ + x] = rgb & 0xFFFFFFu;
            depth_[static_cast<size_t>(y) * width_ + x] = 1.0f;
        }
}

namespace {

// Clips a polygon in clip space against the front plane (z >= -w).
int clipNear(const RasterVertex* in, int n, RasterVertex* out) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const RasterVertex& a = in[i];
        const RasterVertex& b = in[(i + 1) % n];
        float da = a.z + a.w, db = b.z + b.w;
        if (da >= 0) out[count++] = a;
        if ((da >= 0) != (db >= 0)) {
            float t = da / (da - db);
            RasterVertex v;
            v.x = a.x + (b.x - a.x) * t;
            v.y = a.y + (b.y - a.y) * t;
            v.z = a.z + (b.z - a.z) * t;
            v.w = a.w + (b.w - a.w) * t;
            v.u = a.u + (b.u - a.u) * t;
            v.v = a.v + (b.v - a.v) * t;
            out[count++] = v;
        }
    }
    return count;
}

inline int floorInt(float f) {
    int i = static_cast<int>(f);
    return f < static_cast<float>(i) ? i - 1 : i;
}

// Texel lookup with the picture repeating: masks for the power-of-two sizes textures
// have, a remainder otherwise.
struct Sampler {
    const uint32_t* texels = nullptr;
    int w = 0, h = 0;
    bool pow2 = false;
    int wrapX(int x) const {
        if (pow2) return x & (w - 1);
        x %= w;
        return x < 0 ? x + w : x;
    }
    int wrapY(int y) const {
        if (pow2) return y & (h - 1);
        y %= h;
        return y < 0 ? y + h : y;
    }
    uint32_t at(int x, int y) const { return texels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
    // Coordinates far outside any sensible range (a file may hold anything) are taken as 0,
    // so the conversions to int stay defined.
    static float sane(float f) { return f > -1e7f && f < 1e7f ? f : 0.0f; }
    uint32_t nearest(float u, float v) const {
        return at(wrapX(floorInt(sane(u * static_cast<float>(w)))), wrapY(floorInt(sane(v * static_cast<float>(h)))));
    }
    // Bilinear as 8-bit hardware filters (and Mesa's llvmpipe, to the bit): the position in
    // 1/256 texel steps, rounded; each of the three blends rounded to 8 bits. Two channels
    // at a time in one word.
    uint32_t linear(float u, float v) const {
        int sx = floorInt(sane(u * static_cast<float>(w) * 256.0f) + 0.5f) - 128;
        int sy = floorInt(sane(v * static_cast<float>(h) * 256.0f) + 0.5f) - 128;
        const uint32_t ax = static_cast<uint32_t>(sx & 255), ay = static_cast<uint32_t>(sy & 255);
        const int ix = sx >> 8, iy = sy >> 8;
        const int x0 = wrapX(ix), x1 = wrapX(ix + 1), y0 = wrapY(iy), y1 = wrapY(iy + 1);
        const uint32_t a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
        auto blend = [](uint32_t p, uint32_t q, uint32_t t) {
            uint32_t rb = (((p & 0x00FF00FFu) * (256 - t) + (q & 0x00FF00FFu) * t + 0x00800080u) >> 8) & 0x00FF00FFu;
            uint32_t ag = (((p >> 8) & 0x00FF00FFu) * (256 - t) + ((q >> 8) & 0x00FF00FFu) * t + 0x00800080u) & 0xFF00FF00u;
            return rb | ag;
        };
        return blend(blend(a, b, ax), blend(c, d, ax), ay);
    }
};

// Barycentric weights and every attribute are planes over the screen: f = fx x + fy y + fc.
struct Plane {
    float fx = 0, fy = 0, fc = 0;
    float at(float x, float y) const { return fx * x + fy * y + fc; }
};

// An edge as the inside test sees it: (dx, dy) from its start (sx, sy), in doubles, where
// the products of float screen coordinates are exact. So the edge two triangles share
// gives the same value, of opposite sign, in both: a pixel centre on it is never lost to
// rounding (no crack between faces that meet).
struct Edge {
    double sx = 0, sy = 0, dx = 0, dy = 0;
    double at(double x, double y) const { return dx * (y - sy) - dy * (x - sx); }
};

// One triangle set up for filling.
struct Fill {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    Edge edges[3];
    Plane e0, e1, e2, z, q, u, v;  // weights (for the rows' extent); depth; 1/w, u/w, v/w
    uint32_t colour = 0;
    Sampler sampler;
    uint32_t* pixels = nullptr;
    float* depth = nullptr;
    int width = 0;
};

enum class Shade { Flat, Nearest, Linear, NearestDecal, LinearDecal };

inline int pixelOf(float f) { return static_cast<int>(std::clamp(f, -1e6f, 1e6f)); }

// a x b / 255, rounded to the nearest, as an 8-bit target stores the product.
inline uint32_t times(uint32_t a, uint32_t b) { return (a * b * 2 + 255) / 510; }

template <Shade S, bool Blended>
void fill(const Fill& f) {
    constexpr bool kTextured = S != Shade::Flat;
    constexpr bool kLinear = S == Shade::Linear || S == Shade::LinearDecal;
    constexpr bool kDecal = S == Shade::NearestDecal || S == Shade::LinearDecal;
    const uint32_t cr = (f.colour >> 16) & 0xFF, cg = (f.colour >> 8) & 0xFF, cb = f.colour & 0xFF;
    const float ca = static_cast<float>(f.colour >> 24) / 255.0f;
    for (int y = f.y0; y < f.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // The pixels of this row inside all three edges, a pixel to spare on either side;
        // each one is still tested below.
        float lo = static_cast<float>(f.x0), hi = static_cast<float>(f.x1);
        bool empty = false;
        for (const Plane* e : {&f.e0, &f.e1, &f.e2}) {
            float k = e->fy * py + e->fc;
            if (e->fx > 0) lo = std::max(lo, -k / e->fx - 1.5f);
            else if (e->fx < 0) hi = std::min(hi, -k / e->fx + 1.5f);
            else if (k < 0) empty = true;
        }
        if (empty || !(lo < hi)) continue;
        const int xs = std::max(f.x0, pixelOf(lo)), xe = std::min(f.x1, pixelOf(hi) + 1);
        if (xs >= xe) continue;
        const double cx = static_cast<double>(xs) + 0.5, cy = static_cast<double>(py);
        double in0 = f.edges[0].at(cx, cy), in1 = f.edges[1].at(cx, cy), in2 = f.edges[2].at(cx, cy);
        for (int x = xs; x < xe; ++x, in0 -= f.edges[0].dy, in1 -= f.edges[1].dy, in2 -= f.edges[2].dy) {
            if (in0 < 0 || in1 < 0 || in2 < 0) continue;
            const float px = static_cast<float>(x) + 0.5f;
            const float z = f.z.at(px, py);
            if (z < 0 || z > 1) continue;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x);
            if (!(z < f.depth[at])) continue;
            uint32_t t = 0xFFFFFFFFu;  // (white: a flat face shows its colour)
            float a = ca;
            if constexpr (kTextured) {
                // Perspective-correct: u/w and v/w interpolate linearly on screen.
                const float q = 1.0f / f.q.at(px, py);
                const float u = f.u.at(px, py) * q, v = f.v.at(px, py) * q;
                t = kLinear ? f.sampler.linear(u, v) : f.sampler.nearest(u, v);
                if constexpr (kDecal) {
                    // Keyed texels carry no coverage: below half, the pixel is the hole's.
                    if ((t >> 24) < 128) continue;
                } else if constexpr (Blended) {
                    a *= static_cast<float>(t >> 24) / 255.0f;
                }
            }
            uint32_t& dst = f.pixels[at];
            if constexpr (Blended) {
                // Colour times texel, over what is there, rounded once at the end.
                auto over = [a](uint32_t c, uint32_t texel, uint32_t d) {
                    float s = static_cast<float>(c) * static_cast<float>(texel) / 255.0f;
                    float mixed = s * a + static_cast<float>(d) * (1 - a);
                    return static_cast<uint32_t>(std::clamp(mixed + 0.5f, 0.0f, 255.0f));
                };
                dst = over(cr, (t >> 16) & 0xFF, (dst >> 16) & 0xFF) << 16 | over(cg, (t >> 8) & 0xFF, (dst >> 8) & 0xFF) << 8 |
                      over(cb, t & 0xFF, dst & 0xFF);
            } else {
                f.depth[at] = z;
                dst = times(cr, (t >> 16) & 0xFF) << 16 | times(cg, (t >> 8) & 0xFF) << 8 | times(cb, t & 0xFF);
            }
        }
    }
}

}  // namespace

void SoftwareRasterizer::draw(const Rect& viewport, const RasterTriangle* triangles, size_t count,
                              bool blended, bool linearFiltering) {
    RasterVertex clipped[8];
    for (size_t i = 0; i < count; ++i) {
        const RasterTriangle& t = triangles[i];
        int n = clipNear(t.v, 3, clipped);
        for (int k = 1; k + 1 < n; ++k) {
            RasterVertex tri[3] = {clipped[0], clipped[k], clipped[k + 1]};
            triangle(viewport, tri, t.color, t.texture, blended, linearFiltering);
        }
    }
}

void SoftwareRasterizer::triangle(const Rect& vp, const RasterVertex* v, uint32_t colour,
                                  const Texture* texture, bool blended, bool linear) {
    float sx[3], sy[3], sz[3], iw[3], uw[3], vw[3];
    for (int i = 0; i < 3; ++i) {
        if (v[i].w <= 1e-6f) return;
        iw[i] = 1.0f / v[i].w;
        sx[i] = static_cast<float>(vp.x) + (v[i].x * iw[i] + 1.0f) * 0.5f * static_cast<float>(vp.width);
        sy[i] = static_cast<float>(vp.y) + (1.0f - v[i].y * iw[i]) * 0.5f * static_cast<float>(vp.height);
        sz[i] = v[i].z * iw[i] * 0.5f + 0.5f;
        uw[i] = v[i].u * iw[i];
        vw[i] = v[i].v * iw[i];
    }
    float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
    if (!(area > 0)) return;  // clockwise on screen is the front
    // (Screen coordinates of absurd models are held inside the int range.)
    auto pixel = pixelOf;
    int x0 = std::max({vp.x, 0, pixel(std::floor(std::min({sx[0], sx[1], sx[2]})))});
    int x1 = std::min({vp.x + vp.width, width_, pixel(std::ceil(std::max({sx[0], sx[1], sx[2]})))});
    int y0 = std::max({vp.y, 0, pixel(std::floor(std::min({sy[0], sy[1], sy[2]})))});
    int y1 = std::min({vp.y + vp.height, height_, pixel(std::ceil(std::max({sy[0], sy[1], sy[2]})))});
    if (x0 >= x1 || y0 >= y1) return;

    Fill f;
    f.x0 = x0;
    f.x1 = x1;
    f.y0 = y0;
    f.y1 = y1;
    for (int i = 0; i < 3; ++i) {
        int a = (i + 1) % 3, b = (i + 2) % 3;  // the edge opposite corner i
        f.edges[i] = {sx[a], sy[a], static_cast<double>(sx[b]) - sx[a], static_cast<double>(sy[b]) - sy[a]};
    }
    const float inv = 1.0f / area;
    f.e0 = {-(sy[2] - sy[1]) * inv, (sx[2] - sx[1]) * inv, ((sy[2] - sy[1]) * sx[1] - (sx[2] - sx[1]) * sy[1]) * inv};
    f.e1 = {-(sy[0] - sy[2]) * inv, (sx[0] - sx[2]) * inv, ((sy[0] - sy[2]) * sx[2] - (sx[0] - sx[2]) * sy[2]) * inv};
    f.e2 = {-f.e0.fx - f.e1.fx, -f.e0.fy - f.e1.fy, 1.0f - f.e0.fc - f.e1.fc};
    auto plane = [&](const float* v3) {
        float d0 = v3[0] - v3[2], d1 = v3[1] - v3[2];
        return Plane{d0 * f.e0.fx + d1 * f.e1.fx, d0 * f.e0.fy + d1 * f.e1.fy, v3[2] + d0 * f.e0.fc + d1 * f.e1.fc};
    };
    f.z = plane(sz);
    f.q = plane(iw);
    f.u = plane(uw);
    f.v = plane(vw);
    f.colour = colour;
    f.pixels = colour_.data();
    f.depth = depth_.data();
    f.width = width_;
    bool decal = false;
    if (texture && texture->width() > 0 && texture->height() > 0) {
        f.sampler.texels = texture->texels().data();
        f.sampler.w = texture->width();
        f.sampler.h = texture->height();
        f.sampler.pow2 = (f.sampler.w & (f.sampler.w - 1)) == 0 && (f.sampler.h & (f.sampler.h - 1)) == 0;
        decal = texture->GetDecalTransparency();
    }
    // One loop for each way of shading, so the pixel loop carries no choices.
    if (!f.sampler.texels) {
        blended ? fill<Shade::Flat, true>(f) : fill<Shade::Flat, false>(f);
    } else if (decal) {
        if (linear) blended ? fill<Shade::LinearDecal, true>(f) : fill<Shade::LinearDecal, false>(f);
        else blended ? fill<Shade::NearestDecal, true>(f) : fill<Shade::NearestDecal, false>(f);
    } else {
        if (linear) blended ? fill<Shade::Linear, true>(f) : fill<Shade::Linear, false>(f);
        else blended ? fill<Shade::Nearest, true>(f) : fill<Shade::Nearest, false>(f);
    }
}

void SoftwareRasterizer::readBack(const Rect& rect, const RenderTarget& target) {
    Rect r = rect;
    int x1 = std::min(rect.x + rect.width, width_), y1 = std::min(rect.y + rect.height, height_);
    r.x = std::max(0, rect.x);
    r.y = std::max(0, rect.y);
    r.width = x1 - r.x;
    r.height = y1 - r.y;
    if (r.width <= 0 || r.height <= 0) return;
    storeRows(target, r, colour_.data() + static_cast<size_t>(r.y) * width_ + r.x, width_);
}

}  // namespace platform::rm
