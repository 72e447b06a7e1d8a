/*
 * Draws the two pictures built into the program: a white set-up window with a dark title band, two
 * text lines and a half-filled bar, and a tall settings picture of a night skyline above an
 * expressway that narrows to the horizon, with a centred name. Both paint straight into an
 * RgbImage with fillRect and the label helpers. The skyline and star field use fixed seeds, so
 * every run gives the same pixels.
 */
#include "tools/mediagen/program_pictures.h"

#include <algorithm>

#include "l10n/game_title.h"
#include "tools/mediagen/label_text.h"
#include "tools/mediagen/rng.h"

namespace mediagen {

namespace {

// Integer blend t/n of the way from a to b on each channel; the division truncates, and t = n
// gives b exactly.
uint32_t blend(uint32_t a, uint32_t b, int t, int n) {
    auto ch = [&](int s) {
        int ca = static_cast<int>((a >> s) & 0xFF), cb = static_cast<int>((b >> s) & 0xFF);
        return static_cast<uint32_t>(ca + (cb - ca) * t / n) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

void gradient(RgbImage& img, int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
    // Dividing by h - 1 makes the last row exactly `bottom`; max(1, …) keeps a one-row gradient
    // from dividing by zero.
    for (int j = 0; j < h; ++j) img.fillRect(x, y + j, w, 1, blend(top, bottom, j, std::max(1, h - 1)));
}

// Towers with lit windows standing on a line, for both pictures.
void skyline(RgbImage& img, int base, int minH, int maxH, uint64_t seed) {
    Rng rng(seed);
    // Towers 12 to 30 pixels wide, with gaps of up to 4, follow each other to the image width; the
    // last tower is cut at the right edge.
    for (int x = 0; x < img.width;) {
        int w = rng.between(12, 30), h = rng.between(minH, maxH), top = base - h;
        img.fillRect(x, top, std::min(w, img.width - x), h, blend(0x10142A, 0x1E2440, rng.between(0, 8), 8));
        for (int wy = top + 4; wy < base - 4; wy += 7)
            for (int wx = x + 3; wx + 3 < std::min(x + w, img.width); wx += 5)
                if (rng.unit() < 0.35) img.fillRect(wx, wy, 2, 3, rng.unit() < 0.7 ? 0xE8C070 : 0xA0C8E8);
        x += w + rng.between(0, 4);
    }
}

}  // namespace

RgbImage setupWindowPicture() {
    RgbImage img(kBmpxWidth, kBmpxHeight, 0xFFFFFF);
    gradient(img, 0, 0, kBmpxWidth, 36, 0x1C2A4A, 0x0C1428);
    img.fillRect(0, 36, kBmpxWidth, 2, 0xC8A040);
    LabelStyle head;
    head.height = 20;
    head.outlined = false;
    drawLabel(img, 16, 8, kGameTitle, head);
    LabelStyle body;
    body.height = 16;
    body.colour = 0x303840;
    body.outlined = false;
    drawLabel(img, 24, 58, "正在准备存档文件夹", body);
    body.height = 14;
    body.colour = 0x606870;
    drawLabel(img, 24, 86, "请稍候……", body);
    // A road running to the horizon under the bar.
    img.fillRect(24, 118, kBmpxWidth - 48, 8, 0xD8DCE4);
    // A dark fill over the left half of the light track shows the bar half full.
    img.fillRect(24, 118, kBmpxWidth / 2 - 24, 8, 0x1C2A4A);
    img.fillRect(0, kBmpxHeight - 2, kBmpxWidth, 2, 0x1C2A4A);
    return img;
}

RgbImage settingsDialogPicture() {
    RgbImage img(kBmp1Width, kBmp1Height);
    gradient(img, 0, 0, kBmp1Width, 250, 0x060A1C, 0x24305A);
    Rng stars(3);
    for (int i = 0; i < 40; ++i) img.at(stars.between(0, kBmp1Width - 1), stars.between(0, 150)) = 0x8890A8;
    skyline(img, 250, 40, 150, 11);
    // The expressway: a road narrowing to the horizon with its lane marks and lamps.
    gradient(img, 0, 250, kBmp1Width, kBmp1Height - 250, 0x10121C, 0x04050A);
    const int cx = kBmp1Width / 2;
    // Each row below the horizon at 250 is one road slice with half-width 4 + 0.9 t. For example,
    // y = 350 gives t = 100 and a half-width of 94, wider than the 84 pixels on either side of cx,
    // so the slice fills the row and no yellow edge pixel is drawn.
    for (int y = 252; y < kBmp1Height; ++y) {
        int t = y - 250, half = 4 + t * 9 / 10;
        int x0 = std::max(0, cx - half), x1 = std::min(kBmp1Width, cx + half);
        img.fillRect(x0, y, x1 - x0, 1, blend(0x2A2C36, 0x3A3C48, t, kBmp1Height - 250));
        if (x0 > 0) img.at(x0, y) = 0xE8D080;
        if (x1 < kBmp1Width) img.at(x1 - 1, y) = 0xE8D080;
        // Centre dashes run six rows on and six off, widening and shifting left by t/60 so they
        // stay about centred.
        if ((t / 6) % 2 == 0) img.fillRect(cx - 1 - t / 60, y, 2 + t / 30, 1, 0xE0E0E0);
    }
    for (int k = 0; k < 6; ++k) {
        // t = 6, 10, 22, 42, 70 and 106: the lamps spread out and grow toward the viewer, each
        // placed beyond the road's half-width at that depth.
        int t = 6 + k * k * 4, half = 4 + t * 9 / 10;
        for (int side : {-1, 1}) img.fillRect(cx + side * (half + 4 + t / 10), 250 + t - 2 - t / 3, 2 + t / 40, 3 + t / 20, 0xFFE0A0);
    }
    // Two tail lights far ahead.
    img.fillRect(cx - 8, 300, 4, 3, 0xFF3020);
    img.fillRect(cx + 4, 300, 4, 3, 0xFF3020);
    LabelStyle name;
    name.height = 28;
    name.colour = 0xFFE6A0;
    name.outline = 0x301800;
    drawLabelCentred(img, 0, 170, kBmp1Width, 34, "岚屿", name);
    LabelStyle latin;
    latin.height = 20;
    drawLabelCentred(img, 0, 204, kBmp1Width, 24, "NOVRA", latin);
    keepOpaque(img);
    return img;
}

}  // namespace mediagen
