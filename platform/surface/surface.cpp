#include "platform/surface/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/screen.h"

namespace platform {

// The 3D frame a screen buffer holds, at its picture's size. Which of the buffer's pixels 2D
// has drawn over since the frame came is told by the calls that drew (nothing compares
// pixels): those show the buffer's own pixels, enlarged; the others show the picture.
struct FrameLayer {
    std::vector<uint32_t> picture;  // 0x00RRGGBB, top row first; drawn-over pixels are put into it
    int width = 0, height = 0, areaX = 0, areaWidth = 0;
    std::unique_ptr<CardPicture> card;  // still on the card: `picture` is made when it settles
    std::vector<int> columns;  // the buffer column each picture column of the area shows
    std::vector<int> rows;     // the buffer row each picture row shows
    std::vector<uint8_t> drawn;  // a flag for each buffer pixel: 2D drawn there since the frame came
    size_t drawnCount = 0;
    Rect drawnBox{};    // around every drawn pixel
    Rect unshown{};     // around the pixels drawn since the picture last took them in
    Rect lockWrites{};  // what the holders of locks write, taken in when the last lets go
};

void DropFrameLayer::operator()(FrameLayer* layer) const { delete layer; }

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

bool isEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

Rect unite(const Rect& a, const Rect& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect clipTo(const Surface& surface, Rect r) {
    if (r.x < 0) { r.width += r.x; r.x = 0; }
    if (r.y < 0) { r.height += r.y; r.y = 0; }
    r.width = std::min(r.width, surface.width - r.x);
    r.height = std::min(r.height, surface.height - r.y);
    return isEmpty(r) ? Rect{} : r;
}

// A screen buffer that owes a frame kept on the graphics card gets it before its pixels are
// read or drawn on. (Its content stays what it was: the memory takes in what it owed.)
void settle(const Surface* surface);

// 2D drawn over the whole of a buffer leaves nothing of its frame.
bool coversAll(const Surface& surface, int x, int y, int w, int h) {
    return x == 0 && y == 0 && w == surface.width && h == surface.height;
}

void dropFrame(Surface* surface) {
    if (surface) surface->frame.reset();
}

// Notes the pixels one surface call draws over a buffer's frame (a surface without one notes
// nothing): they show the buffer's own pixels from then on. `area` is where the call may draw.
// Once the notes cover the buffer whole, the frame goes (`done`, before the change is shown).
class DrawnOver {
public:
    DrawnOver(Surface* surface, const Rect& area)
        : surface_(surface), layer_(surface && !isEmpty(area) ? surface->frame.get() : nullptr), area_(area) {
        if (layer_ && layer_->drawn.empty()) layer_->drawn.assign(static_cast<size_t>(surface->width) * surface->height, 0);
    }
    ~DrawnOver() { done(); }
    void done() {
        if (!layer_) return;
        layer_->drawnBox = unite(layer_->drawnBox, area_);
        layer_->unshown = unite(layer_->unshown, area_);
        if (layer_->drawnCount == layer_->drawn.size()) dropFrame(surface_);
        layer_ = nullptr;
    }
    DrawnOver(const DrawnOver&) = delete;
    DrawnOver& operator=(const DrawnOver&) = delete;

    bool noting() const { return layer_ != nullptr; }
    void pixel(int x, int y) {
        uint8_t& flag = layer_->drawn[static_cast<size_t>(y) * surface_->width + x];
        if (!flag) {
            flag = 1;
            ++layer_->drawnCount;
        }
    }
    void all() {
        if (!layer_) return;
        for (int y = area_.y; y < area_.y + area_.height; ++y)
            for (int x = area_.x; x < area_.x + area_.width; ++x) pixel(x, y);
    }

private:
    Surface* surface_;
    FrameLayer* layer_;
    Rect area_;
};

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
    DrawnOver(surface, {x, y, 1, 1}).all();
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
    if (!keyed && coversAll(*destination, x, y, w, h))
        dropFrame(destination);
    else
        settle(destination);
    // Keyed, only the pixels copied are drawn over.
    DrawnOver over(destination, {x, y, w, h});
    if (!keyed) over.all();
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
                if (over.noting()) over.pixel(x + c, y + row);
            }
            continue;
        }
        for (int k = 0; k < w; ++k) {
            uint32_t v = loadPixel(s + k * sb, sb);
            if (keyed) {
                uint32_t bits = v & keyMask;
                if (bits >= low && bits <= high) continue;
                if (over.noting()) over.pixel(x + k, y + row);
            }
            uint32_t rgb = unpackRgb(source->format, v);
            storePixel(d + k * db, db,
                       packRgb(destination->format, rgb >> 16, rgb >> 8, rgb));
        }
    }
    over.done();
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
    if (coversAll(*surface, x, y, w, h))
        dropFrame(surface);
    else
        settle(surface);
    DrawnOver(surface, {x, y, w, h}).all();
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
    dropFrame(surface);
    ++surface->locks;
    return surface->memory.data();
}

