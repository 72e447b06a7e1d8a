// The text bridge: every 8-bit text of the game (code page 932, with the characters the code
// page lacks written as codes of its user-defined area) is turned into UTF-16 here before
// it reaches the screen, a message box or a dialog; fonts the game creates all use the
// embedded face "Velmor SC".
#pragma once

#include <cstdint>
#include <string>

#include "platform/service.h"

struct Surface;

namespace platform {
class FontFace;
}

// Buffer sizes of the bridge calls, in UTF-16 units.
constexpr int kTextOutCapacity = 1022;
constexpr int kMessageTextCapacity = 1024;
constexpr int kMessageCaptionCapacity = 380;
constexpr int kDialogNameCapacity = 128;
constexpr int kDialogItemCapacity = 1024;

// Decodes code page 932 (always, whatever the system's own) and then replaces U+E000 to
// U+E317 by their UserAreaTable entries. byteCount -1: a terminated text, whose terminator
// is converted and counted too. Returns the units written, 0 on failure (no text, a result
// that does not fit). out[0] is set to 0 first whenever capacity allows.
int toWideText(const char* text, int byteCount, char16_t* out, int capacity);
// The same into a string (no capacity limit, no terminator). False for a null text.
bool toWideText(const char* text, int byteCount, std::u16string& out);
std::string gameTextToUtf8(const char* text, int byteCount = -1);

// The table in use: entry i is the character shown for U+E000 + i.
const char16_t* userAreaTable();
// Writes UTF-8 text as game text: code page 932 where it has the character, else the
// user-area code the table assigns. False when a character has neither (it is left out).
bool toGameText(const std::string& utf8, std::string& out);

// Registers the embedded font for this process. Run once at start, before any font is
// created; the result is not needed (fonts fall back to the system's CJK face).
void registerEmbeddedFont();

// A font as the game creates it. Only the height, the weight and the face matter for
// drawing; the other values are kept as the game asked.
struct GameFont {
    platform::FontFace* face = nullptr;
    int height = 0;  // cell height in pixels (the face's em)
    int escapement = 0, orientation = 0, weight = 0;
    uint32_t italic = 0, underline = 0, strikeOut = 0;
    uint32_t outPrecision = 0, clipPrecision = 0, quality = 0;
};

// The 14 arguments of the system's font creation; width, character set, pitch and family
// and face name are replaced (natural width, default set, "Velmor SC"). None when no face
// at all is available.
GameFont* createGameFont(int height, int width, int escapement, int orientation, int weight,
                         uint32_t italic, uint32_t underline, uint32_t strikeOut,
                         uint32_t charSet, uint32_t outPrecision, uint32_t clipPrecision,
                         uint32_t quality, uint32_t pitchAndFamily, const char* faceName);
void releaseGameFont(GameFont* font);

// What text output draws with: a surface, a font, a colour and a background mode.
struct GameDC {
    Surface* surface = nullptr;
    GameFont* font = nullptr;
    uint32_t textColour = 0x000000;  // 0x00BBGGRR
    uint32_t backColour = 0xFFFFFF;  // 0x00BBGGRR, drawn behind the text when opaque
    bool transparent = false;
};

// Draws 8-bit game text with the top-left of its first cell at (x, y). A text that does not
// convert (more than 1022 units) is drawn byte by byte as single-byte characters, as the
// 8-bit system call would. Returns 1 when something could be drawn, 0 otherwise.
int drawGameText(GameDC* dc, int x, int y, const char* text, int byteCount);
// The pixel width the text takes with the font.
int measureGameText(GameFont* font, const char* text, int byteCount);

// A message box with 8-bit game texts; a null caption shows the default caption. Returns
// 1 (OK).
int showMessageBox(void* owner, const char* text, const char* caption, unsigned style);

// The dialog layer the bridge hands dialogs to.
using DialogHandle = void*;
using DialogProcedure = intptr_t (*)(DialogHandle dialog, unsigned message, uintptr_t wParam,
                                     intptr_t lParam);
class DialogLayer {
public:
    virtual ~DialogLayer() = default;
    // A modal dialog from a template named `name`, or numbered `id` when name is empty.
    virtual intptr_t run(const std::u16string& name, int id, DialogHandle owner, DialogProcedure procedure,
                         intptr_t parameter) = 0;
    // A string-carrying message (adding a list or combo box line) to an item.
    virtual intptr_t sendItemText(DialogHandle dialog, int item, unsigned message, uintptr_t wParam,
                                  const std::u16string& text) = 0;
};
// None unless a layer is installed: the game's one dialog, the settings, is drawn by the
// platform directly (render/options_dialog.h), so every template answers -1.
template <>
DialogLayer& platform::Service<DialogLayer>::fallback();

// `templateName` is either a text or a number below 0x10000 cast to a pointer, as the
// system's dialog call takes it. -1 when the layer has no such dialog.
intptr_t runDialog(void* instance, const char* templateName, DialogHandle owner,
                   DialogProcedure procedure, intptr_t parameter);
intptr_t sendDialogItemText(DialogHandle dialog, int item, unsigned message, uintptr_t wParam,
                            const char* text);
