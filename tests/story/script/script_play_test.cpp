// Scripts played through the test host: the text scrolls through the band over the scene
// picture, down reads on, up reads back, button 2 hides the text, the choice cursor moves and
// confirms, voices and music start from their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "script_stage.h"
#include "core/input.h"
#include "render/surfaces.h"
#include "story/script_engine.h"

namespace {

using platform::Key;
using stage::cellsInSlot;

// Colour of the scene picture; pixel checks compare against it after on565.
constexpr uint32_t kScene = 0x305030;
// Colour of the square inside the cursor mark picture sys07.bmp, which markAt looks for.
constexpr uint32_t kMark = 0xFF0000;

// Line i of the long script has i + 1 letters, so a band row tells which line it shows.
std::vector<std::string> countedLines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(std::string(static_cast<size_t>(i) + 1, 'M'));
    return lines;
}

TEST(ScriptPlay, ShortBlocksShowWithoutInput) {
    struct Case {
        const char* text;
        std::vector<int> lastSlots;  // cells of band rows 16 and 17
    } cases[] = {
        {"#T\r\nMMM#E", {0, 3}},
        {"#T\r\nMM\r\nMMMM#E", {2, 4}},
    };
    for (const auto& c : cases) {
        stage::Stage s;
        ASSERT_TRUE(s.ready);
        s.put("SYS/tx9000.txt", c.text);
        // The arguments after the file are clear-after 0 and name type 0. Both short blocks fit
        // the band at once, so the script returns without polling.
        auto ended = s.host.run([] { runScript("tx9000.txt", 0, 0); });
        EXPECT_FALSE(ended.has_value()) << c.text << ": waited for input";
        EXPECT_EQ(s.host.input().polls(), 0u);
        // 'MMM#E' has no CR LF, so 'MMM' itself is the last line and row 16 stays empty; in the
        // second case 'MM' and 'MMMM' fill rows 16 and 17.
        EXPECT_EQ(cellsInSlot(s.frame(), 16), c.lastSlots[0]) << c.text;
        EXPECT_EQ(cellsInSlot(s.frame(), 17), c.lastSlots[1]) << c.text;
    }
}

TEST(ScriptPlay, DownReadsOnAndUpReadsBack) {
    struct Case {
        const char* name;
        int down, up, downAgain;
        int top, bottom;  // lines shown in band rows 0 and 17 (-1: empty)
    } cases[] = {
        {"two lines at once, then one per poll of down", 19, 0, 0, 3, 20},
        {"up brings back line k - 19 at the top", 19, 1, 0, 2, 19},
        {"down after up shows the line that left", 19, 1, 1, 3, 20},
        {"line 0 cannot come back", 17, 3, 0, 1, 18},
        {"up repeats while held", 19, 2, 0, 1, 18},
    };
    for (const auto& c : cases) {
        stage::Stage s;
        ASSERT_TRUE(s.ready);
        s.put("GRP/SCENE.bmp", stage::bmp(640, 480, kScene));
        auto lines = countedLines(26);
        // The scene is named 'scene.BMP' though the file is 'SCENE.bmp'; the pixel checks below
        // pass only if the picture is found despite the case.
        lines.insert(lines.begin(), "#G \"scene.BMP\"");
        s.put("SYS/tx9001.txt", stage::script(lines));
        // Queued in order: down for c.down polls, then up, then down again. The 26 lines outlast
        // this input, so the run ends with the script still waiting.
        s.host.input().hold({Key::Down}, c.down).hold({Key::Up}, c.up).hold({Key::Down}, c.downAgain);
        auto ended = s.host.run([] { runScript("tx9001.txt", 1, 0); });
        EXPECT_TRUE(ended.has_value()) << c.name;
        EXPECT_EQ(cellsInSlot(s.frame(), 0), c.top + 1) << c.name;
        EXPECT_EQ(cellsInSlot(s.frame(), 17), c.bottom + 1) << c.name;
        // Above and below the band the scene picture is untouched.
        EXPECT_EQ(s.frame().at(320, 10), stage::on565(kScene)) << c.name;
        EXPECT_EQ(s.frame().at(320, 470), stage::on565(kScene)) << c.name;
    }
}

