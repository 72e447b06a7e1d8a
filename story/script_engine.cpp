#include "story/script_engine.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "core/game_state.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "platform/screen.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/surfaces.h"
#include "story/text_window.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
constexpr int kFadeStepMs = 10;

// "#N" names by name type, in code page 932. Type 2 is the localized partner name (阿杰).
struct ScriptName {
    const char* bytes;
    size_t size;
};
constexpr ScriptName kNames[] = {
    {"", 0},
    {"\xFB\x9E", 2},          // 薰
    {"\x88\xA2\x9E\x5E", 4},  // 阿杰
    {"\x8C\x5C", 2},          // 圭
    {"\x8B\xF3\x97\xC7", 4},  // 空良
    {"\x96\x83\x94\xFC", 4},  // 麻美
};

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The twelve full-width marks that may not begin a line: ）」』、。，！？．：；】.
bool isClosingMark(unsigned char a, unsigned char b) {
    if (a != 0x81) return false;
    switch (b) {
        case 0x6A: case 0x76: case 0x78: case 0x41: case 0x42: case 0x43:
        case 0x49: case 0x48: case 0x44: case 0x46: case 0x47: case 0x7A:
            return true;
        default:
            return false;
    }
}

bool isMarker(const char* p, const char* end, char letter) {
    return end - p >= 2 && p[0] == '#' && p[1] == letter;
}

// The argument of a command whose marker starts at `p`: the bytes between the first two
// double quotes of its line. Sets `next` to the first byte after the command's line. Returns
// false (the command is dropped) when the line has no argument or one that cannot be a name.
bool readArgument(const char* p, const char* end, char (&out)[kScriptArgumentSize],
                  const char*& next) {
    const char* q = p + 2;
    const char* open = nullptr;
    const char* close = nullptr;
    for (; q < end && *q != '\r' && *q != '\n'; ++q) {
        if (*q != '"') continue;
        if (!open) {
            open = q;
        } else if (!close) {
            close = q;
        }
    }
    // Past the line's CR LF (a file without one ends the block here).
    next = q;
    if (next < end && *next == '\r') ++next;
    if (next < end && *next == '\n') ++next;
    if (!open || !close) return false;
    const size_t length = static_cast<size_t>(close - open - 1);
    if (length == 0 || length >= kScriptArgumentSize) return false;
    std::memset(out, 0, sizeof out);
    std::memcpy(out, open + 1, length);
    return true;
}

// The rest of a "#F" line and its CR LF.
const char* skipLine(const char* p, const char* end) {
    while (p < end && *p != '\r' && *p != '\n') ++p;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    return p;
}

void setPending(ScriptLine& line, BreakKind kind, const char (&argument)[kScriptArgumentSize]) {
    char* field = nullptr;
    int* flag = nullptr;
    switch (kind) {
        case BreakKind::Voice: field = line.voiceFile; flag = &line.voicePending; break;
        case BreakKind::Music: field = line.musicFile; flag = &line.musicPending; break;
        case BreakKind::Overlay: field = line.overlayFile; flag = &line.overlayPending; break;
        case BreakKind::Picture: field = line.pictureFile; flag = &line.picturePending; break;
        default: return;
    }
    std::memcpy(field, argument, kScriptArgumentSize);
    *flag = 1;
}

// Composes the scene with the text over it and fades the screen to it; without a text
// layer the scene alone.
void fadeToScene(Surface* textLayer) {
    Surface* screen = primarySurface();
    Surface* background = backgroundSurface();
    if (!screen || !background) return;
    if (!textLayer) {
        crossFade(screen, 0, 0, background, 0, 0, kScreenWidth, kScreenHeight, kFadeStepMs, 1);
        return;
    }
    OwnedSurface scratch(createSurface(kScreenWidth, kScreenHeight, 1));
    if (!scratch) return;
    copySurface(scratch, 0, 0, background, 0);
    copySurface(scratch, 0, 0, textLayer, 1);
    crossFade(screen, 0, 0, scratch, 0, 0, kScreenWidth, kScreenHeight, kFadeStepMs, 1);
}

