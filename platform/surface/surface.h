// System-memory surfaces in one of the screen formats (16-bit 5-6-5, 24-bit B,G,R bytes,
// 32-bit 0x00RRGGBB words): rectangle copies with and without the black source colour key,
// colour fills, locks, and the screen itself (a primary surface and a back buffer, with an
// optional flip) presented through the window system.
//
// Every surface keeps its rows exactly width x bytes-per-pixel apart: the software blends
// address rows that way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window/window.h"

namespace platform {
// A 3D frame a screen buffer holds at a size of its own (surface.cpp); a screen buffer owns it.
struct FrameLayer;
struct DropFrameLayer {
    void operator()(FrameLayer* layer) const;
};
}  // namespace platform

// The game's picture type. Plain data; create and release it only through the functions below
// (or the game's wrappers over them).
struct Surface {
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next: always width x bytes per pixel
    platform::PixelFormat format = platform::PixelFormat::Rgb565;
    std::vector<uint8_t> memory;
    // Source colour key: copies made keyed leave out source pixels whose colour bits lie in
    // [keyLow, keyHigh]. Black unless changed.
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    int locks = 0;
    bool primary = false;  // what is on screen: every change to it is shown at once
    // The sharper (or wider) picture of the 3D frame `memory` holds, with what 2D has drawn
    // over it since (screen buffers only; none on any other surface). It belongs to the
    // memory: a flip moves both.
    std::unique_ptr<platform::FrameLayer, platform::DropFrameLayer> frame;
};

