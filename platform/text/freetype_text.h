// Text through FreeType: a face loaded from a file or from memory, drawn as anti-aliased
// UTF-8 text onto a 0x00RRGGBB pixel buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One rendered glyph: 8-bit coverage, `left`/`top` its top-left pixel on the target.
struct GlyphImage {
    int left = 0, top = 0;
    int width = 0, rows = 0, pitch = 0;
    const uint8_t* coverage = nullptr;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Returns nullptr when the font cannot be read.
    static std::unique_ptr<FontFace> fromFile(const std::string& path, int faceIndex = 0);
    static std::unique_ptr<FontFace> fromMemory(std::vector<uint8_t> data, int faceIndex = 0);
    // Reads from bytes that stay valid for the face's whole life (no copy is made).
    static std::unique_ptr<FontFace> fromStaticMemory(const uint8_t* data, size_t size,
                                                      int faceIndex = 0);

    std::string familyName() const;
    bool hasGlyph(char32_t code) const;

    // Lays out code points from (x, top): each glyph advances the pen by the face's own
    // advance at `pixelHeight` pixels to the em, rounded to whole pixels; the baseline sits
    // at the face's typographic ascender below `top`. Every glyph with pixels goes to
    // `sink`. Returns the total advance. Rendered glyphs are cached; one thread at a time.
    int renderRun(std::u32string_view text, int pixelHeight, int x, int top,
                  const std::function<void(const GlyphImage&)>& sink);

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

// Fonts registered for this process (the embedded font), found by family name. The bytes
// must stay valid for the process's life. Returns false when they hold no usable face.
bool registerFontMemory(const uint8_t* data, size_t size);
FontFace* registeredFont(const std::string& family);

// Decodes one UTF-8 sequence at `text[i]`, advancing i; malformed bytes give U+FFFD.
char32_t nextCodePoint(const std::string& text, size_t& i);

}  // namespace platform
