/*
 * Carries the game's CP932 byte texts into Unicode and back, and draws, measures and shows them.
 * Decoding maps private-use codes U+E000 and up through userAreaTable(), and toGameText maps those
 * table characters back to the same codes, so the two directions match. Fonts, drawing and
 * measuring go through the embedded face, while message boxes use the window system. Dialogs go to
 * whatever DialogLayer service is registered.
 */
#include "l10n/text_bridge.h"

#include <cstring>
#include <string_view>

#include "platform/encoding/encoding.h"
#include "platform/surface/surface.h"
#include "platform/text/embedded_font.h"
#include "platform/text/freetype_text.h"
#include "platform/window/window.h"

namespace {

namespace encoding = platform::encoding;

constexpr char kFontFamily[] = "Velmor SC";
constexpr char kDefaultCaption[] = "错误";
constexpr int kDefaultHeight = 16;

// Returned by the DialogLayer service's fallback() below; every call reports -1.
class NoDialogs final : public DialogLayer {
public:
    intptr_t run(const std::u16string&, int, DialogHandle, DialogProcedure, intptr_t) override { return -1; }
    intptr_t sendItemText(DialogHandle, int, unsigned, uintptr_t, const std::u16string&) override { return -1; }
};

// Only units in [0xE000, 0xE000 + kUserAreaSize) change: 0xE003 becomes table[3], and anything
// else stays as decoded.
void replaceUserArea(char16_t* text, size_t count) {
    const char16_t* table = userAreaTable();
    for (size_t i = 0; i < count; ++i) {
        char16_t u = text[i];
        if (u >= 0xE000 && u < 0xE000 + platform::kUserAreaSize) text[i] = table[u - 0xE000];
    }
}

// The bytes as single-byte characters: what the 8-bit system call shows for a text the
// bridge could not convert.
std::u16string bytesAsLatin1(const char* text, int byteCount) {
    std::u16string out;
    if (!text) return out;
    size_t n = byteCount < 0 ? std::strlen(text) : static_cast<size_t>(byteCount);
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(text[i]));
    return out;
}

// With byteCount -1 the terminator is decoded too, so "AB" gives count 3, trimmed to 2. A text
// that fails to decode or exceeds `capacity` units comes back as its raw bytes instead.
std::u16string convertOrFallBack(const char* text, int capacity, bool& converted) {
    std::u16string buffer(static_cast<size_t>(capacity), u'\0');
    int count = toWideText(text, -1, buffer.data(), capacity);
    converted = count > 0;
    if (!converted) return bytesAsLatin1(text, -1);
    buffer.resize(static_cast<size_t>(count - 1));  // without the terminator
    return buffer;
}

}  // namespace

// Clears out[0] first, so a failed call with room leaves an empty string. With -1 the terminator
// is counted in the result. A byteCount of 0 or below -1 gives 0. A result longer than `capacity`
// is refused whole, never cut short.
int toWideText(const char* text, int byteCount, char16_t* out, int capacity) {
    if (!out || capacity <= 0) return 0;
    out[0] = 0;
    if (!text || byteCount == 0 || byteCount < -1) return 0;
    size_t n = byteCount == -1 ? std::strlen(text) + 1 : static_cast<size_t>(byteCount);
    std::u16string wide;
    if (!encoding::decodeCp932(std::string_view(text, n), wide, encoding::kCp932BadByte)) return 0;
    if (wide.size() > static_cast<size_t>(capacity)) return 0;
    std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
    replaceUserArea(out, wide.size());
    return static_cast<int>(wide.size());
}

// Unlike the buffer form, -1 here stops before the terminator, and a byteCount of 0 gives an empty
// string with true.
bool toWideText(const char* text, int byteCount, std::u16string& out) {
    out.clear();
    if (!text || byteCount < -1) return false;
    size_t n = byteCount == -1 ? std::strlen(text) : static_cast<size_t>(byteCount);
    if (!encoding::decodeCp932(std::string_view(text, n), out, encoding::kCp932BadByte)) return false;
    replaceUserArea(out.data(), out.size());
    return true;
}

