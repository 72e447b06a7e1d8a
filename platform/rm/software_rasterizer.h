// A rasterizer on the CPU: the second 3D device, used when OpenGL cannot start and as the
// reference in tests. Same rules as the OpenGL one: clockwise faces are front faces, depth
// test "less", blended faces without depth writes, decal texels dropped, linear or nearest
// filtering.
#pragma once

#include <memory>
#include <vector>

#include "platform/rm/rm.h"

namespace platform::rm {

class SoftwareRasterizer final : public Rasterizer {
public:
    bool begin(int width, int height) override;
    void clear(const Rect& rect, uint32_t rgb) override;
    void draw(const Rect& viewport, const RasterTriangle* triangles, size_t count, bool blended,
              bool linearFiltering) override;
    void readBack(const Rect& rect, const RenderTarget& target) override;
    void readPicture(std::vector<uint32_t>& out) override { out = colour_; }
    std::string name() const override { return "software"; }

    const std::vector<uint32_t>& colour() const { return colour_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void triangle(const Rect& vp, const RasterVertex* v, uint32_t colour, const Texture* texture,
                  bool blended, bool linear);

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> colour_;
    std::vector<float> depth_;
};

std::unique_ptr<Rasterizer> makeSoftwareRasterizer();

}  // namespace platform::rm