TEST(ScriptPlay, ButtonTwoHidesTheTextAndButtonOneDoesNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<Key, int>> steps;  // Key::Count: nothing held
        bool textShown;
        int bottom;
    } cases[] = {
        {"held: the scene alone", {{Key::X, 2}}, false, 0},
        {"pressed again: the text comes back", {{Key::X, 2}, {Key::Count, 2}, {Key::X, 2}, {Key::Count, 2}}, true, 2},
        {"button 1 reads nothing on", {{Key::Enter, 5}}, true, 2},
    };
    for (const auto& c : cases) {
        stage::Stage s;
        ASSERT_TRUE(s.ready);
        s.put("GRP/SCENE.bmp", stage::bmp(640, 480, kScene));
        auto lines = countedLines(5);
        lines.insert(lines.begin(), "#G \"SCENE.bmp\"");
        s.put("SYS/tx9002.txt", stage::script(lines));
        for (auto [key, polls] : c.steps) {
            if (key == Key::Count) {
                s.host.input().release(polls);
            } else {
                s.host.input().hold({key}, polls);
            }
        }
        s.host.run([] { runScript("tx9002.txt", 1, 0); });
        bool anyText = false;
        // Any white pixel in the 18 band rows counts as text shown.
        for (int slot = 0; slot < 18; ++slot) anyText = anyText || cellsInSlot(s.frame(), slot) > 0;
        EXPECT_EQ(anyText, c.textShown) << c.name;
        if (c.textShown) {
            EXPECT_EQ(cellsInSlot(s.frame(), 17), c.bottom) << c.name;
        }
    }
}

TEST(ScriptPlay, NameTypesInTheShownLine) {
    // Cells count half-width units, one per byte. With 'MM' + name + 'MMMM', the 4-byte type-4
    // name gives 2 + 4 + 4 = 10 and the 2-byte type-1 name gives 8. Type 0's zero bytes end the
    // line after 'MM', which is 2 cells.
    const std::pair<int, int> cases[] = {{0, 2}, {4, 10}, {1, 8}};  // name type, cells shown
    for (auto [type, cells] : cases) {
        stage::Stage s;
        ASSERT_TRUE(s.ready);
        s.put("SYS/tx9003.txt", "#T\r\nMM#NMMMM#E");
        s.host.run([type] { runScript("tx9003.txt", 0, type); });
        EXPECT_EQ(cellsInSlot(s.frame(), 17), cells) << "name type " << type;
    }
}

TEST(ScriptPlay, ClearAfterFadesTheTextAwayOrKeepsTheScreen) {
    for (int clearAfter : {0, 1}) {
        stage::Stage s;
        ASSERT_TRUE(s.ready);
        s.put("GRP/SCENE.bmp", stage::bmp(640, 480, kScene));
        s.put("SYS/tx9004.txt", "#T\r\n#G \"SCENE.bmp\"\r\nMMM\r\nMMMMM#E");
        s.host.run([clearAfter] { runScript("tx9004.txt", clearAfter, 0); });
        // Clear-after 1 leaves row 17 empty once the block is done; clear-after 0 keeps 'MMMMM',
        // five cells.
        EXPECT_EQ(cellsInSlot(s.frame(), 17), clearAfter ? 0 : 5);
        if (!clearAfter) {
            // The saved screen is the screen with its text.
            Surface* screen = primarySurface();
            Surface* saved = savedScreenSurface();
            uint8_t* a = lockSurface(screen);
            uint8_t* b = lockSurface(saved);
            // Compares pitch × 480 bytes, every row of both surfaces, so the saved copy must match
            // the screen throughout.
            EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(surfacePitch(screen)) * 480), 0);
            unlockSurface(saved);
            unlockSurface(screen);
        }
    }
}

TEST(ScriptPlay, AMissingScriptPlaysNothing) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    // Counted before the run: a missing script must present no frame, poll no input and not wait.
    const uint64_t before = s.host.window().presentedCount();
    auto ended = s.host.run([] { runScript("tx9999.txt", 1, 0); });
    EXPECT_FALSE(ended.has_value());
    EXPECT_EQ(s.host.window().presentedCount(), before);
    EXPECT_EQ(s.host.input().polls(), 0u);
}