// A text that fails to decode also yields an empty string, the same as an empty text.
std::string gameTextToUtf8(const char* text, int byteCount) {
    std::u16string wide;
    if (!toWideText(text, byteCount, wide)) return {};
    return encoding::utf16ToUtf8(wide);
}

const char16_t* userAreaTable() { return platform::kUserAreaTable; }

// ASCII passes as is. A character CP932 lacks is looked up among the first kUserAreaAssigned table
// entries and written as the code 0xE000 + index, which is what replaceUserArea turns back into
// it. Characters matched nowhere are dropped, and the result is false with the rest still in
// `out`.
bool toGameText(const std::string& utf8, std::string& out) {
    out.clear();
    bool all = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = platform::nextCodePoint(utf8, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xE000 && c < 0xE000 + platform::kUserAreaSize) {
            all = false;  // a raw user-area code is no character of the texts
            continue;
        }
        if (encoding::encodeCp932(c, out)) continue;
        bool found = false;
        for (int k = 0; k < platform::kUserAreaAssigned && !found; ++k) {
            if (platform::kUserAreaTable[k] == c) {
                found = encoding::encodeCp932(0xE000 + static_cast<char32_t>(k), out);
            }
        }
        if (!found) all = false;
    }
    return all;
}

// The lookup first keeps repeated calls from registering the font twice.
void registerEmbeddedFont() {
    if (platform::registeredFont(kFontFamily)) return;
    platform::registerFontMemory(platform::kEmbeddedFontData, platform::kEmbeddedFontSize);
}

// Width, character set, pitch and face name are ignored. The font is freed by releaseGameFont.
GameFont* createGameFont(int height, int /*width*/, int escapement, int orientation, int weight,
                         uint32_t italic, uint32_t underline, uint32_t strikeOut,
                         uint32_t /*charSet*/, uint32_t outPrecision, uint32_t clipPrecision,
                         uint32_t quality, uint32_t /*pitchAndFamily*/, const char* /*faceName*/) {
    // Whatever face the game names, its texts need the embedded one (registered here if
    // the start-up has not done it yet).
    registerEmbeddedFont();
    platform::FontFace* face = platform::registeredFont(kFontFamily);
    // Without the embedded face the system fallback is used, and with neither no font is made.
    if (!face) face = platform::systemFallbackFont();
    if (!face) return nullptr;
    auto* font = new GameFont;
    font->face = face;
    // Any sign is accepted: -12 and 12 both give 12, and 0 takes kDefaultHeight.
    font->height = height > 0 ? height : height < 0 ? -height : kDefaultHeight;
    font->escapement = escapement;
    font->orientation = orientation;
    font->weight = weight;
    font->italic = italic;
    font->underline = underline;
    font->strikeOut = strikeOut;
    font->outPrecision = outPrecision;
    font->clipPrecision = clipPrecision;
    font->quality = quality;
    return font;
}

void releaseGameFont(GameFont* font) { delete font; }

namespace {

std::u32string drawableCodePoints(const std::u16string& wide) {
    std::u32string points = encoding::utf16ToCodePoints(wide);
    // Control characters (a terminator included in the count, say) draw nothing.
    std::u32string out;
    out.reserve(points.size());
    for (char32_t c : points) {
        // Tabs and line breaks are dropped as well, so a run is always one line.
        if (c >= 0x20) out.push_back(c);
    }
    return out;
}

// A text over kTextOutCapacity units fails conversion and is shown as its raw bytes.
std::u16string bridgeText(const char* text, int byteCount) {
    char16_t buffer[kTextOutCapacity];
    int count = toWideText(text, byteCount, buffer, kTextOutCapacity);
    if (count <= 0) return bytesAsLatin1(text, byteCount);
    return std::u16string(buffer, static_cast<size_t>(count));
}

}  // namespace

