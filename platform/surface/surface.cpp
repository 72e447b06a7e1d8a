#include "platform/surface/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/screen.h"

namespace platform {

namespace {

constexpr int kMaxSide = 8192;

uint32_t loadPixel(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
        case 3: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

void storePixel(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
        case 2:
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            break;
        case 3:
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            break;
        default: std::memcpy(p, &v, 4); break;
    }
}

uint32_t colourBits(PixelFormat format) {
    ChannelMasks m = channelMasks(format);
    return m.red | m.green | m.blue;
}

// A change to the primary shows at once; while it is locked, at the unlock.
void touched(Surface* surface) {
    if (surface->primary && surface->locks == 0) showPrimary();
}

// A screen buffer that owes a frame kept on the graphics card gets it before its pixels are
// read or drawn on; one filled whole owes nothing any more.
void settle(const Surface* surface);
void forgetOwed(const Surface* surface);

}  // namespace

ChannelMasks channelMasks(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb565: return {0xF800, 0x07E0, 0x001F};
        case PixelFormat::Rgb888:
        case PixelFormat::Xrgb8888: return {0xFF0000, 0x00FF00, 0x0000FF};
    }
    return {};
}

int bitsPerPixel(PixelFormat format) { return bytesPerPixel(format) * 8; }

bool formatForBits(int bits, PixelFormat& format) {
    switch (bits) {
        case 16: format = PixelFormat::Rgb565; return true;
        case 24: format = PixelFormat::Rgb888; return true;
        case 32: format = PixelFormat::Xrgb8888; return true;
        default: return false;
    }
}