TEST(ScriptPlay, TheVoiceStartsBeforeThePictureFadesInAndKeepsPlaying) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    s.put("GRP/SCENE.bmp", stage::bmp(640, 480, kScene));
    s.put("PCM/V9005A.WAV", stage::voice(2000));
    s.put("SYS/tx9005.txt", stage::script({"#G \"SCENE.bmp\"", "#P \"v9005a.wav\"", "MMM"}));
    s.capture.clear();
    s.host.run([] { runScript("tx9005.txt", 0, 0); });
    // The fade alone takes 26 steps of 10 ms; the voice is heard from its first step.
    ASSERT_GE(s.capture.frames(), 44100u * 260 / 1000);
    // The first 20 ms of the capture, 882 frames at 44100 Hz, already peak above 1000. So the
    // voice started before the fade, whose 26 steps need at least the 11466 frames checked above.
    EXPECT_GT(wavfix::peak(s.capture.samples(), 0, 44100 * 20 / 1000), 1000);
    EXPECT_TRUE(soundPlaying(game.voiceBuffer));
    EXPECT_EQ(s.frame().at(320, 10), stage::on565(kScene));
}

TEST(ScriptPlay, AMissingVoiceIsSilentAndEndsTheLastOne) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    s.put("PCM/V1.WAV", stage::voice(2000));
    s.put("SYS/tx9006.txt", stage::script({"#P \"V1.WAV\"", "one", "#P \"NONE.WAV\"", "two"}));
    // One down poll reads on past 'two', whose voice command names a file that does not exist.
    s.host.input().hold({Key::Down}, 1);
    s.capture.clear();
    s.host.run([] { runScript("tx9006.txt", 0, 0); });
    // The failed load leaves voiceBuffer null, and the last 4410 frames of the capture, 100 ms at
    // 44100 Hz, are silent.
    EXPECT_EQ(game.voiceBuffer, nullptr);
    EXPECT_EQ(wavfix::peak(s.capture.samples(), s.capture.frames() - 4410, s.capture.frames()), 0);
}

TEST(ScriptPlay, EffectsShareTheVoiceBuffer) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    s.put("SE/SE18.wav", stage::voice(500));
    s.put("PCM/V1.WAV", stage::voice(500));
    playVoice("V1.WAV");
    SoundBuffer* voice = game.voiceBuffer;
    ASSERT_NE(voice, nullptr);
    // Effects use game.voiceBuffer too: 'se18.WAV', found as SE/SE18.wav despite the case, takes
    // the buffer and plays.
    playEffect("se18.WAV");
    EXPECT_NE(game.voiceBuffer, nullptr);
    EXPECT_TRUE(soundPlaying(game.voiceBuffer));
    // An effect whose file is missing leaves the buffer null, as a missing voice does.
    playEffect("MISSING.WAV");
    EXPECT_EQ(game.voiceBuffer, nullptr);
}

TEST(ScriptPlay, ReadingBackOverAMusicLineDoesNotRestartTheMusic) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    wavfix::Wave track;
    track.data = wavfix::sine16(44100 * 3, 2, 220, 44100, 8000);
    s.put("VELMOR-ZH/BGM003.WAV", track.bytes());
    auto lines = countedLines(26);
    lines.insert(lines.begin() + 20, "#B \"BGM003.WAV\"");
    s.put("SYS/tx9007.txt", stage::script(lines));
    // Once the music runs its file goes: starting it again would find nothing and stop it.
    bool removed = false;
    // The first frame after music slot 0 opens removes the track, so any second start of the music
    // would fail.
    s.host.window().onFrame = [&](const platform::CapturedFrame&) {
        if (!removed && musicSlot(0).open) {
            std::filesystem::remove(s.folder.file("VELMOR-ZH/BGM003.WAV"));
            removed = true;
        }
    };
    s.host.input().hold({Key::Down}, 19).hold({Key::Up}, 1).hold({Key::Down}, 1);
    s.host.run([] { runScript("tx9007.txt", 1, 0); });
    // Cleared here because removed, captured by reference, is destroyed before s and its host
    // window.
    s.host.window().onFrame = nullptr;
    EXPECT_TRUE(removed);
    EXPECT_TRUE(musicSlot(0).open);
    EXPECT_EQ(cellsInSlot(s.frame(), 17), 21);
}

