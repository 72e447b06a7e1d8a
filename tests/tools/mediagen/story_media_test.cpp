// The generated story: every script the chapters and the scene replays play exists and
// reads as the engine reads it (line breaking, commands, choices), its text survives the
// code page and the user area and has glyphs in the embedded font, and its voices exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "l10n/text_bridge.h"
#include "platform/text/embedded_font.h"
#include "platform/text/freetype_text.h"
#include "texts/story_texts.h"
#include "tools/mediagen/story_scripts.h"
#include "tools/mediagen/wav_writer.h"

namespace fs = std::filesystem;

namespace {

const std::string kMedia = VELMOR_GENERATED_MEDIA;
const std::string kStory = VELMOR_STORY_SOURCES;
const std::string kTexts = VELMOR_TEXT_SOURCES;

// What the chapters play: a plain text, or a text whose last lines are a choice of `count`
// (option 0 opens the system menu). Partner scripts are played with the partner's name.
struct Played {
    int file;
    int choice;  // 0: plain text
    bool partnerName = false;
};

std::vector<Played> chapterScripts() {
    std::vector<Played> p;
    auto text = [&](std::initializer_list<int> files) {
        for (int f : files) p.push_back({f, 0});
    };
    auto ask = [&](int f, int n) { p.push_back({f, n}); };
    // Chapter 1
    text({1000});
    ask(1010, 4); text({1020, 1030, 1040, 1050});
    ask(1060, 4); text({1070, 1080, 1090});
    ask(1100, 3);
    ask(1110, 4); text({1120, 1130, 1140, 1150});
    ask(1160, 4); text({1170, 1180, 1190});
    ask(1200, 4); text({1210, 1220, 1230, 1235, 1240, 1245, 1250, 1260, 1270});
    // Chapter 2
    text({2000});
    ask(2010, 4); text({2020, 2030, 2040, 2050});
    ask(2060, 3); text({2070, 2080, 2090, 2100});
    ask(2110, 4); text({2120, 2130, 2140, 2150, 2160});
    ask(2170, 3); text({2220, 2230});
    ask(2180, 4); text({2190, 2200, 2210});
    ask(2240, 4); text({2250, 2260, 2270, 2280});
    ask(2290, 3); text({2300, 2310, 2320, 2330});
    ask(2340, 4); text({2350, 2360, 2370, 2380, 2390});
    // Chapter 3
    text({3000});
    ask(3010, 3); text({3020, 3030, 3040});
    ask(3050, 4); text({3060, 3070, 3080});
    ask(3090, 4); text({3100, 3110, 3120, 3130, 3140});
    ask(3150, 3); text({3160, 3170});
    ask(3180, 3); text({3190, 3200});
    ask(3210, 3); text({3220, 3230, 3240, 3250, 3260});
    ask(3270, 3); text({3280, 3290, 3300, 3310, 3320});
    // Chapter 4
    ask(4000, 4); text({4010, 4020, 4030, 4040});
    ask(4050, 4); text({4060, 4070, 4080});
    ask(4090, 3); text({4100, 4110});
    ask(4120, 4); text({4130, 4140, 4150});
    ask(4160, 4); text({4170, 4180, 4190});
    ask(4200, 4); text({4210, 4220, 4230});
    ask(4240, 4); text({4250, 4260, 4270, 4280, 4290, 4300, 4310, 4320, 4330, 4340});
    ask(4350, 3); text({4360, 4370, 4380, 4390, 4400, 4410});
    // Chapter 5
    text({5000});
    ask(5010, 4); text({5020, 5030, 5040});
    ask(5050, 3); text({5060, 5070, 5080, 5090});
    ask(5100, 4); text({5110, 5120, 5130, 5140, 5150});
    ask(5160, 3); text({5170, 5180});
    ask(5190, 4); text({5200, 5210, 5220, 5230, 5240, 5250, 5260, 5270});
    // Chapter 6
    text({6000});
    ask(6010, 4); text({6020, 6030, 6040, 6050});
    ask(6060, 6);
    text({6070, 6080, 6090, 6100, 6110, 6120, 6130, 6140, 6150, 6160, 6170});
    p.push_back({6180, 4, true});
    text({6190, 6200, 6210});
    p.push_back({6220, 0, true});
    text({6230, 6240, 6250, 6260, 6270, 6280, 6290, 6300, 6310, 6320, 6330});
    return p;
}

// The scene replays of the title menu's extras.
const int kReplayScripts[] = {6270, 2320, 3300, 4310, 4320, 4400, 5230, 2150, 6230, 6240};

std::string scriptName(int n) { return "tx" + std::to_string(n) + ".txt"; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A file of the folder, found without regard to case; empty when there is none.
fs::path findNoCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (lower(e.path().filename().string()) == lower(name)) return e.path();
    return {};
}

bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// ---- The engine's reading of a script, written here from its rules ----

struct DisplayLine {
    std::string text;
    bool brokenByLength = false;  // ended by the 58-byte limit, not by CR LF or "#E"
    std::map<char, std::string> commands;  // marker letter -> argument ("" for F)
};

struct ReadScript {
    std::vector<DisplayLine> lines;
    std::vector<std::string> problems;
};

const char* const kClosingMarks[] = {"）", "」", "』", "、", "。", "，",
                                     "！", "？", "．", "：", "；", "】"};

bool closingMarkAt(const std::string& s, size_t i) {
    for (const char* m : kClosingMarks) {
        std::string g;
        toGameText(m, g);
        if (i + 1 < s.size() && s.compare(i, 2, g) == 0) return true;
    }
    return false;
}

ReadScript readLikeTheEngine(const std::string& file) {
    ReadScript r;
    size_t t = file.find("#T\r\n");
    if (t == std::string::npos) {
        r.problems.push_back("no #T");
        return r;
    }
    size_t pos = t + 4;
    std::map<char, std::string> pending;
    for (;;) {
        if (pos > file.size()) {
            r.problems.push_back("ran past the end");
            return r;
        }
        // breakLine
        size_t i = 0;
        char kind = 0;  // 'n' newline, 'e' end, 't' text, or a command letter
        while (true) {
            size_t at = pos + i;
            if (at + 1 < file.size() && file[at] == '\r' && file[at + 1] == '\n') {
                kind = 'n';
                break;
            }
            if (at + 1 < file.size() && file[at] == '#' && std::strchr("EPBHGF", file[at + 1])) {
                kind = file[at + 1] == 'E' ? 'e' : file[at + 1];
                break;
            }
            if (at >= file.size()) {
                r.problems.push_back("no #E");
                return r;
            }
            if (i >= 58) {
                kind = 't';
                break;
            }
            if (isLead(static_cast<unsigned char>(file[at]))) {
                if (i == 57) {
                    kind = 't';
                    break;
                }
                i += 2;
            } else {
                i += 1;
            }
        }
        if (kind == 't' && closingMarkAt(file, pos + i)) i += 2;
        if (kind == 'n' || kind == 'e' || kind == 't') {
            DisplayLine d;
            d.text = file.substr(pos, i);
            d.brokenByLength = kind == 't';
            d.commands = pending;
            pending.clear();
            r.lines.push_back(d);
            pos += i;
            if (kind == 'n') pos += 2;
            if (kind == 'e') return r;
            continue;
        }
        // A command: it must begin a line and have no text before it on that line.
        if (i != 0) r.problems.push_back("command after text on one line");
        if (pos < 2 || file.compare(pos - 2, 2, "\r\n") != 0)
            r.problems.push_back("command not at the start of a line");
        if (pending.count(kind)) r.problems.push_back(std::string("two #") + kind + " before one line");
        if (kind == 'F') {
            if (file.compare(pos + 2, 2, "\r\n") != 0) r.problems.push_back("#F without CR LF");
            pending[kind] = "";
            pos += 4;
            continue;
        }
        size_t q1 = file.find('"', pos + 2);
        size_t q2 = q1 == std::string::npos ? q1 : file.find('"', q1 + 1);
        size_t eol = file.find("\r\n", pos);
        if (q2 == std::string::npos || q2 > eol) {
            r.problems.push_back(std::string("#") + kind + " without a quoted name on its line");
            return r;
        }
        std::string arg = file.substr(q1 + 1, q2 - q1 - 1);
        if (arg.empty() || arg.size() > 31) r.problems.push_back("argument of 0 or over 31 bytes");
        if (file.compare(q2 + 1, 2, "\r\n") != 0) r.problems.push_back("no CR LF after the name");
        pending[kind] = arg;
        pos = q2 + 3;
    }
}

std::string utf8Of(const std::string& game) { return gameTextToUtf8(game.data(), static_cast<int>(game.size())); }

class StoryMedia : public ::testing::Test {
protected:
    static std::string sys() { return kMedia + "/SYS"; }
    static ReadScript script(int n) {
        fs::path p = findNoCase(sys(), scriptName(n));
        return p.empty() ? ReadScript{} : readLikeTheEngine(readFile(p));
    }
};

TEST_F(StoryMedia, EveryScriptTheChaptersAndReplaysPlayExists) {
    std::vector<int> names;
    for (const Played& p : chapterScripts()) names.push_back(p.file);
    names.insert(names.end(), std::begin(kReplayScripts), std::end(kReplayScripts));
    for (int n : names) EXPECT_FALSE(findNoCase(sys(), scriptName(n)).empty()) << scriptName(n);
}

TEST_F(StoryMedia, EveryScriptReadsCleanlyWithinTheWindowLimits) {
    std::error_code ec;
    int count = 0;
    for (const auto& e : fs::directory_iterator(sys(), ec)) {
        std::string name = lower(e.path().filename().string());
        if (name.size() != 10 || name.rfind("tx", 0) != 0) continue;
        ++count;
        std::string bytes = readFile(e.path());
        ReadScript r = readLikeTheEngine(bytes);
        for (const std::string& p : r.problems) ADD_FAILURE() << name << ": " << p;
        ASSERT_FALSE(r.lines.empty()) << name;
        EXPECT_LE(r.lines.size(), 8192u) << name;
        for (const DisplayLine& d : r.lines) {
            // Each source line is meant as one display line: none is split by the limit.
            EXPECT_FALSE(d.brokenByLength) << name << ": " << utf8Of(d.text);
            EXPECT_LE(d.text.size(), 60u) << name;
        }
        // CR LF line ends only: a lone CR or LF would show as a character.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << name;
            }
            if (bytes[i] == '\r') {
                EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << name;
            }
        }
    }
    EXPECT_GT(count, 150);
}