// Puts a picture of the folder onto the scene picture (black left out when keyed) and
// fades to it. A missing or unreadable picture changes nothing.
void pictureToScene(int kind, const char* name, Surface* textLayer, int keyed) {
    if (!name) return;
    const char* path = buildMediaPath(kind, name);
    if (!fileExists(path)) return;
    OwnedSurface picture(loadBmpSurface(path));
    if (!picture) return;
    if (Surface* background = backgroundSurface()) copySurface(background, 0, 0, picture, keyed);
    fadeToScene(textLayer);
}

void replaceVoice(int kind, const char* name) {
    releaseSound(game.voiceBuffer);
    game.voiceBuffer = nullptr;
    if (!name) return;
    game.voiceBuffer = loadWave(buildMediaPath(kind, name));
    restartSound(game.voiceBuffer);
}

}  // namespace

LineBreak breakLine(const char* text, const char* end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const long available = end - text;
    long i = 0;
    for (;;) {
        if (i >= available) return {BreakKind::End, static_cast<int>(available < 0 ? 0 : available)};
        const char* p = text + i;
        if (end - p >= 2) {
            if (p[0] == '\r' && p[1] == '\n') return {BreakKind::Newline, static_cast<int>(i)};
            if (p[0] == '#') {
                switch (p[1]) {
                    case 'E': return {BreakKind::End, static_cast<int>(i)};
                    case 'P': return {BreakKind::Voice, static_cast<int>(i)};
                    case 'B': return {BreakKind::Music, static_cast<int>(i)};
                    case 'H': return {BreakKind::Overlay, static_cast<int>(i)};
                    case 'G': return {BreakKind::Picture, static_cast<int>(i)};
                    case 'F': return {BreakKind::Fade, static_cast<int>(i)};
                    default: break;
                }
            }
        }
        bool breakHere = i >= kDisplayLineLimit;
        if (!breakHere && isLeadByte(bytes[i])) {
            if (i == kDisplayLineLimit - 1) {
                breakHere = true;
            } else {
                // A lead byte at the very end of the text has no trail to step over.
                i = (i + 2 <= available) ? i + 2 : available;
                continue;
            }
        }
        if (breakHere) {
            if (i + 2 <= available && isClosingMark(bytes[i], bytes[i + 1])) i += 2;
            return {BreakKind::Text, static_cast<int>(i)};
        }
        ++i;
    }
}

int buildLineTable(const char* text, const char* end, ScriptLine* lines, int capacity) {
    if (capacity <= 0 || !text || end < text) return 0;
    for (int k = 0; k < capacity; ++k) lines[k] = ScriptLine{};
    int n = 0;
    const char* p = text;
    for (;;) {
        LineBreak br = breakLine(p, end);
        const bool command = br.kind != BreakKind::Text && br.kind != BreakKind::Newline &&
                             br.kind != BreakKind::End;
        // A command that does not begin its line: the text before it is a line of its own
        // (the format never has this; taking the marker's bytes as the line's start would
        // read the text as a command).
        if (command && br.length > 0) br.kind = BreakKind::Text;
        if (command && br.length == 0) {
            const char* next = nullptr;
            if (br.kind == BreakKind::Fade) {
                lines[n].fadePending = 1;
                next = skipLine(p + 2, end);
            } else {
                char argument[kScriptArgumentSize];
                if (readArgument(p, end, argument, next)) setPending(lines[n], br.kind, argument);
            }
            p = next;
            continue;
        }
        lines[n].text = p;
        lines[n].length = br.length;
        p += br.length;
        ++n;
        if (br.kind == BreakKind::End || n == capacity) return n;
        if (br.kind == BreakKind::Newline) p += 2;
    }
}