uint32_t packRgb(PixelFormat format, uint32_t r, uint32_t g, uint32_t b) {
    r &= 0xFF;
    g &= 0xFF;
    b &= 0xFF;
    if (format == PixelFormat::Rgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (r << 16) | (g << 8) | b;
}

uint32_t unpackRgb(PixelFormat format, uint32_t pixel) {
    if (format == PixelFormat::Rgb565) {
        uint32_t r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    return pixel & 0xFFFFFF;
}

Surface* makeSurface(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto* surface = new (std::nothrow) Surface;
    if (!surface) return nullptr;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    surface->pitch = width * bytesPerPixel(format);
    try {
        surface->memory.assign(static_cast<size_t>(surface->pitch) * height, 0);
    } catch (const std::bad_alloc&) {
        delete surface;
        return nullptr;
    }
    return surface;
}

void destroySurface(Surface* surface) { delete surface; }

uint32_t readPixel(const Surface* surface, int x, int y) {
    if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return 0;
    settle(surface);
    int bytes = bytesPerPixel(surface->format);
    return loadPixel(surface->memory.data() + static_cast<size_t>(y) * surface->pitch + x * bytes,
                     bytes);
}

void writePixel(Surface* surface, int x, int y, uint32_t pixel) {
    if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return;
    settle(surface);
    int bytes = bytesPerPixel(surface->format);
    storePixel(surface->memory.data() + static_cast<size_t>(y) * surface->pitch + x * bytes, bytes,
               pixel);
}

bool clipCopyRect(const Surface* destination, int& x, int& y, const Surface* source, int& sx,
                  int& sy, int& w, int& h) {
    if (!destination || !source) return false;
    if (sx < 0) { w += sx; x -= sx; sx = 0; }
    if (sy < 0) { h += sy; y -= sy; sy = 0; }
    if (x < 0) { w += x; sx -= x; x = 0; }
    if (y < 0) { h += y; sy -= y; y = 0; }
    w = std::min({w, source->width - sx, destination->width - x});
    h = std::min({h, source->height - sy, destination->height - y});
    return w > 0 && h > 0;
}

bool copyRect(Surface* destination, int x, int y, const Surface* source, int sx, int sy, int w,
              int h, bool keyed) {
    if (!clipCopyRect(destination, x, y, source, sx, sy, w, h)) return false;
    settle(source);
    settle(destination);
    const int sb = bytesPerPixel(source->format);
    const int db = bytesPerPixel(destination->format);
    const bool same = source->format == destination->format;
    const uint32_t keyMask = colourBits(source->format);
    const uint32_t low = source->keyLow & keyMask, high = source->keyHigh & keyMask;

    // Copying within one surface: walk the rows in the order that reads each row before
    // it is overwritten.
    const bool bottomUp = source == destination && sy < y;
    for (int i = 0; i < h; ++i) {
        int row = bottomUp ? h - 1 - i : i;
        const uint8_t* s = source->memory.data() + static_cast<size_t>(sy + row) * source->pitch +
                           static_cast<size_t>(sx) * sb;
        uint8_t* d = destination->memory.data() +
                     static_cast<size_t>(y + row) * destination->pitch +
                     static_cast<size_t>(x) * db;
        if (same && !keyed) {
            std::memmove(d, s, static_cast<size_t>(w) * sb);
            continue;
        }
        if (same) {
            // Keyed copy within a row of one surface may overlap as well; a keyed move
            // to the right is walked from the end.
            const bool backwards = source == destination && sy == y && sx < x;
            for (int k = 0; k < w; ++k) {
                int c = backwards ? w - 1 - k : k;
                uint32_t v = loadPixel(s + c * sb, sb);
                uint32_t bits = v & keyMask;
                if (bits >= low && bits <= high) continue;
                storePixel(d + c * db, db, v);
            }
            continue;
        }
        for (int k = 0; k < w; ++k) {
            uint32_t v = loadPixel(s + k * sb, sb);
            if (keyed) {
                uint32_t bits = v & keyMask;
                if (bits >= low && bits <= high) continue;
            }
            uint32_t rgb = unpackRgb(source->format, v);
            storePixel(d + k * db, db,
                       packRgb(destination->format, rgb >> 16, rgb >> 8, rgb));
        }
    }
    touched(destination);
    return true;
}

bool fillRect(Surface* surface, int x, int y, int w, int h, uint32_t pixel) {
    if (!surface) return false;
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    w = std::min(w, surface->width - x);
    h = std::min(h, surface->height - y);
    if (w <= 0 || h <= 0) return false;
    if (x == 0 && y == 0 && w == surface->width && h == surface->height)
        forgetOwed(surface);
    else
        settle(surface);
    const int bytes = bytesPerPixel(surface->format);
    uint8_t* first = surface->memory.data() + static_cast<size_t>(y) * surface->pitch +
                     static_cast<size_t>(x) * bytes;
    for (int k = 0; k < w; ++k) storePixel(first + k * bytes, bytes, pixel);
    for (int i = 1; i < h; ++i) {
        std::memcpy(first + static_cast<size_t>(i) * surface->pitch, first,
                    static_cast<size_t>(w) * bytes);
    }
    touched(surface);
    return true;
}

uint8_t* lockPixels(Surface* surface) {
    if (!surface) return nullptr;
    settle(surface);
    ++surface->locks;
    return surface->memory.data();
}

void unlockPixels(Surface* surface) {
    if (!surface || surface->locks <= 0) return;
    --surface->locks;
    touched(surface);
}

void blendCoverage(Surface* surface, int x, int y, const uint8_t* coverage, int w, int h,
                   int coveragePitch, uint32_t rgb) {
    if (!surface || !coverage) return;
    settle(surface);
    const uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
    const uint32_t solid = packRgb(surface->format, cr, cg, cb);
    const int bytes = bytesPerPixel(surface->format);
    for (int row = 0; row < h; ++row) {
        int py = y + row;
        if (py < 0 || py >= surface->height) continue;
        uint8_t* line = surface->memory.data() + static_cast<size_t>(py) * surface->pitch;
        for (int col = 0; col < w; ++col) {
            int px = x + col;
            if (px < 0 || px >= surface->width) continue;
            uint32_t a = coverage[static_cast<size_t>(row) * coveragePitch + col];
            if (a == 0) continue;
            uint8_t* p = line + static_cast<size_t>(px) * bytes;
            if (a == 255) {
                storePixel(p, bytes, solid);
                continue;
            }
            uint32_t old = unpackRgb(surface->format, loadPixel(p, bytes));
            uint32_t r = (cr * a + ((old >> 16) & 0xFF) * (255 - a) + 127) / 255;
            uint32_t g = (cg * a + ((old >> 8) & 0xFF) * (255 - a) + 127) / 255;
            uint32_t b = (cb * a + (old & 0xFF) * (255 - a) + 127) / 255;
            storePixel(p, bytes, packRgb(surface->format, r, g, b));
        }
    }
    touched(surface);
}

// ---------------------------------------------------------------------------------------
// Screen

namespace {

struct Screen {
    Surface* primary = nullptr;
    Surface* back = nullptr;
    bool flips = false;
};

Screen& screen() {
    static Screen instance;
    return instance;
}

// A sharp picture and the back buffer's content it came with.
struct SharpSlot {
    std::vector<uint32_t> picture;
    int width = 0, height = 0, areaX = 0, areaWidth = 0;
    std::vector<uint8_t> left;        // the back buffer as the 3D frame left it
    const uint8_t* buffer = nullptr;  // that buffer's memory, which a flip moves to the primary
    bool valid = false;
    // A frame still on the graphics card: `picture` and `left` are made when it settles.
    std::unique_ptr<CardPicture> card;

    void drop() {
        valid = false;
        card.reset();
    }
};

struct SharpLayer {
    SharpSlot pending, shown;  // taken for the back buffer; on the primary
    SharpSlot carried;         // a frame from the card that left the screen, owed to the back buffer
    std::vector<uint32_t> composed;
    std::vector<int> columns;  // the screen column of each picture column in the area
};

SharpLayer& sharp() {
    static SharpLayer layer;
    return layer;
}

bool shownOn(const Surface& primary) {
    const SharpSlot& l = sharp().shown;
    return l.valid && primary.memory.data() == l.buffer && (l.card || l.left.size() == primary.memory.size());
}

// The frame comes off the card into the buffer; the picture and what the frame left in the
// buffer are kept for showing the screen.
void settleSlot(SharpSlot& slot, const Surface& buffer) {
    std::unique_ptr<CardPicture> card = std::move(slot.card);
    if (!card || !slot.valid) return;
    if (slot.buffer != buffer.memory.data() || !card->settle(slot.picture) ||
        slot.picture.size() != static_cast<size_t>(slot.width) * slot.height) {
        slot.drop();
        return;
    }
    slot.left = buffer.memory;
}

void settle(const Surface* surface) {
    SharpLayer& l = sharp();
    if (!surface || !(l.shown.card || l.pending.card || l.carried.card)) return;
    for (SharpSlot* slot : {&l.shown, &l.pending, &l.carried})
        if (slot->card && slot->buffer == surface->memory.data()) settleSlot(*slot, *surface);
}

void forgetOwed(const Surface* surface) {
    SharpLayer& l = sharp();
    for (SharpSlot* slot : {&l.shown, &l.pending, &l.carried})
        if (slot->card && slot->buffer == surface->memory.data()) slot->drop();
}

// The primary at the picture's size: the picture where the 3D frame's pixels are untouched,
// the primary's own pixels (enlarged, nearest) where 2D was drawn over them.
FrameView composeSharp(const Surface& primary) {
    SharpLayer& layer = sharp();
    const SharpSlot& l = layer.shown;
    const int bpp = bytesPerPixel(primary.format);
    layer.composed.resize(static_cast<size_t>(l.width) * l.height);
    layer.columns.resize(static_cast<size_t>(l.areaWidth));
    for (int x = 0; x < l.areaWidth; ++x)
        layer.columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * primary.width / l.areaWidth);
    for (int y = 0; y < l.height; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * primary.height / l.height);
        const uint8_t* now = primary.memory.data() + static_cast<size_t>(sy) * primary.pitch;
        const uint8_t* then = l.left.data() + static_cast<size_t>(sy) * primary.pitch;
        const uint32_t* in = l.picture.data() + static_cast<size_t>(y) * l.width;
        uint32_t* out = layer.composed.data() + static_cast<size_t>(y) * l.width;
        std::memcpy(out, in, static_cast<size_t>(l.width) * 4);
        for (int x = 0; x < l.areaWidth; ++x) {
            const size_t at = static_cast<size_t>(layer.columns[static_cast<size_t>(x)]) * bpp;
            if (std::memcmp(now + at, then + at, static_cast<size_t>(bpp)) != 0)
                out[l.areaX + x] = unpackRgb(primary.format, loadPixel(now + at, bpp));
        }
    }
    return {layer.composed.data(), l.width, l.height, l.width * 4, PixelFormat::Xrgb8888};
}

}  // namespace

