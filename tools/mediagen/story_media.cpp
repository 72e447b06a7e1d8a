// Writing the story's files: scripts into SYS, voices into PCM (spoken by espeak-ng, kept
// in a cache by content so a rebuild speaks only changed lines), the texts header.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "l10n/text_bridge.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/parallel.h"
#include "tools/mediagen/story_scripts.h"
#include "tools/mediagen/wav_writer.h"

// Passed to posix_spawnp so that espeak-ng runs with this process's environment.
extern char** environ;

namespace mediagen {

namespace fs = std::filesystem;

namespace {

// An unreadable or missing file yields an empty string. Callers treat that as no data.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 64-bit hash that xors in each byte and then multiplies by a fixed constant. It only names
// cache files, so equal texts must give equal hashes, and it does so on every run.
uint64_t contentHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// What espeak-ng reads aloud: the words, without quotes and brackets.
std::string spokenText(const std::string& utf8) {
    static const char* const drop[] = {"“", "”", "【", "】", "「", "」"};
    std::string s = utf8;
    for (const char* d : drop) {
        std::string m = d;
        for (size_t at = s.find(m); at != std::string::npos; at = s.find(m, at)) s.erase(at, m.size());
    }
    return s;
}

}  // namespace

// Returns the spoken line as a WAV file in memory, or an empty string on any failure. Failures
// include: the temporary file cannot be made, espeak-ng does not run or exits non-zero, or its
// output is not 16-bit with data.
std::string speakLine(const std::string& espeak, const std::string& text) {
    char tmpl[] = "/tmp/velmor-voice-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return {};
    // Only the unique name is needed, because espeak-ng opens the file itself through -w. The file
    // is removed at the end on every path after this point.
    close(fd);
    std::string words = spokenText(text);
    // Arguments go straight to the program (no shell), so the text cannot change the command.
    std::vector<std::string> args = {espeak, "-v", "cmn", "-s", "150", "-w", tmpl, "--", words};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    std::string result;
    if (posix_spawnp(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::string bytes = readWhole(tmpl);
            WavInfo info;
            if (parseWav(bytes, info) && info.format.bits == 16 && info.dataBytes > 0) {
                // Written again with our own writer: one clean header, PCM 16-bit mono.
                size_t frames = info.dataBytes / info.blockAlign;
                std::vector<float> samples(frames);
                // Only channel 0 of each frame is kept, so a stereo result would come out mono.
                for (size_t f = 0; f < frames; ++f) samples[f] = wavSample(bytes, info, f, 0);
                PcmFormat format;
                format.rate = info.format.rate;
                result = encodeWav(format, samples);
            }
        }
    }
    std::remove(tmpl);
    return result;
}

namespace {

// Renders bytes as a C string literal. Printable ASCII passes through, and everything else becomes
// a three-digit octal escape, so byte 0x81 becomes \201. With exactly three digits, a digit after
// the escape is never read as part of it. The quote and backslash are escaped to keep the literal
// closed, and "?" so no trigraph can form.
std::string cEscaped(const std::string& bytes) {
    std::string out = "\"";
    char buf[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

// The keys of the save list's scene captions: the chapters' blocks.
const std::vector<std::pair<int, std::vector<int>>>& captionBlocks() {
    // Maps a chapter to its resume points. The header gets one caption row per pair, 47 rows in
    // all.
    static const std::vector<std::pair<int, std::vector<int>>> blocks = {
        {1, {1, 2, 3, 4, 5, 6, 21}},       {2, {1, 2, 3, 4, 5, 6, 7, 8, 21, 22}},
        {3, {1, 2, 3, 4, 5, 6, 7, 21, 22}}, {4, {1, 2, 3, 4, 5, 6, 7, 8, 21, 22}},
        {5, {1, 2, 3, 4, 5, 21, 22}},       {6, {1, 2, 3, 21}}};
    return blocks;
}

}  // namespace

// Reads every .txt file in the folder, in sorted path order, as "key = text" lines. Empty lines
// and lines starting with ";" are skipped, and a trailing CR is dropped. A line without " = " is
// reported as file:line and skipped. Only the first " = " splits, so the text may contain more. A
// folder that cannot be read gives no texts and no error.
std::vector<StoryText> readStoryTexts(const std::string& folder, std::vector<std::string>& errors) {
    std::vector<StoryText> texts;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::istringstream in(readWhole(path));
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == ';') continue;
            size_t eq = line.find(" = ");
            if (eq == std::string::npos) {
                errors.push_back(path.filename().string() + ":" + std::to_string(n) + ": no \" = \"");
                continue;
            }
            texts.push_back({line.substr(0, eq), line.substr(eq + 3)});
        }
    }
    return texts;
}

