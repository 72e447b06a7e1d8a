// The story: scenario scripts written as UTF-8 sources (media/story, one file per chapter,
// "== txNNNN" starting each script), turned into the game's script files (code page 932 with
// the user-area codes, CR LF, "#T" ... "#E") and voices spoken by espeak-ng; and the
// program's own story texts (media/text) turned into a C++ table header.
#pragma once

#include <string>
#include <vector>

namespace mediagen {

enum class StoryLineKind { Text, Picture, Overlay, Music, Voice, Fade };

struct StoryLine {
    StoryLineKind kind = StoryLineKind::Text;
    std::string text;  // UTF-8, Text only
    std::string arg;   // file name of a command (Fade: none)
    int sourceLine = 0;
};

struct StoryScript {
    std::string name;        // "tx1000.txt"
    std::string sourceFile;  // where it was written
    std::vector<StoryLine> lines;
};

// Reads every "ch*.txt" of the folder in name order. Voice commands without a name get
// "V<digits><letter>.WAV" (letter a, b, ... within one script). Problems go to `errors`.
std::vector<StoryScript> readStorySources(const std::string& folder,
                                          std::vector<std::string>& errors);

// The script file's bytes. Adds an error for a text line that is no game text, holds a
// command marker, or does not fit one display line.
std::string encodeScript(const StoryScript& script, std::vector<std::string>& errors);

// True when `line` (game text) stays one display line of the text window: the engine
// breaks after 58 bytes, keeping a closing mark on the line and never splitting a
// double-byte character.
bool fitsOneDisplayLine(const std::string& line);

struct VoiceLine {
    std::string file;  // e.g. "V1000A.WAV"
    std::string text;  // UTF-8 text of the line it speaks
};
std::vector<VoiceLine> voiceLines(const std::vector<StoryScript>& scripts);

// The program's texts: "key = text" lines (";" notes) of every *.txt in the folder.
struct StoryText {
    std::string key, text;  // text in UTF-8
};
std::vector<StoryText> readStoryTexts(const std::string& folder, std::vector<std::string>& errors);
// "story_texts.h": namespace media_texts with the tables the story code compiles in.
std::string storyTextsHeader(const std::vector<StoryText>& texts, std::vector<std::string>& errors);

struct StoryOptions {
    std::string storyFolder;   // media/story
    std::string outputFolder;  // build/media: scripts into SYS, voices into PCM
    std::string voiceCache;    // folder of spoken lines by content hash (none when empty)
    std::string namesList;     // every file the scripts ask for, "SYS/tx1000.txt", "GRP/..",
                               // "PCM/..", "BGM/.." (music the save folder holds copies of)
    std::string espeak = "espeak-ng";
    int threads = 2;
};

// Writes the scripts, the voices and the texts header; returns the files written under the
// output folder (relative, '/' separated).
std::vector<std::string> generateStory(const StoryOptions& options, std::vector<std::string>& errors);

// The files the game asks for when it plays the scripts: the scripts, their pictures,
// voices and music, as "FOLDER/name" lines, sorted, each once.
std::vector<std::string> storyFileNames(const std::vector<StoryScript>& scripts);

// Speaks `text` with espeak-ng's Mandarin voice into PCM WAVE bytes (empty on failure).
std::string speakLine(const std::string& espeak, const std::string& text);

}  // namespace mediagen