namespace platform {

struct ChannelMasks {
    uint32_t red = 0, green = 0, blue = 0;
};

ChannelMasks channelMasks(PixelFormat format);
int bitsPerPixel(PixelFormat format);
// The format with that many bits per pixel (16, 24, 32); false for any other depth.
bool formatForBits(int bits, PixelFormat& format);

// A colour's pixel value in a format, each channel truncated to its width (as GDI does).
uint32_t packRgb(PixelFormat format, uint32_t r, uint32_t g, uint32_t b);
// The 0x00RRGGBB colour of a pixel value, narrow channels widened by bit replication.
uint32_t unpackRgb(PixelFormat format, uint32_t pixel);

// A new surface filled with black, or nullptr for a size outside 1..8192 or no memory.
Surface* makeSurface(int width, int height, PixelFormat format);
void destroySurface(Surface* surface);  // nullptr is accepted

// Pixel access for tests and slow paths; coordinates outside the surface read 0 and write
// nothing.
uint32_t readPixel(const Surface* surface, int x, int y);
void writePixel(Surface* surface, int x, int y, uint32_t pixel);

// Copies the source rectangle (sx, sy, w, h) to (x, y) of the destination. The rectangle
// is clipped to both surfaces; formats that differ are converted pixel by pixel. With
// `keyed` the source's colour key is honoured. Copying a surface onto itself handles the
// overlap. Returns false when nothing could be copied (no surface, empty rectangle).
bool copyRect(Surface* destination, int x, int y, const Surface* source, int sx, int sy, int w,
              int h, bool keyed);
// Clips the source rectangle (sx, sy, w, h) placed at (x, y) of the destination to both
// surfaces; the corners move with the edges cut off. False when nothing is left or a surface
// is missing.
bool clipCopyRect(const Surface* destination, int& x, int& y, const Surface* source, int& sx,
                  int& sy, int& w, int& h);
// Fills a rectangle (clipped) with a pixel value; w or h of 0 or less fills nothing.
bool fillRect(Surface* surface, int x, int y, int w, int h, uint32_t pixel);

// The first pixel; rows are `pitch` bytes apart. Locks nest; every lock needs an unlock.
// A lock may write anywhere: over a screen buffer's 3D frame it counts as 2D drawn over all
// of it. A holder that writes only part of the surface says which (`writes`: an empty
// rectangle for a lock that only reads, or that holds a run of draws back from the screen).
uint8_t* lockPixels(Surface* surface);
uint8_t* lockPixels(Surface* surface, const Rect& writes);
void unlockPixels(Surface* surface);

// Blends `rgb` (0x00RRGGBB) into the surface with an 8-bit coverage mask whose top-left
// lands at (x, y); clipped. Used to draw anti-aliased text.
void blendCoverage(Surface* surface, int x, int y, const uint8_t* coverage, int w, int h,
                   int coveragePitch, uint32_t rgb);

// ---------------------------------------------------------------------------------------
// The screen: a 640 x 480 primary surface and a back buffer in one format.

// Opens the screen (closing one that is open). With `flipChain` the back buffer takes
// turns with the primary on `flipScreen`; without it the back buffer is a plain surface.
bool openScreen(PixelFormat format, bool flipChain);
void closeScreen();
bool screenOpen();
Surface* screenPrimary();  // nullptr while the screen is closed
Surface* screenBack();
bool screenFlips();
// Swaps the primary and the back buffer and shows the new primary. Does nothing without a
// flip chain.
void flipScreen();
// Shows the primary's current content in the window.
void showPrimary();

// A sharper (or wider) picture of the 3D frame the back buffer has just received: the back
// buffer's whole 640 x 480 stands for `area` (areaX, full height, areaWidth) of the picture.
// The buffer holds the frame (`Surface::frame`) until a new one comes for it, and a flip moves
// it with the buffer's memory. While the primary holds one, the screen is shown at the
// picture's size: the picture, and the primary's own pixels (enlarged, nearest) wherever 2D
// has drawn since the frame came (every surface call that writes says where; see lockPixels).
// 2D over the whole buffer leaves nothing of the frame: from then on it is a plain buffer.
// The picture is taken (swapped with an earlier one).
void takeSharpPicture(std::vector<uint32_t>& picture, int width, int height, int areaX, int areaWidth);
// A 3D frame the back buffer has just received, kept on the graphics card instead of in the
// buffer's memory. The buffer owes it until something reads or draws on that buffer (any of
// the functions above, on either side of a copy): then it is settled, brought into the memory
// first, and shown as a sharp picture with the 2D over it. A frame nobody touched is shown
// from the card as it is, and never read back.
class CardPicture {
public:
    virtual ~CardPicture() = default;
    // Writes the frame into `buffer`'s memory as the device would have at once, and gives the
    // whole picture (0x00RRGGBB, top row first). False when the picture has been drawn over
    // since: the buffer keeps what it has.
    virtual bool settle(std::vector<uint32_t>& picture, Surface& buffer) = 0;
    // Shows the frame in the window from the card; false when it cannot.
    virtual bool show() = 0;
};
// As takeSharpPicture, for a frame kept on the card.
void takeCardPicture(std::unique_ptr<CardPicture> card, int width, int height, int areaX, int areaWidth);
// Whether the primary shows a frame from the card that nothing has touched.
bool cardPictureShown();
// Brings every frame the screen's buffers owe into their memory (before the device that
// holds them goes, or changes its pictures).
void settleScreen();

// Whether the screen is shown from a sharp picture now.
bool sharpPictureShown();
// Shows another picture of the same size in place of the one shown (a picture between two
// steps of a race), with the primary's 2D over it as before; it is taken (swapped). False,
// and nothing shown, when no sharp picture of that size is shown now.
bool showBetweenPicture(std::vector<uint32_t>& picture);

// What showing the screen has taken since it was opened.
struct ScreenCounts {
    uint64_t sharpPresents = 0;  // the screen shown at a frame's picture size
    uint64_t composed = 0;       // of those, the ones that put newly drawn 2D into the picture
    uint64_t settled = 0;        // frames brought off the card
    uint64_t fromCard = 0;       // frames shown from the card
};
ScreenCounts screenCounts();

}  // namespace platform