// Builds the C++ header of all story texts, converted to game text. Each table entry is checked
// against the byte width its screen allows. A key given twice keeps its first text, because
// emplace does not replace. Every key read through get or the caption loop is recorded in `used`,
// and the final loop reports any text that no table asked for. That loop must therefore come after
// all the tables.
std::string storyTextsHeader(const std::vector<StoryText>& texts, std::vector<std::string>& errors) {
    std::map<std::string, std::string> game;
    for (const StoryText& t : texts) {
        std::string g;
        if (!toGameText(t.text, g)) errors.push_back("text " + t.key + ": not game text");
        if (!game.emplace(t.key, g).second) errors.push_back("text " + t.key + " given twice");
    }
    std::set<std::string> used;
    // A text of the table; `maxBytes` is what fits where the game draws it.
    auto get = [&](const std::string& key, size_t maxBytes) {
        used.insert(key);
        auto it = game.find(key);
        if (it == game.end()) {
            errors.push_back("text " + key + " is missing");
            return cEscaped("");
        }
        if (it->second.size() > maxBytes)
            errors.push_back("text " + key + " is longer than " + std::to_string(maxBytes) + " bytes");
        return cEscaped(it->second);
    };
    std::ostringstream h;
    h << "// Generated by mediagen from media/text: the story side's texts as game text\n"
         "// (code page 932, user-area codes for the characters it lacks).\n"
         "#pragma once\n\nnamespace media_texts {\n\n";
    h << "// Chapter labels of the save list, chapters 1-6.\n";
    h << "inline constexpr const char* kChapterLabels[6] = {\n";
    for (int c = 1; c <= 6; ++c) h << "    " << get("chapter." + std::to_string(c), 14) << ",\n";
    h << "};\n\n";
    h << "// Place and situation of a save, keyed by chapter and resume point.\n"
         "struct SceneCaptionText {\n    int chapter, resumePoint;\n"
         "    const char* place;\n    const char* situation;\n};\n";
    h << "inline constexpr SceneCaptionText kSceneCaptions[] = {\n";
    for (const auto& [chapter, blocks] : captionBlocks()) {
        for (int block : blocks) {
            std::string key = "caption." + std::to_string(chapter) + "." + std::to_string(block);
            used.insert(key);
            std::string place, situation;
            // Captions are looked up in the raw texts, not in `game`, because the halves are
            // converted separately. For "caption.2.21", the text "place | situation" is split at
            // the first " | ".
            auto it = std::find_if(texts.begin(), texts.end(), [&](const StoryText& t) { return t.key == key; });
            if (it == texts.end()) {
                errors.push_back("text " + key + " is missing");
            } else {
                size_t bar = it->text.find(" | ");
                if (bar == std::string::npos) {
                    errors.push_back("text " + key + ": place | situation");
                } else {
                    toGameText(it->text.substr(0, bar), place);
                    toGameText(it->text.substr(bar + 3), situation);
                }
            }
            // A missing or malformed caption still gets a row, with empty strings, so every pair
            // from captionBlocks keeps its place in the array.
            if (place.size() > 18 || situation.size() > 18)
                errors.push_back("text " + key + " is longer than 18 bytes");
            h << "    {" << chapter << ", " << block << ", " << cEscaped(place) << ", "
              << cEscaped(situation) << "},\n";
        }
    }
    h << "};\n\n";
    // Emits a name array of `count` entries, keyed prefix + i, and a count × 5 array of
    // description lines, keyed prefix + i + "." + k with k = 1..5. For example, "course.3.2" is
    // the second line of course 3, and each line may be at most 44 bytes.
    auto nameAndLines = [&](const std::string& prefix, const std::string& names,
                            const std::string& lines, int count, size_t nameBytes) {
        h << "inline constexpr const char* " << names << "[" << count << "] = {\n";
        for (int i = 0; i < count; ++i) h << "    " << get(prefix + std::to_string(i), nameBytes) << ",\n";
        h << "};\ninline constexpr const char* " << lines << "[" << count << "][5] = {\n";
        for (int i = 0; i < count; ++i) {
            h << "    {";
            for (int k = 1; k <= 5; ++k)
                h << get(prefix + std::to_string(i) + "." + std::to_string(k), 44) << (k < 5 ? ", " : "");
            h << "},\n";
        }
        h << "};\n\n";
    };
    h << "// Course info (by course number) and car info (by car type): name and five lines.\n";
    nameAndLines("course.", "kCourseNames", "kCourseDescriptions", 8, 22);
    nameAndLines("car.", "kCarNames", "kCarDescriptions", 8, 22);
    h << "// The story car of the pre-race menu.\n";
    h << "inline constexpr const char* kStoryCarName = " << get("storycar", 22) << ";\n";
    h << "inline constexpr const char* kStoryCarDescription[5] = {\n";
    for (int k = 1; k <= 5; ++k) h << "    " << get("storycar." + std::to_string(k), 44) << ",\n";
    h << "};\n\n";
    h << "// Records screen: headers at x 368, 224 and 512; hint lines; course names of rows 0-7.\n";
    h << "inline constexpr const char* kRecordHeaders[3] = {\n";
    for (int k = 1; k <= 3; ++k) h << "    " << get("records.header." + std::to_string(k), 16) << ",\n";
    h << "};\ninline constexpr const char* kRecordHints[4] = {\n";
    for (int k = 1; k <= 4; ++k) h << "    " << get("records.hint." + std::to_string(k), 76) << ",\n";
    h << "};\ninline constexpr const char* kRecordCourseNames[8] = {\n";
    for (int k = 0; k < 8; ++k) h << "    " << get("records.course." + std::to_string(k), 18) << ",\n";
    h << "};\n\n";
    h << "// The name \"#N\" shows for name type 2 (four bytes).\n";
    std::string partner = get("name.partner2", 4);
    // get only limits the name to at most four bytes; this check requires exactly four. It runs
    // only when the key exists, so a missing key is reported once.
    if (game.count("name.partner2") && game["name.partner2"].size() != 4)
        errors.push_back("text name.partner2 must be four bytes");
    h << "inline constexpr const char* kPartnerName2 = " << partner << ";\n\n";
    h << "// Message texts.\n";
    for (const StoryText& t : texts) {
        if (t.key.rfind("message.", 0) != 0) continue;
        std::string id = t.key.substr(8);
        // The part after "message." becomes part of a C++ name, so it must be non-empty and
        // alphanumeric. Its first letter is capitalised: "message.saveFailed" becomes
        // kMessageSaveFailed. Messages are written in the order the texts were read.
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            errors.push_back("text " + t.key + ": a message key is letters and digits");
            continue;
        }
        id[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
        h << "inline constexpr const char* kMessage" << id << " = " << get(t.key, 1000) << ";\n";
    }
    h << "\n}  // namespace media_texts\n";
    for (const StoryText& t : texts)
        if (!used.count(t.key)) errors.push_back("text " + t.key + " is not used by any table");
    return h.str();
}

