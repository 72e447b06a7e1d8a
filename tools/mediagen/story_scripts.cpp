/*
 * Parses the chapter source files of a folder into scripts, checks them, and turns each script
 * into the game's script bytes. readStorySources reads every "ch*.txt" in sorted name order. It
 * starts a script at each "==" line and files every later line under the most recent script, as
 * either text or a command. encodeScript then converts one script's text to game text, checks
 * markers and line width, and writes the lines joined by CR LF between "#T" and "#E". voiceLines
 * pairs each voice command with the text it speaks, and every function reports problems by
 * appending to the caller's errors vector and carrying on.
 */
#include "tools/mediagen/story_scripts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "l10n/text_bridge.h"

namespace mediagen {

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes; a file that cannot be read gives an empty string and so no lines.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on LF and drops every CR, so CR LF and LF sources read alike; a last line without a
// newline is kept, but a trailing newline adds no empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Strips only spaces and tabs from both ends; a blank string becomes empty.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Lists regular files longer than four characters that start with the prefix and end in ".txt"; a
// missing folder yields an empty list through the error code, and sorting makes the reading order
// independent of the directory's order.
std::vector<fs::path> filesIn(const std::string& folder, const std::string& prefix) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 4 && name.rfind(prefix, 0) == 0 &&
            name.substr(name.size() - 4) == ".txt")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A byte in these two ranges is taken as the first of a two-byte character, and the callers skip
// the byte after it.
bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The twelve closing marks that the line breaker keeps on the line they end.
bool isClosingMark(const std::string& s, size_t i) {
    static const char* const marks[] = {"）", "」", "』", "、", "。", "，",
                                        "！", "？", "．", "：", "；", "】"};
    // A mark is two bytes, so it needs a byte after i; each mark is converted to game text on
    // every call and counts only if it becomes exactly two bytes.
    if (i + 1 >= s.size()) return false;
    for (const char* m : marks) {
        std::string game;
        toGameText(m, game);
        if (game.size() == 2 && s.compare(i, 2, game) == 0) return true;
    }
    return false;
}

}  // namespace

// Walks the line a character at a time; the break falls at byte 58, or at 57 when a two-byte
// character would straddle it. For example, 58 single bytes fit and 59 do not, while 57 single
// bytes followed by a closing mark (59 bytes) fit, since the mark may stay after the break.
bool fitsOneDisplayLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size()) {
        if (i >= 58 || (i == 57 && isLeadByte(static_cast<unsigned char>(line[i])))) {
            // Broken here; only a closing mark may stay, and it must end the line.
            return isClosingMark(line, i) && i + 2 == line.size();
        }
        i += isLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
    }
    // A final lead byte with no second byte pushes i past the end, and the line fails.
    return i == line.size();
}

std::vector<StoryScript> readStorySources(const std::string& folder,
                                          std::vector<std::string>& errors) {
    std::vector<StoryScript> scripts;
    for (const fs::path& path : filesIn(folder, "ch")) {
        std::vector<std::string> lines = splitLines(readWhole(path));
        std::string source = path.filename().string();
        // Letter for the next unnamed voice command; it is reset at each script header.
        char voiceLetter = 'A';
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& raw = lines[n];
            std::string where = source + ":" + std::to_string(n + 1);
            // Blank lines before the first script are skipped; later blank lines become empty text
            // lines.
            if (raw.empty() && scripts.empty()) continue;
            // Lines starting with ';' are notes and never reach a script.
            if (!raw.empty() && raw[0] == ';') continue;
            if (raw.rfind("==", 0) == 0) {
                std::string id = trim(raw.substr(2));
                // A name must be "tx" plus four digits, e.g. "== tx1000" gives tx1000.txt; a
                // rejected header starts no script, so the lines after it join the previous
                // script, if there is one.
                if (id.size() != 6 || id.rfind("tx", 0) != 0 ||
                    !std::all_of(id.begin() + 2, id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    errors.push_back(where + ": bad script name " + id);
                    continue;
                }
                StoryScript s;
                s.name = id + ".txt";
                s.sourceFile = where;
                scripts.push_back(s);
                voiceLetter = 'A';
                continue;
            }
            if (scripts.empty()) {
                errors.push_back(where + ": text before the first script");
                continue;
            }
            StoryLine line;
            line.sourceLine = static_cast<int>(n + 1);
            // '#' followed by any letter but 'N' is a command; a line starting "#N" stays text,
            // which encodeScript treats as the name marker.
            if (raw.size() >= 2 && raw[0] == '#' && raw[1] != 'N') {
                std::string rest = trim(raw.substr(2));
                switch (raw[1]) {
                case 'G': line.kind = StoryLineKind::Picture; break;
                case 'H': line.kind = StoryLineKind::Overlay; break;
                case 'B': line.kind = StoryLineKind::Music; break;
                case 'P': line.kind = StoryLineKind::Voice; break;
                case 'F': line.kind = StoryLineKind::Fade; break;
                default:
                    errors.push_back(where + ": unknown command " + raw.substr(0, 2));
                    continue;
                }
                // "#F" with an argument is reported but is still added as a fade.
                if (line.kind == StoryLineKind::Fade) {
                    if (!rest.empty()) errors.push_back(where + ": #F takes nothing");
                } else if (rest.empty() && line.kind == StoryLineKind::Voice) {
                    // An unnamed voice is named from the script's digits and the next letter, e.g.
                    // the first two in tx1000 become V1000A.WAV and V1000B.WAV.
                    std::string digits = scripts.back().name.substr(2, 4);
                    line.arg = "V" + digits + std::string(1, voiceLetter++) + ".WAV";
                } else if (rest.size() >= 3 && rest.front() == '"' && rest.back() == '"' &&
                           rest.find('"', 1) == rest.size() - 1) {
                    // Reached only with exactly one pair of quotes, no quote inside and at least
                    // one character between them, e.g. "a.bmp" in quotes gives a.bmp.
                    line.arg = rest.substr(1, rest.size() - 2);
                } else {
                    errors.push_back(where + ": a command takes one quoted file name");
                    continue;
                }
                // Every file-name argument, given or generated, must be 1 to 31 of these
                // characters.
                if (line.kind != StoryLineKind::Fade &&
                    (line.arg.empty() || line.arg.size() > 31 ||
                     !std::all_of(line.arg.begin(), line.arg.end(), [](char c) {
                         return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                (c >= 'a' && c <= 'z') || c == '_' || c == '.';
                     }))) {
                    errors.push_back(where + ": file name must be 1-31 letters, digits, '_' or '.'");
                    continue;
                }
            } else {
                line.text = raw;
            }
            scripts.back().lines.push_back(line);
        }
    }
    // Counts names across all chapters; a repeated name is reported once, at the second script
    // that uses it, however many more follow.
    std::map<std::string, int> seen;
    for (const StoryScript& s : scripts)
        if (++seen[s.name] == 2) errors.push_back(s.sourceFile + ": " + s.name + " written twice");
    return scripts;
}