TEST_F(StoryMedia, ChoicesEndWithTheirOptionLines) {
    std::string systemMenu;
    toGameText("【系统菜单】", systemMenu);
    for (const Played& p : chapterScripts()) {
        if (!p.choice) continue;
        ReadScript r = script(p.file);
        SCOPED_TRACE(scriptName(p.file));
        // The options sit on the last `choice` lines above the empty line that "#E" ends,
        // option 0 (the system menu) first; at least one line of text asks the question.
        ASSERT_GE(r.lines.size(), static_cast<size_t>(p.choice) + 2);
        EXPECT_TRUE(r.lines.back().text.empty());
        size_t first = r.lines.size() - 1 - static_cast<size_t>(p.choice);
        EXPECT_EQ(r.lines[first].text, systemMenu);
        for (size_t k = first; k + 1 < r.lines.size(); ++k) {
            EXPECT_FALSE(r.lines[k].text.empty()) << "option " << k - first;
            EXPECT_TRUE(r.lines[k].commands.empty()) << "a command on option " << k - first;
        }
        // All of them stay inside the 18-line band together with the question.
        EXPECT_FALSE(r.lines[first - 1].text.empty());
    }
}

TEST_F(StoryMedia, NamesOnlyWhereThePartnersNameIsGiven) {
    std::set<int> partner;
    for (const Played& p : chapterScripts())
        if (p.partnerName) partner.insert(p.file);
    for (const Played& p : chapterScripts()) {
        ReadScript r = script(p.file);
        bool hasName = false;
        for (const DisplayLine& d : r.lines) hasName |= d.text.find("#N") != std::string::npos;
        // Played with name type 0, "#N" would cut the line short.
        if (!partner.count(p.file)) {
            EXPECT_FALSE(hasName) << scriptName(p.file);
        }
    }
    for (int f : partner) {
        bool hasName = false;
        for (const DisplayLine& d : script(f).lines) hasName |= d.text.find("#N") != std::string::npos;
        EXPECT_TRUE(hasName) << scriptName(f);
    }
}