namespace {

// The slot for a picture of the back buffer's new frame; null when the screen cannot show one.
SharpSlot* takeFor(int width, int height, int areaX, int areaWidth) {
    SharpLayer& layer = sharp();
    SharpSlot& l = layer.pending;
    Surface* back = screen().back;
    // A new frame replaces the one the buffer owed.
    if (back && layer.carried.buffer == back->memory.data()) layer.carried.drop();
    if (!back || !screen().flips || width <= 0 || height <= 0 || areaWidth <= 0 || areaX < 0 ||
        areaX + areaWidth > width) {
        l.drop();
        return nullptr;
    }
    l.card.reset();
    l.width = width;
    l.height = height;
    l.areaX = areaX;
    l.areaWidth = areaWidth;
    l.buffer = back->memory.data();
    l.valid = true;
    return &l;
}

}  // namespace

void takeSharpPicture(std::vector<uint32_t>& picture, int width, int height, int areaX, int areaWidth) {
    if (picture.size() != static_cast<size_t>(width) * height) width = 0;
    SharpSlot* l = takeFor(width, height, areaX, areaWidth);
    if (!l) return;
    std::swap(l->picture, picture);
    l->left = screen().back->memory;
}

void takeCardPicture(std::unique_ptr<CardPicture> card, int width, int height, int areaX, int areaWidth) {
    SharpSlot* l = card ? takeFor(width, height, areaX, areaWidth) : nullptr;
    if (l) l->card = std::move(card);
}

