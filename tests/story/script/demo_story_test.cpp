// The generated demo story through the engine: every script breaks into exactly the display
// lines its source has, every command names a file of the tree, and a scene with its text
// and the choice cursor is saved as story_scene.png (VELMOR_DEMO_DIR or the working folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chapter_recorder.h"
#include "l10n/text_bridge.h"
#include "render/surfaces.h"
#include "script_stage.h"
#include "story/script_engine.h"

namespace fs = std::filesystem;

namespace {

const std::string kMedia = VELMOR_MEDIA_DIR;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder)) names.insert(lower(e.path().filename().string()));
    return names;
}

TEST(DemoStory, EveryScriptBreaksIntoItsSourceLinesAndNamesFilesOfTheTree) {
    const auto pictures = namesIn(kMedia + "/GRP");
    const auto voices = namesIn(kMedia + "/PCM");
    const auto music = namesIn(kMedia + "/BGM");
    int scripts = 0;
    for (const auto& e : fs::directory_iterator(kMedia + "/SYS")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("tx", 0) != 0) continue;
        ++scripts;
        const std::string bytes = readFileBytes(e.path().string());
        const size_t start = bytes.find("#T\r\n");
        ASSERT_NE(start, std::string::npos) << name;
        // Text lines of the file: every CR LF line that is not a command, and the empty one
        // before "#E".
        int textLines = 1;
        for (size_t at = start + 4, next; (next = bytes.find("\r\n", at)) != std::string::npos; at = next + 2) {
            if (bytes[at] != '#') ++textLines;
        }
        // "#N" stands for up to four bytes.
        LoadedScript loaded = expandScript(bytes.data(), bytes.size(), 4);
        std::vector<ScriptLine> lines(kMaxScriptLines);
        const char* block = loaded.begin() + start + 4;
        const int count = buildLineTable(block, loaded.end(), lines.data(), kMaxScriptLines);
        EXPECT_EQ(count, textLines) << name << ": a line does not stay one display line";
        for (int k = 0; k < count; ++k) {
            const ScriptLine& l = lines[k];
            auto expectIn = [&](const std::set<std::string>& names, int pending, const char* file) {
                EXPECT_TRUE(!pending || names.count(lower(file)) == 1) << name << " " << file;
            };
            expectIn(pictures, l.picturePending, l.pictureFile);
            expectIn(pictures, l.overlayPending, l.overlayFile);
            expectIn(voices, l.voicePending, l.voiceFile);
            expectIn(music, l.musicPending, l.musicFile);
        }
    }
    EXPECT_GT(scripts, 100);
}

TEST(DemoStory, TheSecondPartnerNameIsTheLocalizedOne) {
    const std::string texts = readFileBytes(std::string(VELMOR_TEXT_SOURCES) + "/texts.txt");
    const std::string key = "name.partner2 = ";
    const size_t at = texts.find(key);
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + key.size();
    std::string name;
    ASSERT_TRUE(toGameText(texts.substr(from, texts.find_first_of("\r\n", from) - from), name));
    LoadedScript s = expandScript("#N", 2, 2);
    EXPECT_EQ(std::string(s.begin(), s.end()), name);
}

// Walks every chapter with every option, every ending, and both ends of chapter 4's last race.
TEST(DemoStory, TheChaptersPlayEveryScriptOfTheTreeAndNoOther) {
    std::set<std::string> played;
    int threeWay = 0;
    auto walk = [&](int chapter, int resume, int option, SessionResult raceResult, auto&& setUp) {
        chapters::Recording r;
        r.recorder.alwaysOption = option;
        r.recorder.threeWayOption = threeWay;
        r.recorder.raceResult = raceResult;
        setUp();
        EXPECT_EQ(runChapter(chapter, resume), ChapterResult::Finished) << chapter << " option " << option;
        for (const auto& entry : r.recorder.log) {
            if (entry.rfind("text ", 0) == 0 || entry.rfind("ask ", 0) == 0) {
                std::string name = entry.substr(entry.find(' ') + 1);
                played.insert(lower(name.substr(0, name.find(' '))));
            }
        }
    };
    auto nothing = [] {};
    for (threeWay = 1; threeWay <= 2; ++threeWay)
        for (int chapter = 1; chapter <= 5; ++chapter)
            for (int option = 1; option <= 3; ++option) walk(chapter, 0, option, SessionResult::Won, nothing);
    threeWay = 0;
    walk(4, 22, 1, SessionResult::NotFirst, nothing);
    for (int option = 1; option <= 5; ++option)
        for (int boost : {0, 1})
            for (int bond : {1, 2}) {
                walk(6, 0, option, SessionResult::Won, [&] {
                    game.story.bond = bond;
                    chapters::current()->boost = boost;
                });
            }
    std::set<std::string> scripts;
    for (const auto& name : namesIn(kMedia + "/SYS"))
        if (name.rfind("tx", 0) == 0) scripts.insert(name);
    for (const auto& name : played) EXPECT_TRUE(scripts.count(name)) << name << " is not in the tree";
    for (const auto& name : scripts) EXPECT_TRUE(played.count(name)) << name << " is never played";
}