uint8_t* lockPixels(Surface* surface, const Rect& writes) {
    if (!surface) return nullptr;
    settle(surface);
    const Rect area = clipTo(*surface, writes);
    if (coversAll(*surface, area.x, area.y, area.width, area.height)) dropFrame(surface);
    DrawnOver(surface, area).all();
    // What is written under the lock is taken into the picture when the last lock goes.
    if (surface->frame) surface->frame->lockWrites = unite(surface->frame->lockWrites, area);
    ++surface->locks;
    return surface->memory.data();
}

void unlockPixels(Surface* surface) {
    if (!surface || surface->locks <= 0) return;
    if (--surface->locks == 0 && surface->frame) {
        FrameLayer& l = *surface->frame;
        l.unshown = unite(l.unshown, l.lockWrites);
        l.lockWrites = {};
    }
    touched(surface);
}

void blendCoverage(Surface* surface, int x, int y, const uint8_t* coverage, int w, int h,
                   int coveragePitch, uint32_t rgb) {
    if (!surface || !coverage) return;
    settle(surface);
    DrawnOver over(surface, clipTo(*surface, {x, y, w, h}));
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
            if (over.noting()) over.pixel(px, py);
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
    over.done();
    touched(surface);
}

// ---------------------------------------------------------------------------------------
// Screen

namespace {

struct Screen {
    Surface* primary = nullptr;
    Surface* back = nullptr;
    bool flips = false;
    ScreenCounts counts;
};

Screen& screen() {
    static Screen instance;
    return instance;
}

void settle(const Surface* surface) {
    if (!surface || !surface->frame || !surface->frame->card) return;
    // The content stays the same: the memory takes in the frame it owed.
    Surface& buffer = const_cast<Surface&>(*surface);
    FrameLayer& l = *buffer.frame;
    const std::unique_ptr<CardPicture> card = std::move(l.card);
    ++screen().counts.settled;
    if (!card->settle(l.picture, buffer) || l.picture.size() != static_cast<size_t>(l.width) * l.height)
        dropFrame(&buffer);
}

// The first of `pictureSize` picture lines that shows buffer line `line` or one after it.
int firstShowing(int line, int pictureSize, int bufferSize) {
    return static_cast<int>((static_cast<int64_t>(line) * pictureSize + bufferSize - 1) / bufferSize);
}

// Puts the pixels 2D drew since the last time into the picture, enlarged (nearest, so 2D shows
// exactly as at 640 x 480); only the part they were drawn in is visited.
void takeInDrawn(FrameLayer& l, const Surface& buffer) {
    const Rect r = l.unshown;
    l.unshown = {};
    if (isEmpty(r) || l.drawn.empty()) return;
    ++screen().counts.composed;
    const int bpp = bytesPerPixel(buffer.format);
    const int y1 = firstShowing(r.y + r.height, l.height, buffer.height);
    const int x0 = firstShowing(r.x, l.areaWidth, buffer.width);
    const int x1 = firstShowing(r.x + r.width, l.areaWidth, buffer.width);
    for (int y = firstShowing(r.y, l.height, buffer.height); y < y1; ++y) {
        const int sy = l.rows[static_cast<size_t>(y)];
        const uint8_t* flags = l.drawn.data() + static_cast<size_t>(sy) * buffer.width;
        const uint8_t* line = buffer.memory.data() + static_cast<size_t>(sy) * buffer.pitch;
        uint32_t* out = l.picture.data() + static_cast<size_t>(y) * l.width + l.areaX;
        for (int x = x0; x < x1; ++x) {
            const int sx = l.columns[static_cast<size_t>(x)];
            if (flags[sx]) out[x] = unpackRgb(buffer.format, loadPixel(line + static_cast<size_t>(sx) * bpp, bpp));
        }
    }
}

// The back buffer's frame for a new picture of this layout (its old one replaced); none when
// the screen cannot show one.
FrameLayer* takeFor(int width, int height, int areaX, int areaWidth) {
    Surface* back = screen().back;
    if (!back) return nullptr;
    if (!screen().flips || width <= 0 || height <= 0 || areaWidth <= 0 || areaX < 0 || areaX + areaWidth > width) {
        dropFrame(back);
        return nullptr;
    }
    if (!back->frame) back->frame.reset(new FrameLayer);
    FrameLayer& l = *back->frame;
    l.card.reset();
    if (l.width != width || l.height != height || l.areaX != areaX || l.areaWidth != areaWidth) {
        l.width = width;
        l.height = height;
        l.areaX = areaX;
        l.areaWidth = areaWidth;
        l.columns.resize(static_cast<size_t>(areaWidth));
        for (int x = 0; x < areaWidth; ++x)
            l.columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * back->width / areaWidth);
        l.rows.resize(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            l.rows[static_cast<size_t>(y)] = static_cast<int>(static_cast<int64_t>(y) * back->height / height);
    }
    if (l.drawnCount > 0) std::fill(l.drawn.begin(), l.drawn.end(), uint8_t{0});
    l.drawnCount = 0;
    l.drawnBox = l.unshown = l.lockWrites = {};
    return &l;
}

}  // namespace