// Collects every file the scripts need, under its folder: scripts in SYS, pictures and overlays in
// GRP, voices in PCM, music in BGM. The set removes duplicates and returns the names sorted.
std::vector<std::string> storyFileNames(const std::vector<StoryScript>& scripts) {
    std::set<std::string> names;
    for (const StoryScript& s : scripts) {
        names.insert("SYS/" + s.name);
        for (const StoryLine& l : s.lines) {
            switch (l.kind) {
            case StoryLineKind::Picture:
            case StoryLineKind::Overlay: names.insert("GRP/" + l.arg); break;
            case StoryLineKind::Voice: names.insert("PCM/" + l.arg); break;
            case StoryLineKind::Music: names.insert("BGM/" + l.arg); break;
            default: break;
            }
        }
    }
    return {names.begin(), names.end()};
}

// Reads the story sources, then writes each encoded script, the optional names list and every
// voice line. It returns the relative paths written. Problems are appended to errors and do not
// stop the run, so one bad script or voice still lets the rest be written.
std::vector<std::string> generateStory(const StoryOptions& options, std::vector<std::string>& errors) {
    std::vector<std::string> files;
    std::vector<StoryScript> scripts = readStorySources(options.storyFolder, errors);
    if (scripts.empty()) errors.push_back("no story scripts in " + options.storyFolder);
    for (const StoryScript& s : scripts) {
        std::string bytes = encodeScript(s, errors);
        std::string rel = "SYS/" + s.name;
        if (writeFileIfChanged(options.outputFolder + "/" + rel, bytes)) files.push_back(rel);
        else errors.push_back("cannot write " + rel);
    }

    if (!options.namesList.empty()) {
        std::string list;
        for (const std::string& n : storyFileNames(scripts)) list += n + "\n";
        if (!writeFileIfChanged(options.namesList, list)) errors.push_back("cannot write " + options.namesList);
    }

    // Voices, spoken in parallel; a cached copy of the same words is used as it is.
    std::vector<VoiceLine> voices = voiceLines(scripts);
    if (!options.voiceCache.empty()) {
        std::error_code ec;
        fs::create_directories(options.voiceCache, ec);
    }
    // What became of each voice, written by the thread that spoke it.
    struct VoiceResult {
        bool written = false;
        std::string error;
    };
    // A thread count of zero or less runs on a single thread.
    const int threads = std::max(1, options.threads);
    const std::vector<VoiceResult> results =
        mediagen::parallelMap<VoiceResult>(threads, voices.size(), [&](size_t i) {
            const VoiceLine& v = voices[i];
            char name[32];
            // Sixteen hex digits plus ".wav" make 20 characters, which fits the 32-byte buffer.
            // The key includes "cmn 150", the voice and speed given to espeak-ng, so changing
            // those settings must also change this prefix, or old cached voices would be reused.
            std::snprintf(name, sizeof name, "%016llx.wav",
                          static_cast<unsigned long long>(contentHash("cmn 150\n" + v.text)));
            fs::path cached =
                options.voiceCache.empty() ? fs::path() : fs::path(options.voiceCache) / name;
            std::string bytes;
            WavInfo info;
            if (!cached.empty() && fs::exists(cached)) {
                bytes = readWhole(cached);
                // A cached file that does not parse as WAV is ignored and the line is spoken
                // again.
                if (!parseWav(bytes, info)) bytes.clear();
            }
            if (bytes.empty()) {
                bytes = speakLine(options.espeak, v.text);
                if (bytes.empty())
                    return VoiceResult{false, "cannot speak " + v.file + " (espeak-ng)"};
                // A failure to store the cache copy is not reported, since the voice is still
                // written below.
                if (!cached.empty()) writeFileIfChanged(cached.string(), bytes);
            }
            if (!writeFileIfChanged(options.outputFolder + "/PCM/" + v.file, bytes))
                return VoiceResult{false, "cannot write PCM/" + v.file};
            return VoiceResult{true, ""};
        });
    // results has one entry per voice, in the same order. Files and errors are collected here
    // after every voice has finished, so their order does not depend on which thread finished
    // first.
    for (size_t i = 0; i < voices.size(); ++i) {
        if (results[i].written) files.push_back("PCM/" + voices[i].file);
        if (!results[i].error.empty()) errors.push_back(results[i].error);
    }
    return files;
}

}  // namespace mediagen
