#include "story/setup_picture.h"

#include "platform/text/freetype_text.h"

namespace {
std::vector<uint32_t> drawSetupPicture() {
    constexpr int w = kSetupPictureWidth;
    constexpr int h = kSetupPictureHeight;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0x00FFFFFF);
    auto fill = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) pixels[static_cast<size_t>(y) * w + x] = colour;
        }
    };
    fill(0, 0, w, 36, 0x001C2A4A);      // title band
    fill(0, 36, w, 38, 0x00C8A040);     // gold rule under it
    fill(24, 118, w - 24, 126, 0x00D8DCE4);  // a bar under the text
    fill(24, 118, w / 2, 126, 0x001C2A4A);
    fill(0, h - 2, w, h, 0x001C2A4A);
    if (platform::FontFace* font = platform::systemFallbackFont()) {
        font->drawUtf8(pixels.data(), w, h, w, 16, 7, 20, 0x00FFFFFF, "岚屿NOVRA");
        font->drawUtf8(pixels.data(), w, h, w, 24, 60, 16, 0x00303840, "正在准备存档文件夹");
        font->drawUtf8(pixels.data(), w, h, w, 24, 86, 14, 0x00606870, "请稍候……");
    }
    return pixels;
}
}  // namespace

const std::vector<uint32_t>& setupPicture() {
    static const std::vector<uint32_t> picture = drawSetupPicture();
    return picture;
}
