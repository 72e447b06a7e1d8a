// The scenario script engine: a story script ("tx####.txt", code page 932) is split into
// display lines once, each command ("#G", "#H", "#B", "#P", "#F") riding on the display line
// that follows it, and the lines are then read through the text window.
#pragma once

#include <cstddef>
#include <memory>

struct Surface;

inline constexpr int kMaxScriptLines = 8192;
inline constexpr int kScriptArgumentSize = 32;  // an argument is 1 to 31 bytes
inline constexpr int kDisplayLineLimit = 58;    // bytes before a line breaks

// One display line of a block and the commands that run before it is first shown.
struct ScriptLine {
    const char* text = nullptr;  // first byte of the line inside the loaded script
    int length = 0;              // 0 for an empty line
    int voicePending = 0;
    char voiceFile[kScriptArgumentSize] = {};
    int musicPending = 0;
    char musicFile[kScriptArgumentSize] = {};
    int overlayPending = 0;
    char overlayFile[kScriptArgumentSize] = {};
    int picturePending = 0;
    char pictureFile[kScriptArgumentSize] = {};
    int fadePending = 0;
};

// What stops a line: its break, the end of the line, the end of the block or a command.
enum class BreakKind { Text, Newline, End, Voice, Music, Overlay, Picture, Fade };

struct LineBreak {
    BreakKind kind = BreakKind::End;
    int length = 0;
};

// Where the display line starting at `text` ends. `end` is one past the last readable byte;
// the scan never reads at or beyond it, and reaching it counts as the end of the block.
LineBreak breakLine(const char* text, const char* end);

// Splits one block (from the byte after "#T" CR LF) into display lines. Returns the number
// of lines (at least 1: the line before "#E" is always stored, possibly empty). At most
// `capacity` lines are stored; lines beyond it are dropped.
int buildLineTable(const char* text, const char* end, ScriptLine* lines, int capacity);

// The script bytes with every "#N" replaced by the name of the name type (two zero bytes for
// an unknown type), as the engine loads them.
struct LoadedScript {
    std::unique_ptr<char[]> bytes;  // twice the file size, zero-filled past the copied text
    size_t size = 0;                // bytes allocated
    size_t length = 0;              // bytes of text after the names went in

    const char* begin() const { return bytes.get(); }
    const char* end() const { return bytes.get() + length; }
};
LoadedScript expandScript(const char* file, size_t fileSize, int nameType);

// Plays a story script from the system folder. clearAfter 1: the text is faded away to the
// scene picture at the end; 0: the text stays and the screen is kept in the saved-screen
// surface for a choice. A missing script plays nothing. The result carries no meaning.
int runScript(const char* fileName, int clearAfter, int nameType);

// The scene-picture operations. With a text layer the picture is composed under the text
// before it fades in; the chapters and menus pass none.
void showPicture(const char* name, Surface* textLayer);       // new scene picture
void overlayPicture(const char* name, Surface* textLayer);    // laid over the scene, black clear
void showPictureNow(const char* name, Surface* textLayer);    // at once, no fade
void showSystemPicture(const char* name, Surface* textLayer); // from the system folder

// Voices (voice folder) and story sound effects (sound-effect folder) share the one voice
// buffer: each releases the previous one and plays once. A missing file stays silent.
void playVoice(const char* name);
void playEffect(const char* name);

// The commands of a line, in their fixed order (music, voice, picture, overlay, fade); each
// runs once and clears its pending flag.
void runLineCommands(ScriptLine& line, Surface* textLayer);