int drawGameText(GameDC* dc, int x, int y, const char* text, int byteCount) {
    if (!dc || !dc->surface || !dc->font || !dc->font->face || !text) return 0;
    std::u32string points = drawableCodePoints(bridgeText(text, byteCount));
    GameFont* font = dc->font;
    Surface* surface = dc->surface;
    // Swaps the colour value's byte order, 0x00BBGGRR to 0x00RRGGBB: 0x000000FF becomes 0xFF0000.
    auto toRgb = [](uint32_t colourRef) {
        return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
    };
    // Held so that the run shows once; what it draws, the fill and the glyphs say themselves.
    platform::lockPixels(surface, platform::Rect{});
    if (!dc->transparent) {
        // This first run, at the origin with a do-nothing callback, only measures, so the
        // background behind the text is exactly its advance wide and one height tall.
        int advance = font->face->renderRun(points, font->height, 0, 0, [](const platform::GlyphImage&) {});
        uint32_t back = toRgb(dc->backColour);
        platform::fillRect(surface, x, y, advance, font->height,
                           platform::packRgb(surface->format, back >> 16, back >> 8, back));
    }
    const uint32_t colour = toRgb(dc->textColour);
    // Glyphs are blended onto the surface by their coverage, so an opaque background must be
    // filled before them.
    font->face->renderRun(points, font->height, x, y, [&](const platform::GlyphImage& glyph) {
        platform::blendCoverage(surface, glyph.left, glyph.top, glyph.coverage, glyph.width,
                                glyph.rows, glyph.pitch, colour);
    });
    platform::unlockPixels(surface);
    return 1;
}

// The same advance drawGameText fills behind the text, got without drawing anything.
int measureGameText(GameFont* font, const char* text, int byteCount) {
    if (!font || !font->face || !text) return 0;
    return font->face->renderRun(drawableCodePoints(bridgeText(text, byteCount)), font->height,
                                 0, 0, [](const platform::GlyphImage&) {});
}

// Owner and style are ignored and the result is always 1.
int showMessageBox(void* /*owner*/, const char* text, const char* caption, unsigned /*style*/) {
    bool converted = false;
    std::u16string body = text ? convertOrFallBack(text, kMessageTextCapacity, converted)
                               : std::u16string();
    std::string title = kDefaultCaption;
    if (caption) {
        char16_t buffer[kMessageCaptionCapacity];
        int count = toWideText(caption, -1, buffer, kMessageCaptionCapacity);
        // A caption that does not convert is shown empty.
        title = count > 0 ? encoding::utf16ToUtf8(std::u16string_view(buffer, count - 1)) : "";
    }
    platform::windowSystem().messageBox(title, encoding::utf16ToUtf8(body));
    return 1;
}

template <>
DialogLayer& platform::Service<DialogLayer>::fallback() {
    static NoDialogs none;
    return none;
}

intptr_t runDialog(void* /*instance*/, const char* templateName, DialogHandle owner,
                   DialogProcedure procedure, intptr_t parameter) {
    DialogLayer& dialogs = platform::Service<DialogLayer>::get();
    auto numeric = reinterpret_cast<uintptr_t>(templateName);
    // As with Windows resource names, a pointer value up to 0xFFFF is a numeric template id,
    // passed with an empty name. A real name goes with id 0.
    if (numeric <= 0xFFFF) {
        return dialogs.run(u"", static_cast<int>(numeric), owner, procedure, parameter);
    }
    bool converted = false;
    std::u16string name = convertOrFallBack(templateName, kDialogNameCapacity, converted);
    return dialogs.run(name, 0, owner, procedure, parameter);
}

intptr_t sendDialogItemText(DialogHandle dialog, int item, unsigned message, uintptr_t wParam,
                            const char* text) {
    bool converted = false;
    // A null text is sent as an empty string.
    std::u16string wide = text ? convertOrFallBack(text, kDialogItemCapacity, converted)
                               : std::u16string();
    return platform::Service<DialogLayer>::get().sendItemText(dialog, item, message, wParam, wide);
}