TEST(DemoStory, AChoiceSceneWithItsTextAndCursor) {
    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    useProgramFolder(kMedia + "/");
    ASSERT_EQ(startDisplay2D(), 1);
    prepareBlends(1);
    ASSERT_EQ(createWorkSurfaces(), 1);
    ASSERT_TRUE(initSoundDevice());
    host.window().keepFrames = 1;
    // Read every line in, then put the cursor on the first option.
    host.input().hold({platform::Key::Down}, 40).release(1).hold({platform::Key::Down}, 1).release(1);
    host.run([] {
        runScript("tx1010.txt", 0, 0);
        chooseOption(4);
    });
    const auto& frame = host.window().frames().back();
    std::string dir = std::getenv("VELMOR_DEMO_DIR") ? std::getenv("VELMOR_DEMO_DIR") : ".";
    EXPECT_TRUE(platform::writePng(dir + "/story_scene.png", frame));
    // The options sit on the cursor rows, the mark on the first option.
    for (int slot = 13; slot <= 16; ++slot) EXPECT_GT(stage::cellsInSlot(frame, slot), 0) << slot;
    EXPECT_NE(game.voiceBuffer, nullptr);
    releaseSound(game.voiceBuffer);
    game.voiceBuffer = nullptr;
    releaseWorkSurfaces();
    releaseSoundDevice();
    releaseDisplay();
}

}  // namespace

namespace {

// The end of chapter 1 with the game's own steps (the race is taken as won): its last script
// is read through, the chapter's end picture comes up and the chapter counts as finished.
TEST(DemoStory, TheEndOfChapterOneOnTheGamesOwnSteps) {
    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    useProgramFolder(kMedia + "/");
    ASSERT_EQ(startDisplay2D(), 1);
    prepareBlends(1);
    ASSERT_EQ(createWorkSurfaces(), 1);
    ASSERT_TRUE(initSoundDevice());
    host.window().keepFrames = 1;
    struct RaceWon final : GameChapterActions {
        SessionResult raceSession(int, int) override { return SessionResult::Won; }
    } actions;
    platform::Install<ChapterActions> installed(actions);
    host.input().hold({platform::Key::Down}, 40);
    std::optional<ChapterResult> result;
    auto ended = host.run([&] { result = runChapter(1, 21); });
    EXPECT_FALSE(ended.has_value());
    EXPECT_EQ(result, ChapterResult::Finished);
    EXPECT_EQ(game.extras.chapterProgress[0], 2);
    const auto& frame = host.window().frames().back();
    std::string dir = std::getenv("VELMOR_DEMO_DIR") ? std::getenv("VELMOR_DEMO_DIR") : ".";
    EXPECT_TRUE(platform::writePng(dir + "/story_chapter_end.png", frame));
    DibImage* end = loadDib((kMedia + "/GRP/S010.bmp").c_str());
    ASSERT_NE(end, nullptr);
    for (auto [x, y] : {std::pair{320, 240}, std::pair{100, 400}, std::pair{600, 20}})
        EXPECT_EQ(frame.at(x, y), stage::on565(end->colourAt(x, y))) << x << "," << y;
    freeDib(end);
    releaseSound(game.voiceBuffer);
    game.voiceBuffer = nullptr;
    cancelMusicFade();
    closeStream(0);
    releaseWorkSurfaces();
    releaseSoundDevice();
    releaseDisplay();
}

}  // namespace
