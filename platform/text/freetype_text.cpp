/*
 * Loads FreeType faces from a file, from owned bytes or from bytes the caller keeps alive, and
 * draws text with them in two ways. `renderRun` lays out code points, keeping rendered glyphs by
 * pixel size and code, and hands each glyph's coverage to a sink. `drawUtf8` decodes UTF-8 and
 * blends each glyph straight into a 0x00RRGGBB buffer without the cache. Both set the pixel size
 * on the one shared face, so `drawUtf8` resets the remembered size and `renderRun` sets its size
 * again. Registered faces live in a process-wide list found by family name, and a fallback face is
 * looked for once among fixed system font paths.
 */
#include "platform/text/freetype_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <unordered_map>
#include <sys/stat.h>

namespace platform {

// Glyphs that fail to load are stored too, so the same code is not tried again. A loaded glyph
// with no coverage, such as a space, still advances the pen.
struct CachedGlyph {
    bool loaded = false;  // false: the face could not load it
    int left = 0, top = 0;  // bitmap offsets from the pen on the baseline
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;  // rows of `width` bytes
};

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Used only by `fromMemory`: FreeType reads a memory face in place, so the bytes must outlive
    // `face`.
    std::vector<uint8_t> memory;  // the face reads from here for its whole life
    // Text is drawn again and again (nine times for an outlined line, every frame of a
    // menu): rendered glyphs are kept by size and code.
    std::unordered_map<uint64_t, CachedGlyph> glyphs;
    // The size `cachedBaseline` was computed for; 0 means `renderRun` must set the face's size
    // before using it.
    int cachedSize = 0;
    int cachedBaseline = 0;

    // The face is freed before the library it was created from.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::fromFile(const std::string& path, int faceIndex) {
    std::unique_ptr<FontFace> font(new FontFace);
    font->impl_ = std::make_unique<Impl>();
    // Returning nullptr here destroys `font` and its Impl, whose destructor frees whatever was
    // already created.
    if (FT_Init_FreeType(&font->impl_->library) != 0) return nullptr;
    if (FT_New_Face(font->impl_->library, path.c_str(), faceIndex, &font->impl_->face) != 0) {
        return nullptr;
    }
    return font;
}

std::unique_ptr<FontFace> FontFace::fromMemory(std::vector<uint8_t> data, int faceIndex) {
    std::unique_ptr<FontFace> font(new FontFace);
    font->impl_ = std::make_unique<Impl>();
    // The bytes move into Impl before the face is made, so the face points into storage that lives
    // exactly as long as it does.
    font->impl_->memory = std::move(data);
    if (FT_Init_FreeType(&font->impl_->library) != 0) return nullptr;
    const auto& bytes = font->impl_->memory;
    if (FT_New_Memory_Face(font->impl_->library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                           faceIndex, &font->impl_->face) != 0) {
        return nullptr;
    }
    return font;
}

std::unique_ptr<FontFace> FontFace::fromStaticMemory(const uint8_t* data, size_t size,
                                                     int faceIndex) {
    if (!data || size == 0) return nullptr;
    std::unique_ptr<FontFace> font(new FontFace);
    font->impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&font->impl_->library) != 0) return nullptr;
    if (FT_New_Memory_Face(font->impl_->library, data, static_cast<FT_Long>(size), faceIndex,
                           &font->impl_->face) != 0) {
        return nullptr;
    }
    return font;
}

std::string FontFace::familyName() const {
    const char* name = impl_->face->family_name;
    return name ? name : "";
}

bool FontFace::hasGlyph(char32_t code) const { return FT_Get_Char_Index(impl_->face, code) != 0; }

