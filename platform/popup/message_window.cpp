/*
 * Draws a message into an in-memory picture of 0x00RRGGBB pixels and shows it in an SDL window
 * until the player answers it. drawMessagePicture breaks the text into lines with wrap, fills the
 * background, and blends each line's glyphs in with drawRun. It then draws a bordered OK button
 * and centres its label on it. showMessageWindow blits that picture to a new window, repaints it
 * on expose, and loops on SDL events until a key, a click, a close or a quit ends the wait. The
 * button rectangle stored in the picture is the state that the drawing and the click test share.
 */
#include "platform/popup/message_window.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "platform/text/embedded_font.h"
#include "platform/text/freetype_text.h"

namespace platform {

namespace {

// The text room is this width less both margins: 440 - 2 * 20 = 400 pixels.
constexpr int kWidth = 440;
constexpr int kMargin = 20;
constexpr int kTextHeight = 16;
// The vertical step from one wrapped line to the next; with 16-pixel text it leaves an 8-pixel
// gap.
constexpr int kLineHeight = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
// All four colours are 0x00RRGGBB, the layout that showMessageWindow hands to SDL as
// SDL_PIXELFORMAT_RGB888.
constexpr uint32_t kGround = 0xF0F0F0;
constexpr uint32_t kInk = 0x202020;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0x7A7A7A;

// Lines of at most `room` pixels.
std::vector<std::u32string> wrap(FontFace& font, const std::string& text, int room) {
    // Measures one code point by rendering it with a callback that discards the glyph, and takes
    // renderRun's return value as its width. Line widths are sums of these per-character widths.
    auto advance = [&](char32_t c) {
        char32_t one[1] = {c};
        return font.renderRun(std::u32string_view(one, 1), kTextHeight, 0, 0, [](const GlyphImage&) {});
    };
    std::vector<std::u32string> lines;
    std::u32string line;
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        // The loop has no increment of its own and depends on nextCodePoint moving i past the code
        // point it reads.
        char32_t c = nextCodePoint(text, i);
        // Carriage returns are dropped, so "\r\n" gives one break rather than two.
        if (c == U'\r') continue;
        // Each '\n' ends the current line even when it is empty, so "a\n\nb" gives the three lines
        // "a", "" and "b".
        if (c == U'\n') {
            lines.push_back(line);
            line.clear();
            width = 0;
            continue;
        }
        int w = advance(c);
        // Breaks only a non-empty line, so a single character wider than the room still gets a
        // line of its own instead of looping.
        if (width + w > room && !line.empty()) {
            // Running text breaks at its last space; text without spaces anywhere.
            size_t space = c == U' ' ? std::u32string::npos : line.rfind(U' ');
            std::u32string carried;
            // A space at index 0 is not used as a break point, because it would leave an empty
            // line; such a line breaks between characters instead. Example: "hello world" with an
            // overflowing 'x' carries "world" over, and "worldx" goes on.
            if (space != std::u32string::npos && space > 0) {
                carried = line.substr(space + 1);
                // Cutting the line at `space` also drops the space itself, because the carried
                // text starts one past it.
                line.resize(space);
            }
            lines.push_back(line);
            line = carried;
            width = 0;
            // The width is recomputed from the carried characters, since the next overflow test
            // compares against it.
            for (char32_t k : line) width += advance(k);
            // An overflowing space ends the line and is swallowed, so the new line never begins
            // with it.
            if (c == U' ') continue;
        }
        line.push_back(c);
        width += w;
    }
    // The last line is always pushed, so empty text gives one empty line and a trailing '\n' gives
    // a trailing empty line.
    lines.push_back(line);
    return lines;
}

// Clips the rectangle to the picture; areas that are partly outside are cut, and a zero or
// negative size draws nothing.
void fill(MessagePicture& picture, const Rect& area, uint32_t colour) {
    for (int y = std::max(0, area.y); y < std::min(picture.height, area.y + area.height); ++y) {
        for (int x = std::max(0, area.x); x < std::min(picture.width, area.x + area.width); ++x) {
            picture.pixels[static_cast<size_t>(y) * picture.width + x] = colour;
        }
    }
}

// renderRun calls back once per glyph with a coverage bitmap placed at glyph.left and glyph.top.
// Each covered pixel is mixed per channel between kInk and the pixel already there. Example:
// coverage 128 over a channel of 240 with ink 32 gives (32*128 + 240*127)/255 = 135.
void drawRun(FontFace& font, MessagePicture& picture, const std::u32string& run, int x, int top) {
    font.renderRun(run, kTextHeight, x, top, [&](const GlyphImage& glyph) {
        for (int row = 0; row < glyph.rows; ++row) {
            int y = glyph.top + row;
            // Rows outside the picture are skipped; columns and zero-coverage texels are skipped
            // below.
            if (y < 0 || y >= picture.height) continue;
            for (int col = 0; col < glyph.width; ++col) {
                int px = glyph.left + col;
                uint32_t a = glyph.coverage[static_cast<size_t>(row) * glyph.pitch + col];
                if (px < 0 || px >= picture.width || a == 0) continue;
                uint32_t& dst = picture.pixels[static_cast<size_t>(y) * picture.width + px];
                uint32_t mixed = 0;
                // Only the three colour bytes are OR-ed in, so the top byte of the result stays 0.
                for (int shift : {16, 8, 0}) {
                    uint32_t ink = (kInk >> shift) & 0xFF, ground = (dst >> shift) & 0xFF;
                    mixed |= ((ink * a + ground * (255 - a)) / 255) << shift;
                }
                dst = mixed;
            }
        }
    });
}

}  // namespace

