/*
 * Draws UTF-8 labels onto RgbImage pictures with the game's font: the text is converted with
 * toGameText, the picture copied into a game surface, drawn through a GameDC, then copied back.
 * Failed labels go, under a mutex, to a shared list that takeLabelFailures hands over and empties.
 */
#include "tools/mediagen/label_text.h"

#include <cstring>
#include <mutex>

#include "l10n/text_bridge.h"
#include "platform/surface/surface.h"

namespace mediagen {

namespace {

// The font the game's menus ask for: fixed pitch, cell height x height / 2.
GameFont* labelFont(int height) {
    return createGameFont(height, height / 2, 0, 0, 0, 0, 0, 0, 128, 0, 0, 2, 1, "System");
}

std::mutex failuresLock;
std::vector<std::string> failures;

// Returns false so a failing caller can record the text and return in one statement.
bool noteFailure(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(failuresLock);
    failures.push_back(utf8);
    return false;
}

// Swaps the red and blue bytes, turning 0x00RRGGBB into 0x00BBGGRR: 0x000050 becomes 0x500000.
uint32_t colourRef(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

}  // namespace

bool drawLabel(RgbImage& image, int x, int y, const std::string& utf8, const LabelStyle& style) {
    std::string text;
    bool complete = toGameText(utf8, text);
    GameFont* font = labelFont(style.height);
    if (!font) return noteFailure(utf8);
    Surface* surface = platform::makeSurface(image.width, image.height, platform::PixelFormat::Xrgb8888);
    if (!surface) {
        releaseGameFont(font);
        return noteFailure(utf8);
    }
    std::memcpy(surface->memory.data(), image.pixels.data(), image.pixels.size() * 4);
    GameDC dc;
    dc.surface = surface;
    dc.font = font;
    dc.transparent = true;
    const int length = static_cast<int>(text.size());
    // Starts at 1 and is ANDed with every draw's result, so one failed pass among the up to nine
    // marks the whole label failed.
    int drawn = 1;
    if (style.outlined) {
        dc.textColour = colourRef(style.outline);
        static constexpr int kAround[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
        for (const auto& d : kAround) drawn &= drawGameText(&dc, x + d[0], y + d[1], text.c_str(), length);
    }
    dc.textColour = colourRef(style.colour);
    drawn &= drawGameText(&dc, x, y, text.c_str(), length);
    std::memcpy(image.pixels.data(), surface->memory.data(), image.pixels.size() * 4);
    // Keeps only the 0x00RRGGBB part of each pixel copied back from the surface.
    for (uint32_t& p : image.pixels) p &= 0xFFFFFF;
    platform::destroySurface(surface);
    releaseGameFont(font);
    if (!complete || !drawn || text.empty()) return noteFailure(utf8);
    return true;
}

std::vector<std::string> takeLabelFailures() {
    std::lock_guard<std::mutex> hold(failuresLock);
    std::vector<std::string> out;
    // Swapping leaves the shared list empty, so each failure is reported only once.
    out.swap(failures);
    return out;
}

int labelWidth(const std::string& utf8, int height) {
    std::string text;
    toGameText(utf8, text);
    GameFont* font = labelFont(height);
    int w = measureGameText(font, text.c_str(), static_cast<int>(text.size()));
    releaseGameFont(font);
    return w;
}

bool drawLabelCentred(RgbImage& image, int x, int y, int w, int h, const std::string& utf8,
                      const LabelStyle& style) {
    int tw = labelWidth(utf8, style.height);
    // Integer halving: w 100 and a text 40 wide give x + 30; h 30 at height 20 gives y + 5.
    return drawLabel(image, x + (w - tw) / 2, y + (h - style.height) / 2, utf8, style);
}

void keepOpaque(RgbImage& image) {
    // Tests the top 5, 6 and 5 bits of red, green and blue: 0x070307 has all of them zero, so it
    // becomes 0x080808, whose red keeps one bit.
    for (uint32_t& p : image.pixels)
        if (((p >> 19) & 31) == 0 && ((p >> 10) & 63) == 0 && ((p >> 3) & 31) == 0) p = 0x080808;
}

}  // namespace mediagen