TEST(ScriptPlay, AnOverlayLiesOverTheSceneWithItsBlackLeftOut) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    constexpr uint32_t kCar = 0xE0E020;
    s.put("GRP/SCENE.bmp", stage::bmp(640, 480, kScene));
    // Black everywhere but a square at the top left.
    s.put("GRP/HCAR.bmp", stage::bmp(640, 480, 0x000000, 100, kCar));
    s.put("SYS/tx9008.txt", stage::script({"#G \"SCENE.bmp\"", "MM", "#H \"HCAR.bmp\"", "MMM"}));
    s.host.run([] { runScript("tx9008.txt", 0, 0); });
    // Inside the 100-pixel square the overlay's colour shows; at x 320 the overlay's black is left
    // out and the scene shows through.
    EXPECT_EQ(s.frame().at(50, 10), stage::on565(kCar));
    EXPECT_EQ(s.frame().at(320, 10), stage::on565(kScene));
    // The overlay came with the second line, and both lines are over the new scene.
    EXPECT_EQ(cellsInSlot(s.frame(), 16), 2);
    EXPECT_EQ(cellsInSlot(s.frame(), 17), 3);
}

TEST(ScriptPlay, TheFadeCommandFadesTheMusicOut) {
    // Every volume of the fade, with no pause between its steps (read once it has ended).
    struct RecordedFade final : MusicFadeObserver {
        // stepMs 0 removes the pause between fade steps, and volumeSet records each volume in
        // order.
        std::vector<int32_t> volumes;
        uint32_t stepMs() override { return 0; }
        void volumeSet(int32_t volume) override { volumes.push_back(volume); }
    } fade;
    // Installed before the stage is built, so the fade the script starts reports to this observer.
    platform::Install<MusicFadeObserver> installFade(fade);
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    wavfix::Wave track;
    track.data = wavfix::sine16(44100 * 3, 2, 220, 44100, 8000);
    s.put("VELMOR-ZH/BGM001.WAV", track.bytes());
    s.put("SYS/tx9009.txt", stage::script({"#B \"BGM001.WAV\"", "one", "two", "#F", "three"}));
    // Two lines show at once; one down poll reaches 'three', which carries '#F'.
    s.host.input().hold({Key::Down}, 1);
    s.host.run([] { runScript("tx9009.txt", 0, 0); });
    // Waits for the fade to end before its recorded volumes are read.
    joinMusicFade();
    // The fade ran its steps down to -4200 and then silenced the music.
    EXPECT_NE(std::find(fade.volumes.begin(), fade.volumes.end(), -4200), fade.volumes.end());
    // The fade silences the music but leaves slot 0 open.
    EXPECT_TRUE(musicSlot(0).open);
}

// A choice script of four rows: the system-menu row and three options above the empty last line.
void putChoice(stage::Stage& s) {
    s.put("GRP/SCENE.bmp", stage::bmp(640, 480, kScene));
    // A 64 × 64 black mark picture with a 24-pixel square of kMark at its top left.
    s.put("SYS/sys07.bmp", stage::bmp(64, 64, 0x000000, 24, kMark));
    s.put("SYS/tx9010.txt",
          stage::script({"#G \"SCENE.bmp\"", "Which way?", "MENU", "M", "MM", "MMM"}));
}

bool markAt(const platform::CapturedFrame& frame, int row) {
    // True when x 12 at row + 12 has the mark colour and x 30 does not, so a wider area of that
    // colour does not count as the mark.
    return frame.at(12, row + 12) == kMark && frame.at(30, row + 12) != kMark;
}