// The font is loaded afresh on each call and freed when the call returns.
MessagePicture drawMessagePicture(const std::string& text) {
    MessagePicture picture;
    std::unique_ptr<FontFace> font = FontFace::fromStaticMemory(kEmbeddedFontData, kEmbeddedFontSize);
    // When the font cannot be read, the result has no pixels, which showMessageWindow checks for.
    if (!font) return picture;
    std::vector<std::u32string> lines = wrap(*font, text, kWidth - 2 * kMargin);
    picture.width = kWidth;
    // Margin, text lines, margin, button, margin. Example: one line gives 20 + 24 + 20 + 28 + 20 =
    // 112 pixels, and three lines give 160.
    picture.height = kMargin + static_cast<int>(lines.size()) * kLineHeight + kMargin + kButtonHeight + kMargin;
    // The whole picture starts as the ground colour, and the text and button are drawn over it.
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kGround);
    for (size_t i = 0; i < lines.size(); ++i) {
        drawRun(*font, picture, lines[i], kMargin, kMargin + static_cast<int>(i) * kLineHeight);
    }
    // Places the button at the bottom right: x = 440 - 20 - 88 = 332 and y = height - 48.
    picture.button = {kWidth - kMargin - kButtonWidth, picture.height - kMargin - kButtonHeight, kButtonWidth,
                      kButtonHeight};
    const Rect& b = picture.button;
    fill(picture, b, kButtonEdge);
    // Filling the face 1 pixel inside the edge fill leaves a 1-pixel border of kButtonEdge.
    fill(picture, {b.x + 1, b.y + 1, b.width - 2, b.height - 2}, kButtonFace);
    const std::u32string ok = U"OK";
    // The width of "OK" is measured with a discarding callback, so the label can be centred
    // horizontally.
    int okWidth = font->renderRun(ok, kTextHeight, 0, 0, [](const GlyphImage&) {});
    // The label's top is (28 - 16) / 2 - 2 = 4 pixels below the button's top.
    drawRun(*font, picture, ok, b.x + (b.width - okWidth) / 2, b.y + (b.height - kTextHeight) / 2 - 2);
    return picture;
}

bool showMessageWindow(const std::string& title, const std::string& text) {
    MessagePicture picture = drawMessagePicture(text);
    // A font failure returns false before SDL is touched.
    if (picture.pixels.empty()) return false;
    // Every path after this call leaves through SDL_QuitSubSystem, which balances this init.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture.width,
                                          picture.height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Wraps the picture's own pixels in a surface without copying them, and scales it to the
    // window surface. The surface is freed after each paint, while the pixels stay owned by
    // `picture`, which outlives the loop.
    auto paint = [&] {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height,
                                                                 32, picture.width * 4, SDL_PIXELFORMAT_RGB888);
        if (target && source) {
            SDL_BlitScaled(source, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window);
        }
        if (source) SDL_FreeSurface(source);
    };
    paint();
    SDL_RaiseWindow(window);
    // Mouse and window events carry a window id; those from other windows are told apart by it.
    const Uint32 id = SDL_GetWindowID(window);
    bool quit = false;
    // Modal: the message holds the program until it is answered; keys count whichever of
    // the program's windows has the focus.
    for (bool open = true; open;) {
        SDL_Event event;
        // Waits at most 100 ms; a timeout just waits again.
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        switch (event.type) {
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_SPACE:
                    case SDLK_ESCAPE: open = false; break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONUP: {
                const Rect& b = picture.button;
                int w = picture.width, h = picture.height;
                // w and h are overwritten with the real window size.
                SDL_GetWindowSize(window, &w, &h);
                // The window may have been given another size than asked for.
                int x = w > 0 ? event.button.x * picture.width / w : -1;
                int y = h > 0 ? event.button.y * picture.height / h : -1;
                if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT && x >= b.x &&
                    x < b.x + b.width && y >= b.y && y < b.y + b.height) {
                    open = false;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                // Only this window's close and expose matter here.
                if (event.window.windowID != id) break;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) paint();
                break;
            // A program-wide quit closes the message and is remembered, so it can be passed on
            // after the window is gone.
            case SDL_QUIT:
                quit = true;
                open = false;
                break;
            default: break;
        }
    }
    SDL_DestroyWindow(window);
    if (quit) {
        // The program's own quit goes on to whoever waits for it.
        SDL_Event again{};
        again.type = SDL_QUIT;
        SDL_PushEvent(&again);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // True means the window was shown and answered, whichever way it was closed.
    return true;
}

// One window object, made on the first call, whose show forwards to showMessageWindow.
OwnMessageWindow& embeddedFontMessageWindow() {
    class Window final : public OwnMessageWindow {
    public:
        bool show(const std::string& title, const std::string& text) override {
            return showMessageWindow(title, text);
        }
    };
    static Window window;
    return window;
}

}  // namespace platform