LoadedScript expandScript(const char* file, size_t fileSize, int nameType) {
    LoadedScript script;
    script.size = fileSize * 2;
    script.bytes = std::make_unique<char[]>(script.size + 2);  // two spare zero bytes end every scan
    const ScriptName name = (nameType >= 1 && nameType <= 5) ? kNames[nameType] : ScriptName{"", 0};
    size_t out = 0;
    for (size_t in = 0; in < fileSize;) {
        if (in + 1 < fileSize && file[in] == '#' && file[in + 1] == 'N') {
            // An unknown type leaves two zero bytes, which end the visible text there.
            if (name.size == 0) {
                out += 2;
            } else {
                std::memcpy(script.bytes.get() + out, name.bytes, name.size);
                out += name.size;
            }
            in += 2;
            continue;
        }
        script.bytes[out++] = file[in++];
    }
    script.length = out;
    return script;
}

void showPicture(const char* name, Surface* textLayer) {
    pictureToScene(kScenePictureFolder, name, textLayer, 0);
}

void overlayPicture(const char* name, Surface* textLayer) {
    pictureToScene(kScenePictureFolder, name, textLayer, 1);
}

void showSystemPicture(const char* name, Surface* textLayer) {
    pictureToScene(kSystemFolder, name, textLayer, 0);
}

void showPictureNow(const char* name, Surface* textLayer) {
    if (!name) return;
    Surface* background = backgroundSurface();
    if (background) drawBmpFile(buildMediaPath(kScenePictureFolder, name), background, 0, 0, 0, 0, 0, 0);
    Surface* screen = primarySurface();
    if (!screen || !background) return;
    copySurface(screen, 0, 0, background, 0);
    if (textLayer) copySurface(screen, 0, 0, textLayer, 1);
}

void playVoice(const char* name) {
    releaseSound(game.voiceBuffer);
    game.voiceBuffer = nullptr;
    if (!name || !fileExists(buildMediaPath(kVoiceFolder, name))) return;
    replaceVoice(kVoiceFolder, name);
}

void playEffect(const char* name) { replaceVoice(kSoundEffectFolder, name); }

void runLineCommands(ScriptLine& line, Surface* textLayer) {
    if (line.musicPending) {
        line.musicPending = 0;
        playMusic(line.musicFile);
    }
    if (line.voicePending) {
        line.voicePending = 0;
        playVoice(line.voiceFile);
    }
    if (line.picturePending) {
        line.picturePending = 0;
        showPicture(line.pictureFile, textLayer);
    }
    if (line.overlayPending) {
        line.overlayPending = 0;
        overlayPicture(line.overlayFile, textLayer);
    }
    if (line.fadePending) {
        line.fadePending = 0;
        startMusicFade();
    }
}

int runScript(const char* fileName, int clearAfter, int nameType) {
    if (!fileName) return 0;
    std::FILE* file = openGameFile(buildMediaPath(kSystemFolder, fileName));
    if (!file) return 0;
    std::vector<char> bytes;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);

    const LoadedScript script = expandScript(bytes.data(), bytes.size(), nameType);
    const char* end = script.end();
    // Only the first block is played: the scan ends at the first "#E" either way.
    for (const char* p = script.begin(); p < end; ++p) {
        if (isMarker(p, end, 'E')) break;
        if (!isMarker(p, end, 'T')) continue;
        releaseSound(game.voiceBuffer);
        game.voiceBuffer = nullptr;
        const char* block = skipLine(p + 2, end);
        std::vector<ScriptLine> lines(kMaxScriptLines);
        const int count = buildLineTable(block, end, lines.data(), kMaxScriptLines);
        playBlock(lines.data(), count);
        break;
    }

    Surface* screen = primarySurface();
    if (clearAfter) {
        if (screen && backgroundSurface()) {
            crossFade(screen, 0, 0, backgroundSurface(), 0, 0, kScreenWidth, kScreenHeight,
                      kFadeStepMs, 1);
        }
    } else if (screen && savedScreenSurface()) {
        copySurface(savedScreenSurface(), 0, 0, screen, 0);
    }
    return 1;
}
