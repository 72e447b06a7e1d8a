// Story scenes as the player sees them: the scene picture a script shows, its last lines in
// the text window (height 20 at x 24, 24 pixels apart, the newest at y 432) and, for a
// choice, the cursor mark on option 1. Writes story_<script>.png into VELMOR_DEMO_DIR (or
// the working folder) to look at; checks that every line of every script fits the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "l10n/text_bridge.h"
#include "platform/testhost/test_host.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/draw_text.h"
#include "render/surfaces.h"
#include "tools/mediagen/story_scripts.h"

namespace fs = std::filesystem;

namespace {

const std::string kMedia = VELMOR_GENERATED_MEDIA;
const std::string kStory = VELMOR_STORY_SOURCES;

const mediagen::StoryScript* find(const std::vector<mediagen::StoryScript>& all, const std::string& name) {
    for (const auto& s : all)
        if (s.name == name) return &s;
    return nullptr;
}

TEST(StoryScreen, EveryLineFitsTheScreenInTheGameFont) {
    std::vector<std::string> errors;
    auto scripts = mediagen::readStorySources(kStory, errors);
    GameFont* font = createGameFont(20, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, "System");
    ASSERT_NE(font, nullptr);
    for (const auto& s : scripts) {
        for (const auto& l : s.lines) {
            if (l.kind != mediagen::StoryLineKind::Text) continue;
            std::string game;
            toGameText(l.text, game);
            // "#N" shows as a two-character name.
            for (size_t at = game.find("#N"); at != std::string::npos; at = game.find("#N", at))
                game.replace(at, 2, "WWWW");
            EXPECT_LE(24 + measureGameText(font, game.data(), static_cast<int>(game.size())), 640)
                << s.name << ": " << l.text;
        }
    }
    releaseGameFont(font);
}

TEST(StoryScreen, ScenesWithTheirText) {
    std::vector<std::string> errors;
    auto scripts = mediagen::readStorySources(kStory, errors);
    platform::TestHost host;
    ASSERT_EQ(startDisplay2D(), 1);
    prepareBlends(1);
    std::string dir = std::getenv("VELMOR_DEMO_DIR") ? std::getenv("VELMOR_DEMO_DIR") : ".";
    struct Scene {
        const char* script;
        int options;  // 0: no choice
    } scenes[] = {{"tx1110.txt", 4}, {"tx6060.txt", 6}, {"tx4310.txt", 0}, {"tx6270.txt", 0}};
    for (const Scene& scene : scenes) {
        const mediagen::StoryScript* s = find(scripts, scene.script);
        ASSERT_NE(s, nullptr) << scene.script;
        std::string picture = "GPA.bmp";
        std::vector<std::string> lines;
        for (const auto& l : s->lines) {
            if (l.kind == mediagen::StoryLineKind::Picture) picture = l.arg;
            if (l.kind == mediagen::StoryLineKind::Text) lines.push_back(l.text);
        }
        lines.push_back("");  // the empty line before "#E"
        Surface* screen = loadBmpSurface((kMedia + "/GRP/" + picture).c_str());
        ASSERT_NE(screen, nullptr) << picture;
        size_t first = lines.size() > 18 ? lines.size() - 18 : 0;
        for (size_t k = first; k < lines.size(); ++k) {
            std::string game;
            toGameText(lines[k], game);
            drawText(screen, 20, 24, 432 - 24 * static_cast<int>(lines.size() - 1 - k), game.c_str());
        }
        if (scene.options) {
            Surface* marks = loadBmpSurface((kMedia + "/SYS/sys07.bmp").c_str());
            ASSERT_NE(marks, nullptr);
            int option1 = 408 - 24 * (scene.options - 2);
            copySurfaceRect(screen, 0, option1, marks, 0, 0, 24, 24, 1);
            releaseSurface(marks);
        }
        crossFade(primarySurface(), 0, 0, screen, 0, 0, 640, 480, 10, 1);
        std::string name = std::string(scene.script).substr(0, 6);
        EXPECT_TRUE(platform::writePng(dir + "/story_" + name + ".png", host.window().frames().back()));
        releaseSurface(screen);
    }
    releaseDisplay();
}

}  // namespace
