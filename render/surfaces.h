// 2D pictures: off-screen surfaces in the screen's pixel format, BMP files drawn into them,
// and the few pixel-level operations the screens use (colour to pixel value, colour key,
// size, lock, rectangle copies and fills).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct Surface;

// A BMP file held in memory: the whole file, its info header at byte 14, the colour table
// after the header (and its bit masks), the pixel rows where the file header says they start
// (right after the colour table when it says nothing). Run-length pictures are unpacked into
// one palette index per pixel at load.
struct DibImage {
    std::vector<uint8_t> file;
    size_t infoOffset = 14;
    size_t tableOffset = 0;  // the colour table
    int colourCount = 0;     // entries of the colour table (0 for 24 bits per pixel)
    size_t bitsOffset = 0;   // the pixel rows in the file

    // From the info header.
    int width = 0;
    int height = 0;        // rows, always positive
    bool topDown = false;  // the header's height was negative
    int bitCount = 0;      // 8 for an unpacked run-length picture
    size_t rowStride = 0;  // bytes per stored row (rows are padded to 4 bytes)
    bool bitFields = false;      // 16 and 32 bits per pixel: channels by masks, not 5-5-5 / 8-8-8
    uint32_t masks[3] = {};      // red, green, blue
    std::vector<uint8_t> unpacked;  // a run-length picture's indices, rows bottom-up

    const uint8_t* colourTable() const { return file.data() + tableOffset; }
    const uint8_t* bits() const { return unpacked.empty() ? file.data() + bitsOffset : unpacked.data(); }
    size_t headerSize() const;
    // The colour (0x00RRGGBB) of the pixel at (x, y), y counted from the image's top.
    uint32_t colourAt(int x, int y) const;
};

// Sides larger than this are refused: the screen is 640 x 480, and a picture named as a
// texture of 16384 x 16384 would take a gigabyte.
constexpr int kMaxPictureSide = 4096;

// How many DibImages are alive (loaded and not yet freed).
extern int liveDibImages;

// Reads a BMP file: 1, 4, 8, 16, 24 or 32 bits per pixel uncompressed, 16 and 32 bits with
// bit masks, 8 and 4 bits run-length encoded, with a 40-byte (or larger) info header, rows
// bottom-up or top-down. None for anything else, for a file that does not begin with "BM",
// for one too short for its pixel rows or whose pixel offset lies outside it, and for a
// picture larger than kMaxPictureSide on a side (refused from its header, before the rest
// of the file is read).
DibImage* loadDib(const char* path);
void freeDib(DibImage* image);  // none is accepted

// A surface in the screen's pixel format with black as its source colour key; none when no
// display mode is active or the size is not usable. Surfaces are always in system memory.
Surface* createSurface(int width, int height, int systemMemory);
void releaseSurface(Surface* surface);  // none is accepted

// Owns a surface and releases it when it goes, however its holder is left: screens hold
// their pictures so, since a screen can also be left by the end of the process unwinding
// through it. Reads as the surface it holds.
class OwnedSurface {
public:
    OwnedSurface() = default;
    explicit OwnedSurface(Surface* surface) : surface_(surface) {}
    OwnedSurface(OwnedSurface&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}
    OwnedSurface& operator=(OwnedSurface&& other) noexcept {
        reset(std::exchange(other.surface_, nullptr));
        return *this;
    }
    ~OwnedSurface() { releaseSurface(surface_); }

    void reset(Surface* surface = nullptr) { releaseSurface(std::exchange(surface_, surface)); }
    Surface* get() const { return surface_; }
    operator Surface*() const { return surface_; }

private:
    Surface* surface_ = nullptr;
};

// A new surface exactly as large as the image, holding the image; none on any failure.
Surface* loadBmpSurface(const char* path);
// Draws the image rectangle with top-left (sourceX, sourceY), counted from the image's top,
// into the surface at (x, y); width or height 0 means the image's. 1 on success, 0 when
// the file cannot be read.
int drawBmpFile(const char* path, Surface* surface, int x, int y, int sourceX, int sourceY,
                int width, int height);
// Draws an image already in memory the same way.
void drawDib(const DibImage& image, Surface* surface, int x, int y, int sourceX, int sourceY,
             int width, int height);

// The surface's pixel value for a colour given as 0x00BBGGRR.
uint32_t colourToPixel(Surface* surface, uint32_t colour);
// Makes copies from this surface leave out pixels of this colour (0x00BBGGRR).
void setColourKey(Surface* surface, uint32_t colour);
struct SurfaceSize {
    int width = 0, height = 0;
};
SurfaceSize surfaceSize(Surface* surface);
// The first pixel, or none; rows are surfacePitch bytes apart. Every lock needs an unlock.
uint8_t* lockSurface(Surface* surface);
void unlockSurface(Surface* surface);
int surfacePitch(Surface* surface);

// Fills the whole surface with a pixel value (black is 0).
int fillSurface(Surface* surface, uint32_t pixel);
// Fills a rectangle with a pixel value.
int fillSurfaceRect(Surface* surface, int x, int y, int width, int height, uint32_t pixel);
// Copies the source rectangle (sourceX, sourceY, width, height) to (x, y); with `keyed` 1
// the source's black pixels are left out. Rectangles are clipped to both surfaces.
int copySurfaceRect(Surface* destination, int x, int y, Surface* source, int sourceX,
                    int sourceY, int width, int height, int keyed);
// The whole source to (x, y).
int copySurface(Surface* destination, int x, int y, Surface* source, int keyed);