void takeSharpPicture(std::vector<uint32_t>& picture, int width, int height, int areaX, int areaWidth) {
    if (picture.size() != static_cast<size_t>(width) * height) width = 0;
    if (FrameLayer* l = takeFor(width, height, areaX, areaWidth)) std::swap(l->picture, picture);
}

void takeCardPicture(std::unique_ptr<CardPicture> card, int width, int height, int areaX, int areaWidth) {
    if (!card) return;
    if (FrameLayer* l = takeFor(width, height, areaX, areaWidth)) l->card = std::move(card);
}

bool sharpPictureShown() {
    Surface* primary = screen().primary;
    return primary && primary->frame;
}

bool cardPictureShown() { return sharpPictureShown() && screen().primary->frame->card; }

void settleScreen() {
    settle(screen().primary);
    settle(screen().back);
}

bool showBetweenPicture(std::vector<uint32_t>& picture) {
    Surface* primary = screen().primary;
    settle(primary);
    FrameLayer* l = primary ? primary->frame.get() : nullptr;
    if (!l || picture.size() != l->picture.size()) return false;
    std::swap(l->picture, picture);
    // The new picture takes in every pixel 2D drew over.
    l->unshown = l->drawnBox;
    showPrimary();
    return true;
}

ScreenCounts screenCounts() { return screen().counts; }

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
}

bool screenOpen() { return screen().primary != nullptr; }
Surface* screenPrimary() { return screen().primary; }
Surface* screenBack() { return screen().back; }
bool screenFlips() { return screen().primary && screen().flips; }

void flipScreen() {
    Screen& s = screen();
    if (!s.primary || !s.flips) return;
    // The surfaces stay where they are; their memory changes places, as the buffers of a
    // flip chain do, and the frame each memory holds goes with it.
    std::swap(s.primary->memory, s.back->memory);
    std::swap(s.primary->frame, s.back->frame);
    showPrimary();
}

void showPrimary() {
    Surface* primary = screen().primary;
    if (!primary) return;
    if (primary->frame && primary->frame->card) {
        if (primary->frame->card->show()) {
            ++screen().counts.fromCard;
            return;
        }
        settle(primary);
    }
    if (FrameLayer* l = primary->frame.get()) {
        takeInDrawn(*l, *primary);
        ++screen().counts.sharpPresents;
        windowSystem().present({l->picture.data(), l->width, l->height, l->width * 4, PixelFormat::Xrgb8888});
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