TEST_F(StoryMedia, PicturesMusicAndVoicesTheScriptsNameExist) {
    std::error_code ec;
    int voices = 0;
    for (const auto& e : fs::directory_iterator(sys(), ec)) {
        std::string name = lower(e.path().filename().string());
        if (name.rfind("tx", 0) != 0) continue;
        for (const DisplayLine& d : readLikeTheEngine(readFile(e.path())).lines) {
            for (const auto& [kind, arg] : d.commands) {
                if (kind == 'G' || kind == 'H') {
                    EXPECT_FALSE(findNoCase(kMedia + "/GRP", arg).empty()) << name << ": " << arg;
                }
                if (kind == 'B') {
                    EXPECT_FALSE(findNoCase(kMedia + "/BGM", arg).empty()) << name << ": " << arg;
                }
                if (kind == 'P') {
                    ++voices;
                    fs::path v = findNoCase(kMedia + "/PCM", arg);
                    ASSERT_FALSE(v.empty()) << name << ": " << arg;
                    mediagen::WavInfo info;
                    std::string bytes = readFile(v);
                    ASSERT_TRUE(mediagen::parseWav(bytes, info)) << arg;
                    EXPECT_EQ(info.format.bits, 16);
                    // A spoken line, not a click: at least a third of a second.
                    EXPECT_GT(info.dataBytes / info.blockAlign, static_cast<uint32_t>(info.format.rate / 3)) << arg;
                    EXPECT_FALSE(d.text.empty()) << name << ": a voice needs its line";
                }
            }
        }
    }
    EXPECT_GE(voices, 20);
}

