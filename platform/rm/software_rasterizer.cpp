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

inline uint32_t texel(const std::vector<uint32_t>& t, int w, int h, int x, int y) {
    x %= w;
    y %= h;
    if (x < 0) x += w;
    if (y < 0) y += h;
    return t[static_cast<size_t>(y) * w + x];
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
    int x0 = std::max({vp.x, 0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]})))});
    int x1 = std::min({vp.x + vp.width, width_, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]})))});
    int y0 = std::max({vp.y, 0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]})))});
    int y1 = std::min({vp.y + vp.height, height_, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]})))});
    if (x0 >= x1 || y0 >= y1) return;

    const std::vector<uint32_t>* texels = nullptr;
    int tw = 0, th = 0;
    bool decal = false;
    if (texture && texture->width() > 0 && texture->height() > 0) {
        texels = &texture->texels();
        tw = texture->width();
        th = texture->height();
        decal = texture->GetDecalTransparency();
    }
    float fa = static_cast<float>(colour >> 24) / 255.0f;
    float fr = static_cast<float>((colour >> 16) & 0xFF), fg = static_cast<float>((colour >> 8) & 0xFF),
          fb = static_cast<float>(colour & 0xFF);
    float inv = 1.0f / area;
    for (int y = y0; y < y1; ++y) {
        float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x < x1; ++x) {
            float px = static_cast<float>(x) + 0.5f;
            float w0 = ((sx[2] - sx[1]) * (py - sy[1]) - (sy[2] - sy[1]) * (px - sx[1])) * inv;
            float w1 = ((sx[0] - sx[2]) * (py - sy[2]) - (sy[0] - sy[2]) * (px - sx[2])) * inv;
            float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
            if (z < 0 || z > 1) continue;
            size_t at = static_cast<size_t>(y) * width_ + x;
            if (!(z < depth_[at])) continue;
            float r = fr, g = fg, b = fb, a = fa;
            if (texels) {
                float q = w0 * iw[0] + w1 * iw[1] + w2 * iw[2];
                float u = (w0 * uw[0] + w1 * uw[1] + w2 * uw[2]) / q;
                float vv = (w0 * vw[0] + w1 * vw[1] + w2 * vw[2]) / q;
                float tr, tg, tb, ta;
                if (linear) {
                    float fx = u * static_cast<float>(tw) - 0.5f, fy = vv * static_cast<float>(th) - 0.5f;
                    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
                    float ax = fx - static_cast<float>(ix), ay = fy - static_cast<float>(iy);
                    tr = tg = tb = ta = 0;
                    const float wts[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
                    const int ox[4] = {0, 1, 0, 1}, oy[4] = {0, 0, 1, 1};
                    for (int k = 0; k < 4; ++k) {
                        uint32_t s = texel(*texels, tw, th, ix + ox[k], iy + oy[k]);
                        tr += wts[k] * static_cast<float>((s >> 16) & 0xFF);
                        tg += wts[k] * static_cast<float>((s >> 8) & 0xFF);
                        tb += wts[k] * static_cast<float>(s & 0xFF);
                        ta += wts[k] * static_cast<float>(s >> 24);
                    }
                } else {
                    int ix = static_cast<int>(std::floor(u * static_cast<float>(tw)));
                    int iy = static_cast<int>(std::floor(vv * static_cast<float>(th)));
                    uint32_t s = texel(*texels, tw, th, ix, iy);
                    tr = static_cast<float>((s >> 16) & 0xFF);
                    tg = static_cast<float>((s >> 8) & 0xFF);
                    tb = static_cast<float>(s & 0xFF);
                    ta = static_cast<float>(s >> 24);
                }
                ta /= 255.0f;
                if (decal) {
                    if (ta < 0.5f) continue;
                    ta = 1.0f;
                }
                r = r * tr / 255.0f;
                g = g * tg / 255.0f;
                b = b * tb / 255.0f;
                a *= ta;
            }
            uint32_t& dst = colour_[at];
            if (blended) {
                float dr = static_cast<float>((dst >> 16) & 0xFF), dg = static_cast<float>((dst >> 8) & 0xFF),
                      db = static_cast<float>(dst & 0xFF);
                r = r * a + dr * (1 - a);
                g = g * a + dg * (1 - a);
                b = b * a + db * (1 - a);
            } else {
                depth_[at] = z;
            }
            auto c8 = [](float f) { return static_cast<uint32_t>(std::clamp(f + 0.5f, 0.0f, 255.0f)); };
            dst = c8(r) << 16 | c8(g) << 8 | c8(b);
        }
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
