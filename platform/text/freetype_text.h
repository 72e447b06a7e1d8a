// Text through FreeType: a face loaded from a file or from memory, drawn as anti-aliased
// UTF-8 text onto a 0x00RRGGBB pixel buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Returns nullptr when the font cannot be read.
    static std::unique_ptr<FontFace> fromFile(const std::string& path, int faceIndex = 0);
    static std::unique_ptr<FontFace> fromMemory(std::vector<uint8_t> data, int faceIndex = 0);

    // Draws `utf8` with its top-left at (x, y), `pixelHeight` high, blended over the buffer
    // and clipped to it. Returns the advance in pixels.
    int drawUtf8(uint32_t* pixels, int width, int height, int pitchPixels, int x, int y,
                 int pixelHeight, uint32_t colour, const std::string& utf8);

private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A CJK-capable face for screens that need text before the game's own font is available:
// the system's Noto Sans CJK. Null when it is not installed.
FontFace* systemFallbackFont();

// Decodes one UTF-8 sequence at `text[i]`, advancing i; malformed bytes give U+FFFD.
char32_t nextCodePoint(const std::string& text, size_t& i);

}  // namespace platform