bool sharpPictureShown() {
    Surface* primary = screen().primary;
    return primary && shownOn(*primary);
}

bool cardPictureShown() { return sharpPictureShown() && sharp().shown.card; }

void settleScreen() {
    settle(screen().primary);
    settle(screen().back);
}

bool showBetweenPicture(std::vector<uint32_t>& picture) {
    SharpSlot& l = sharp().shown;
    if (sharpPictureShown() && l.card) settleSlot(l, *screen().primary);
    if (!sharpPictureShown() || picture.size() != l.picture.size()) return false;
    std::swap(l.picture, picture);
    showPrimary();
    return true;
}

bool openScreen(PixelFormat format, bool flipChain) {
    closeScreen();
    Screen& s = screen();
    s.primary = makeSurface(kScreenWidth, kScreenHeight, format);
    s.back = makeSurface(kScreenWidth, kScreenHeight, format);
    if (!s.primary || !s.back) {
        closeScreen();
        return false;
    }
    s.primary->primary = true;
    s.flips = flipChain;
    // An exposed window shows the primary again (a picture drawn into the window from the
    // card is not kept by the window).
    windowSystem().setPaintHandler([] { showPrimary(); });
    return true;
}

void closeScreen() {
    Screen& s = screen();
    if (s.primary) windowSystem().setPaintHandler(nullptr);
    destroySurface(s.primary);
    destroySurface(s.back);
    s = Screen{};
    SharpLayer& l = sharp();
    l.pending.drop();
    l.shown.drop();
    l.carried.drop();
}

bool screenOpen() { return screen().primary != nullptr; }
Surface* screenPrimary() { return screen().primary; }
Surface* screenBack() { return screen().back; }
bool screenFlips() { return screen().primary && screen().flips; }

void flipScreen() {
    Screen& s = screen();
    if (!s.primary || !s.flips) return;
    // The surfaces stay where they are; their memory changes places, as the buffers of a
    // flip chain do.
    std::swap(s.primary->memory, s.back->memory);
    // The picture taken for the back buffer is now the one shown; without one, none is,
    // unless the buffer still owes a frame from the card: that frame is what it holds.
    SharpLayer& l = sharp();
    std::swap(l.shown, l.pending);
    if (!l.shown.valid && l.carried.card && l.carried.buffer == s.primary->memory.data()) std::swap(l.shown, l.carried);
    // A frame from the card that leaves the screen is still owed to its buffer.
    l.carried.drop();
    if (l.pending.card) std::swap(l.carried, l.pending);
    l.pending.drop();
    showPrimary();
}

void showPrimary() {
    Surface* primary = screen().primary;
    if (!primary) return;
    SharpSlot& shown = sharp().shown;
    if (shownOn(*primary) && shown.card) {
        if (shown.card->show()) return;
        settleSlot(shown, *primary);
    }
    if (shownOn(*primary)) {
        windowSystem().present(composeSharp(*primary));
        return;
    }
    FrameView frame;
    frame.pixels = primary->memory.data();
    frame.width = primary->width;
    frame.height = primary->height;
    frame.pitch = primary->pitch;
    frame.format = primary->format;
    windowSystem().present(frame);
}

}  // namespace platform