// Every character of the sources comes back from the game text unchanged, and the embedded
// font can draw it: the generator's table and the font step agree.
TEST(StoryText, SourcesSurviveTheCodePageAndHaveGlyphs) {
    auto face = platform::FontFace::fromStaticMemory(platform::kEmbeddedFontData, platform::kEmbeddedFontSize);
    ASSERT_TRUE(face);
    std::vector<std::string> errors;
    std::vector<std::string> texts;
    for (const mediagen::StoryScript& s : mediagen::readStorySources(kStory, errors))
        for (const mediagen::StoryLine& l : s.lines)
            if (l.kind == mediagen::StoryLineKind::Text) texts.push_back(l.text);
    for (const mediagen::StoryText& t : mediagen::readStoryTexts(kTexts, errors)) texts.push_back(t.text);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_GT(texts.size(), 500u);
    std::set<char16_t> missing;
    for (const std::string& utf8 : texts) {
        std::string game;
        EXPECT_TRUE(toGameText(utf8, game)) << utf8;
        EXPECT_EQ(utf8Of(game), utf8);
        std::u16string wide;
        ASSERT_TRUE(toWideText(game.data(), static_cast<int>(game.size()), wide));
        for (char16_t c : wide) {
            EXPECT_FALSE(c >= 0xE000 && c <= 0xF8FF) << "an unassigned user-area code in " << utf8;
            if (c > 0x20 && !face->hasGlyph(c)) missing.insert(c);
        }
    }
    std::string list;
    for (char16_t c : missing) list += std::to_string(static_cast<int>(c)) + " ";
    EXPECT_TRUE(missing.empty()) << "no glyph for code points " << list;
}

// ---- The generator's own rules ----