std::string encodeScript(const StoryScript& script, std::vector<std::string>& errors) {
    std::string out = "#T\r\n";
    // Marks which command kinds, indexed by enum value, have appeared since the last text line;
    // index 0 (Text) is never set.
    bool pending[6] = {};
    for (const StoryLine& line : script.lines) {
        std::string where = script.name + " (" + script.sourceFile + " line " +
                            std::to_string(line.sourceLine) + ")";
        if (line.kind == StoryLineKind::Text) {
            std::string game;
            // A failed conversion is reported, but the loop still goes on with game as the
            // conversion left it.
            if (!toGameText(line.text, game)) errors.push_back(where + ": not game text");
            // Looks for '#' plus a capital other than 'N' among single bytes, skipping the second
            // byte of each two-byte character so it is not mistaken for a marker; the last byte
            // cannot start a marker.
            for (size_t i = 0; i + 1 < game.size(); ++i) {
                unsigned char b = static_cast<unsigned char>(game[i]);
                if (isLeadByte(b)) {
                    ++i;
                    continue;
                }
                if (b == '#' && game[i + 1] >= 'A' && game[i + 1] <= 'Z' && game[i + 1] != 'N')
                    errors.push_back(where + ": a command marker inside text");
            }
            // "#N" becomes a name of up to four bytes when the script is loaded.
            std::string shown = game;
            // Each "#N" counts as four bytes for the width check only, e.g. "#N" plus 54 single
            // bytes measures 58 and still fits.
            for (size_t at = shown.find("#N"); at != std::string::npos; at = shown.find("#N", at))
                shown.replace(at, 2, "WWWW");
            if (!fitsOneDisplayLine(shown)) errors.push_back(where + ": longer than one display line");
            out += game + "\r\n";
            // A text line closes the run of commands, so each kind may appear again before the
            // next text line.
            std::fill(std::begin(pending), std::end(pending), false);
            continue;
        }
        int k = static_cast<int>(line.kind);
        // A repeated kind is reported but still written.
        if (pending[k]) errors.push_back(where + ": two commands of one kind before one line");
        pending[k] = true;
        // Indexed by the enum's order, so this table must follow StoryLineKind.
        static const char* const markers[] = {"", "#G", "#H", "#B", "#P", "#F"};
        out += markers[k];
        if (line.kind != StoryLineKind::Fade) out += " \"" + line.arg + "\"";
        out += "\r\n";
    }
    // The engine stores the (empty) line before "#E": a choice's options end one line above it.
    return out + "#E";
}

// Pairs each voice command with the first text line after it in the same script, in script and
// line order; a voice with no later text gets empty text, and an empty source line counts as text.
std::vector<VoiceLine> voiceLines(const std::vector<StoryScript>& scripts) {
    std::vector<VoiceLine> voices;
    for (const StoryScript& s : scripts) {
        for (size_t i = 0; i < s.lines.size(); ++i) {
            if (s.lines[i].kind != StoryLineKind::Voice) continue;
            VoiceLine v;
            v.file = s.lines[i].arg;
            for (size_t j = i + 1; j < s.lines.size(); ++j) {
                if (s.lines[j].kind == StoryLineKind::Text) {
                    v.text = s.lines[j].text;
                    break;
                }
            }
            voices.push_back(v);
        }
    }
    return voices;
}

}  // namespace mediagen