int FontFace::renderRun(std::u32string_view text, int pixelHeight, int x, int top,
                        const std::function<void(const GlyphImage&)>& sink) {
    constexpr size_t kMaxCached = 16384;
    FT_Face face = impl_->face;
    // Also keeps the height small enough for the upper half of the cache key.
    if (pixelHeight <= 0 || pixelHeight > 1024) return 0;
    if (impl_->cachedSize != pixelHeight) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return 0;
        // The baseline uses the OS/2 typographic ascender when it is positive, else the face's
        // ascender, scaled and rounded to the nearest pixel: with 1000 units, ascender 880 and
        // height 24, (24*880 + 500) / 1000 = 21.
        long ascender = face->ascender;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (os2->sTypoAscender > 0) ascender = os2->sTypoAscender;
        }
        // Guards the division for faces that report no units per em.
        int units = face->units_per_EM ? face->units_per_EM : 1000;
        impl_->cachedBaseline =
            static_cast<int>((static_cast<long>(pixelHeight) * ascender + units / 2) / units);
        impl_->cachedSize = pixelHeight;
    }
    const int baseline = top + impl_->cachedBaseline;
    int penX = x;
    for (char32_t code : text) {
        uint64_t key = (static_cast<uint64_t>(pixelHeight) << 32) | code;
        auto found = impl_->glyphs.find(key);
        if (found == impl_->glyphs.end()) {
            // The cache is bounded by dropping every entry at once when it reaches the limit.
            if (impl_->glyphs.size() >= kMaxCached) impl_->glyphs.clear();
            CachedGlyph cached;
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) {
                FT_GlyphSlot glyph = face->glyph;
                const FT_Bitmap& bitmap = glyph->bitmap;
                cached.loaded = true;
                // `linearHoriAdvance` is 16.16 fixed point; adding 0x8000 rounds to the nearest
                // pixel, so 0x000C8000 (12.5) gives 13.
                cached.advance = static_cast<int>((glyph->linearHoriAdvance + 0x8000) >> 16);
                // Only positive-pitch 8-bit gray bitmaps are copied. Pitch can exceed width, so
                // rows are copied one by one into packed rows.
                if (bitmap.buffer && bitmap.width > 0 && bitmap.rows > 0 && bitmap.pitch > 0 &&
                    bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    cached.left = glyph->bitmap_left;
                    cached.top = glyph->bitmap_top;
                    cached.width = static_cast<int>(bitmap.width);
                    cached.rows = static_cast<int>(bitmap.rows);
                    cached.coverage.resize(static_cast<size_t>(cached.width) * cached.rows);
                    for (int row = 0; row < cached.rows; ++row) {
                        std::copy_n(bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch,
                                    cached.width,
                                    cached.coverage.data() + static_cast<size_t>(row) * cached.width);
                    }
                }
            }
            found = impl_->glyphs.emplace(key, std::move(cached)).first;
        }
        const CachedGlyph& glyph = found->second;
        // A code the face cannot load draws nothing and adds no advance.
        if (!glyph.loaded) continue;
        if (!glyph.coverage.empty()) {
            GlyphImage image;
            image.left = penX + glyph.left;
            image.top = baseline - glyph.top;
            image.width = glyph.width;
            image.rows = glyph.rows;
            image.pitch = glyph.width;
            // This points into the cache entry, which a later clear frees, so the sink must use it
            // before returning.
            image.coverage = glyph.coverage.data();
            sink(image);
        }
        penX += glyph.advance;
    }
    return penX - x;
}

namespace {
std::vector<std::unique_ptr<FontFace>>& registry() {
    static std::vector<std::unique_ptr<FontFace>> fonts;
    return fonts;
}
}  // namespace

bool registerFontMemory(const uint8_t* data, size_t size) {
    auto face = FontFace::fromStaticMemory(data, size);
    // A face without a family name could never be found by `registeredFont`, so it is refused.
    if (!face || face->familyName().empty()) return false;
    registry().push_back(std::move(face));
    return true;
}

FontFace* registeredFont(const std::string& family) {
    for (auto& face : registry()) {
        // With duplicate family names, the first registered face wins.
        if (face->familyName() == family) return face.get();
    }
    return nullptr;
}

char32_t nextCodePoint(const std::string& text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // This is the number of continuation bytes the lead byte announces. Continuation bytes and
    // 0xC0–0xC1 as a lead give U+FFFD at once.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // This keeps the lead's payload bits, and each continuation adds six more: E3 81 82 gives
    // 0x03, then 0xC1, then 0x3042.
    char32_t value = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // On a bad continuation `i` stays on that byte, so the next call reads it as a new lead.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (byte(i++) & 0x3F);
    }
    return value;
}

int FontFace::drawUtf8(uint32_t* pixels, int width, int height, int pitchPixels, int x, int y,
                       int pixelHeight, uint32_t colour, const std::string& utf8) {
    FT_Face face = impl_->face;
    // The cached glyphs are keyed by height and stay valid; only the face's current size is
    // unknown afterwards.
    impl_->cachedSize = 0;  // the face's size changes under the glyph cache's feet
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return 0;
    // The size metrics' ascender is 26.6 fixed point, truncated to whole pixels. This differs from
    // `renderRun`'s typographic baseline, so the two can place the same text differently.
    int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
    int penX = x;
    const uint32_t cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = nextCodePoint(utf8, i);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = penX + glyph->bitmap_left;
        int top = baseline - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int py = top + static_cast<int>(row);
            if (py < 0 || py >= height) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int px = left + static_cast<int>(col);
                if (px < 0 || px >= width) continue;
                // Each channel becomes (colour*a + dest*(255-a)) / 255: a=128 over 0 with colour
                // 255 gives 128. The destination's top byte is written as 0.
                uint32_t a = bitmap.buffer[row * bitmap.pitch + col];
                if (a == 0) continue;
                uint32_t& dst = pixels[static_cast<size_t>(py) * pitchPixels + px];
                uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
                dr = (cr * a + dr * (255 - a)) / 255;
                dg = (cg * a + dg * (255 - a)) / 255;
                db = (cb * a + db * (255 - a)) / 255;
                dst = (dr << 16) | (dg << 8) | db;
            }
        }
        // `advance.x` is 26.6 fixed point; the shift truncates to whole pixels.
        penX += static_cast<int>(glyph->advance.x >> 6);
    }
    return penX - x;
}

FontFace* systemFallbackFont() {
    // The search runs once, and its result, even null, is kept for every later call.
    static std::unique_ptr<FontFace> font = [] {
        static const char* const kCandidates[] = {
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        };
        for (const char* path : kCandidates) {
            struct stat info;
            if (stat(path, &info) != 0) continue;
            // Face 2 of the CJK collection is the Simplified Chinese one.
            auto face = FontFace::fromFile(path, std::string(path).find(".ttc") != std::string::npos ? 2 : 0);
            if (face) return face;
        }
        return std::unique_ptr<FontFace>();
    }();
    return font.get();
}

}  // namespace platform