TEST(ChooseOption, TheCursorMovesWithWrapAndConfirms) {
    struct Case {
        const char* name;
        std::vector<Key> moves;
        int result;
    } cases[] = {
        {"down twice", {Key::Down, Key::Down}, 2},
        {"up from the menu row wraps to the last", {Key::Up}, 3},
        {"five downs come round to the first option", {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down}, 1},
    };
    for (const auto& c : cases) {
        stage::Stage s;
        ASSERT_TRUE(s.ready);
        putChoice(s);
        s.host.input().hold({Key::Down}, 4);  // reads the options in
        s.host.input().release(1);
        // Each move is held for two polls yet counts once, so a held key moves the cursor one row
        // per press.
        for (Key k : c.moves) s.host.input().hold({k}, 2).release(1);
        s.host.input().hold({Key::Enter}, 1);
        // -2 stays if chooseOption never returns.
        int result = -2;
        auto ended = s.host.run([&] {
            runScript("tx9010.txt", 0, 0);
            result = chooseOption(4).option;
        });
        EXPECT_FALSE(ended.has_value()) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // The choice fades the text away to the scene.
        EXPECT_EQ(cellsInSlot(s.frame(), 17), 0) << c.name;
        // At x 12, y 420 the scene colour shows, with no mark left over it.
        EXPECT_EQ(s.frame().at(12, 408 + 12), stage::on565(kScene)) << c.name;
    }
}

TEST(ChooseOption, HidingTheTextDoesNotLeaveASecondCursor) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    putChoice(s);
    s.host.input().hold({Key::Down}, 4).release(1);
    // Two single downs put the cursor on option 2, whose 'MM' line sits in row 15.
    s.host.input().hold({Key::Down}, 1).release(1).hold({Key::Down}, 1).release(1);
    // Button 2 hides the text, and the second press brings it back.
    s.host.input().hold({Key::X}, 2).release(2).hold({Key::X}, 1).release(1);
    s.host.run([] {
        runScript("tx9010.txt", 0, 0);
        chooseOption(4);
    });
    // Only one mark is drawn, at y 384; none is left at y 336.
    EXPECT_TRUE(markAt(s.frame(), 384));
    EXPECT_FALSE(markAt(s.frame(), 336));
    EXPECT_EQ(cellsInSlot(s.frame(), 15), 2);
}

TEST(ChooseOption, BackFromTheSystemMenuTheChoiceStartsAgainOnTheMenuRow) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    putChoice(s);
    s.host.input().hold({Key::Down}, 4).release(1);
    // The menu row opens the system menu; its first item returns to the story.
    s.host.input().hold({Key::Enter}, 1).release(2).hold({Key::Enter}, 1).release(2);
    // Back from the menu the cursor is on the menu row again, so one down and Enter choose option
    // 1.
    s.host.input().hold({Key::Down}, 1).release(1).hold({Key::Enter}, 1);
    int result = -2;
    auto ended = s.host.run([&] {
        runScript("tx9010.txt", 0, 0);
        result = chooseOption(4).option;
    });
    EXPECT_FALSE(ended.has_value());
    EXPECT_EQ(result, 1);
}

TEST(ChooseOption, WithoutTheMarkPictureTheChoiceStillWorks) {
    stage::Stage s;
    ASSERT_TRUE(s.ready);
    putChoice(s);
    // With sys07.bmp gone there is no mark to draw, yet one down from the menu row still returns
    // 1.
    std::filesystem::remove(s.folder.file("SYS/sys07.bmp"));
    s.host.input().hold({Key::Down}, 4).release(1).hold({Key::Down}, 1).release(1).hold({Key::Enter}, 1);
    int result = -2;
    s.host.run([&] {
        runScript("tx9010.txt", 0, 0);
        result = chooseOption(4).option;
    });
    EXPECT_EQ(result, 1);
}

TEST(WaitRelease, ReturnsOnceDirectionsAndButtonsAreUp) {
    stage::Stage s;
    // What the screen acted on is let go control by control; Escape is still held.
    s.host.input()
        .hold({Key::Down, Key::X, Key::Left, Key::Escape}, 1)
        .hold({Key::X, Key::Left, Key::Escape}, 2)
        .hold({Key::Left, Key::Escape}, 1)
        .hold({Key::Escape}, 4);
    s.host.run([] {
        InputState acted{};
        pollInput(acted);
        // pollInput takes the first state, then waitMoveReleased polls until down, X and left are
        // all up. Two polls still hold X, one holds left and the fifth has only Escape, so it
        // returns after five polls in all.
        waitMoveReleased();
    });
    // Escape is not among the controls it waits for.
    EXPECT_EQ(s.host.input().polls(), 5u);
}

}  // namespace