TEST(StoryText, OneDisplayLineFollowsTheBreakingRules) {
    std::string mark, wide;
    toGameText("。", mark);
    toGameText("夜", wide);
    struct Case {
        std::string line;
        bool fits;
    } cases[] = {
        {std::string(58, 'a'), true},
        {std::string(59, 'a'), false},
        {std::string(58, 'a') + mark, true},          // closing mark at byte 58: 60 bytes
        {std::string(57, 'a') + mark, true},          // closing mark at byte 57: 59 bytes
        {std::string(57, 'a') + wide, false},         // a character at 57 moves on
        {std::string(58, 'a') + mark + "b", false},   // anything after the mark is a new line
        {"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(mediagen::fitsOneDisplayLine(c.line), c.fits) << c.line.size();
}

TEST(StoryText, SourceMistakesAreReported) {
    fs::path dir = fs::temp_directory_path() / "velmor_story_src_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "ch1.txt") << "== tx1000\n#G GCITY.bmp\n#P\n#P\nline\n"
                                   << "夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜夜\n"
                                   << "a #G inside\n== tx1000\n";
    std::vector<std::string> errors;
    auto scripts = mediagen::readStorySources(dir.string(), errors);
    ASSERT_EQ(scripts.size(), 2u);
    for (const auto& s : scripts) mediagen::encodeScript(s, errors);
    auto has = [&](const std::string& what) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(has("quoted file name"));
    EXPECT_TRUE(has("two commands of one kind"));
    EXPECT_TRUE(has("longer than one display line"));
    EXPECT_TRUE(has("command marker inside text"));
    EXPECT_TRUE(has("written twice"));
    fs::remove_all(dir);
}

TEST(StoryText, TextsHeaderRefusesMissingAndOverlongTexts) {
    std::vector<std::string> errors;
    auto texts = mediagen::readStoryTexts(kTexts, errors);
    ASSERT_TRUE(errors.empty());
    std::string header = mediagen::storyTextsHeader(texts, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_NE(header.find("kSceneCaptions"), std::string::npos);
    for (auto& t : texts)
        if (t.key == "chapter.3") t.text = "这是一个非常非常长的章节名字";
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](auto& t) { return t.key == "car.7.5"; }), texts.end());
    errors.clear();
    mediagen::storyTextsHeader(texts, errors);
    auto has = [&](const std::string& what) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(has("chapter.3 is longer"));
    EXPECT_TRUE(has("car.7.5 is missing"));
}

}  // namespace

namespace {

// The names the generator lists for the file check are the files the scripts ask for, and
// each is in the tree (music as the copies the save folder is filled from).
TEST(StoryNames, EveryListedFileIsInTheTree) {
    std::vector<std::string> errors;
    auto names = mediagen::storyFileNames(mediagen::readStorySources(kStory, errors));
    ASSERT_TRUE(errors.empty());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "SYS/tx6330.txt") != names.end());
    for (const std::string& n : names) {
        size_t slash = n.find('/');
        ASSERT_NE(slash, std::string::npos) << n;
        EXPECT_FALSE(findNoCase(kMedia + "/" + n.substr(0, slash), n.substr(slash + 1)).empty()) << n;
    }
}

}  // namespace

namespace {

// The generated header compiles and carries the texts: one caption per block of the
// chapters, every text decoding back to its source.
TEST(StoryTextsHeader, TablesHoldTheSourceTexts) {
    std::vector<std::string> errors;
    std::map<std::string, std::string> source;
    for (const auto& t : mediagen::readStoryTexts(kTexts, errors)) source[t.key] = t.text;
    EXPECT_EQ(std::size(media_texts::kSceneCaptions), 7u + 10 + 9 + 10 + 7 + 4);
    for (const auto& c : media_texts::kSceneCaptions) {
        std::string key = "caption." + std::to_string(c.chapter) + "." + std::to_string(c.resumePoint);
        EXPECT_EQ(utf8Of(c.place) + " | " + utf8Of(c.situation), source[key]) << key;
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(utf8Of(media_texts::kChapterLabels[i]), source["chapter." + std::to_string(i + 1)]);
    EXPECT_EQ(utf8Of(media_texts::kCourseNames[1]), "羽田－大黑");
    EXPECT_EQ(utf8Of(media_texts::kRecordCourseNames[6]), "七曲１");
    EXPECT_EQ(utf8Of(media_texts::kCarDescriptions[7][4]), source["car.7.5"]);
    EXPECT_EQ(std::string(media_texts::kPartnerName2).size(), 4u);
    EXPECT_EQ(utf8Of(media_texts::kPartnerName2), "阿杰");
}

}  // namespace
