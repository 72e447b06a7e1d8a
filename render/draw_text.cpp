#include "render/draw_text.h"

#include <cstring>

#include "l10n/text_bridge.h"
#include "platform/surface/surface.h"
#include "render/surfaces.h"

namespace {

// The faces the game asks for, in code page 932: "ＭＳ ゴシック", "ＭＳゴシック", "System".
// The bridge gives every one of them the embedded face.
const char* const kFaces[] = {
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
    "\x82\x6C\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4E",
    "System",
};

constexpr int kDontCareWeight = 0;
constexpr uint32_t kShiftJisCharset = 128;
constexpr uint32_t kDefaultPrecision = 0;
constexpr uint32_t kProofQuality = 2;
constexpr uint32_t kFixedPitch = 1;

constexpr uint32_t kOutlineColour = 0x500000;  // RGB(0, 0, 80) as 0x00BBGGRR
constexpr uint32_t kTextColour = 0xFFFFFF;

constexpr int kOutline[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                {1, 0},  {1, 1},   {0, 1},  {-1, 1}};

}  // namespace

void drawText(Surface* surface, int height, int x, int y, const char* string) {
    if (!surface || !string) return;
    GameFont* font = nullptr;
    for (const char* face : kFaces) {
        font = createGameFont(height, height / 2, 0, 0, kDontCareWeight, 0, 0, 0,
                              kShiftJisCharset, kDefaultPrecision, kDefaultPrecision,
                              kProofQuality, kFixedPitch, face);
        if (font) break;
    }
    // Without any font there is nothing to draw the text with.
    if (!font) return;
    GameDC dc;
    dc.surface = surface;
    dc.font = font;
    dc.transparent = true;
    const int length = static_cast<int>(std::strlen(string));
    // Held locked across the nine passes, so a screen shows the finished text once rather
    // than each pass of it. The lock writes nothing itself: the passes say what they draw.
    platform::lockPixels(surface, platform::Rect{});
    dc.textColour = kOutlineColour;
    for (const auto& offset : kOutline) {
        drawGameText(&dc, x + offset[0], y + offset[1], string, length);
    }
    dc.textColour = kTextColour;
    drawGameText(&dc, x, y, string, length);
    platform::unlockPixels(surface);
    releaseGameFont(font);
}
