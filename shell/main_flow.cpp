/*
 * Runs the game from its first idle turn to the end. mainFlow drives each step through the
 * FlowScreens service, which falls back to GameFlowScreens, whose methods forward to the free
 * functions of the same names. The steps share the global game state: locateMediaAndSaveFolder can
 * set game.startAborted, the options dialog decides whether play starts, and startUpInitialise
 * decides whether the title loop runs. The title loop runs chapters and free play until the player
 * quits. Every path out of mainFlow destroys the main window, and teardown runs whenever the
 * display and sound device were started.
 */
#include "shell/main_flow.h"

#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/media_paths.h"
#include "core/pacing.h"
#include "l10n/window_adapt.h"
#include "platform/screen.h"
#include "platform/window/window.h"
#include "race/race_session.h"
#include "race/race_tables.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "render/display3d.h"
#include "render/options_dialog.h"
#include "render/surfaces.h"
#include "story/chapter_flow.h"
#include "story/save_files.h"
#include "story/save_folder_setup.h"
#include "story/text_window.h"
#include "story/title_menu.h"

using platform::kScreenHeight;
using platform::kScreenWidth;

// Each override forwards to the free function of the same name; runOptionsDialog turns the
// dialog's nonzero result into true.
void GameFlowScreens::initJoystick() { ::initJoystick(); }
void GameFlowScreens::disableInputMethod() { ::disableInputMethod(); }
void GameFlowScreens::locateMediaAndSaveFolder() { ::locateMediaAndSaveFolder(); }
void GameFlowScreens::enumerateDisplayDrivers() { ::enumerateDisplayDrivers(); }
bool GameFlowScreens::runOptionsDialog() { return ::runOptionsDialog() != 0; }
void GameFlowScreens::placeMainWindow(int x, int y, int width, int height) { ::placeMainWindow(x, y, width, height); }
void GameFlowScreens::playOpening() { ::playOpening(); }
void GameFlowScreens::startDisplay3D() { ::startDisplay3D(); }
void GameFlowScreens::prepareBlends(int allowMmx) { ::prepareBlends(allowMmx); }
void GameFlowScreens::initSoundDevice() { ::initSoundDevice(); }
bool GameFlowScreens::startUpInitialise() { return ::startUpInitialise(); }
void GameFlowScreens::teardown() { ::teardown(); }
void GameFlowScreens::readExtrasFile() { ::readExtrasFile(); }
void GameFlowScreens::writeExtrasFile() { ::writeExtrasFile(); }
void GameFlowScreens::setDefaultRecords() { ::setDefaultRecords(); }
TitleCode GameFlowScreens::titleMenu() { return ::titleMenu(); }
ChapterResult GameFlowScreens::runChapter(int chapter, int resumePoint) {
    return ::runChapter(chapter, resumePoint);
}
SessionResult GameFlowScreens::raceSession(int freePlay, int storyCourse) {
    return ::raceSession(freePlay, storyCourse);
}

// The instance get() returns when no other FlowScreens is installed; as a function-local static it
// is built on first use and lives until the program ends.
template <>
FlowScreens& platform::Service<FlowScreens>::fallback() {
    static GameFlowScreens screens;
    return screens;
}

// Option 1 is the whole screen. Option 2 is 480 x 360 and any other value is 320 x 240, both
// centred in 640 x 480: (640 - 480) / 2 = 80 and (480 - 360) / 2 = 60.
void setViewRect(int viewSizeOption) {
    switch (viewSizeOption) {
        case 1:
            game.view = {0, 0, kScreenWidth, kScreenHeight};
            break;
        case 2: game.view = {80, 60, 480, 360}; break;
        default: game.view = {160, 120, 320, 240}; break;
    }
}

namespace {

// Runs chapters from the story state while one ends with a slot (of possibly another chapter)
// loaded inside the story.
void chapterDispatch(FlowScreens& s, int chapter, int resumePoint) {
    // Runs the loaded chapter from the loaded resume point that the load left in game.story. It
    // stops on any result but Loaded, or when that chapter is outside 1 to 6.
    for (;;) {
        if (s.runChapter(chapter, resumePoint) != ChapterResult::Loaded) return;
        chapter = game.story.chapter;
        resumePoint = game.story.resumePoint;
        if (chapter < 1 || chapter > 6) return;
    }
}

// Returns when the player quits from the title menu.
void titleLoop(FlowScreens& s) {
    for (;;) {
        // This runs each time before the title menu, so the extras changed by the last chapter or
        // session are written before the player can quit.
        s.writeExtrasFile();
        const TitleCode code = s.titleMenu();
        if (code == TitleCode::Continue) {
            int chapter = game.story.chapter;
            // A Continue with no chapter from 1 to 6 in the story state ends the title loop, just
            // as Quit does.
            if (chapter < 1 || chapter > 6) return;
            chapterDispatch(s, chapter, game.story.resumePoint);
        } else if (const int chapter = chapterOf(code)) {
            game.story.resumePoint = 0;
            chapterDispatch(s, chapter, 0);
        } else if (code == TitleCode::FreePlay) {
            // Free play runs session after session until one ends with Left.
            while (s.raceSession(1, 0) != SessionResult::Left) {
            }
        } else {
            return;  // TitleCode::Quit and any unknown code
        }
    }
}

}  // namespace

void mainFlow() {
    FlowScreens& s = platform::Service<FlowScreens>::get();
    auto& window = platform::windowSystem();
    s.initJoystick();
    s.disableInputMethod();
    s.locateMediaAndSaveFolder();
    // An aborted search for the media or save folder ends the game before any display, sound or
    // dialog is set up.
    if (game.startAborted) {
        window.destroy();
        return;
    }
    s.enumerateDisplayDrivers();
    // False means the player left the settings dialog; nothing has been started yet, so only the
    // window is destroyed.
    if (!s.runOptionsDialog()) {
        window.destroy();
        return;
    }
    game.screenWidth = kScreenWidth;
    game.screenHeight = kScreenHeight;
    s.placeMainWindow(0, 0, kScreenWidth, kScreenHeight);
    // The settings dialog had the keyboard; give it back to the game's window.
    window.raise();
    window.setCursorVisible(true);
    s.playOpening();
    setViewRect(game.viewSizeOption);
    s.startDisplay3D();
    s.prepareBlends(1);
    s.initSoundDevice();
    // When start-up fails, the extras and the title loop are skipped, but teardown still runs.
    if (s.startUpInitialise()) {
        s.readExtrasFile();
        s.setDefaultRecords();
        titleLoop(s);
        // One last write keeps whatever the final pass of the title loop changed.
        s.writeExtrasFile();
    }
    s.teardown();
    window.destroy();
}

void playOpening() {
    // Any failure skips the rest of the opening. Without the 2D display nothing is drawn; without
    // the background surface the display is released at once.
    if (!startDisplay2D()) return;
    prepareBlends(1);
    OwnedSurface background(createSurface(kScreenWidth, kScreenHeight, 1));
    if (!background) {
        releaseDisplay();
        return;
    }
    drawBmpFile(buildMediaPath(kSystemFolder, "BG.bmp"), background, 0, 0, 0, 0, 0, 0);
    // Fades from the current screen to BG.bmp, plays OP.avi, then fades to the same surface filled
    // with 0.
    crossFade(primarySurface(), 0, 0, background, 0, 0, kScreenWidth, kScreenHeight, 100, 1);
    playMovie(buildMediaPath(kSystemFolder, "OP.avi"));
    fillSurface(background, 0);
    crossFade(primarySurface(), 0, 0, background, 0, 0, kScreenWidth, kScreenHeight, 100, 1);
    // The surface is released before the display it was drawn for.
    background.reset();
    releaseDisplay();
}

bool startUpInitialise() {
    // When the engine curves cannot be built, nothing else is set up and the game does not run.
    if (!buildEngineCurves()) return false;
    initJoystick();
    buildTrigTables();
    createWorkSurfaces();
    startMusicTimer(refillTick);
    game.menuSounds[0] = loadWave(buildMediaPath(kSoundEffectFolder, "SE10.WAV"));
    game.menuSounds[1] = loadWave(buildMediaPath(kSoundEffectFolder, "SE12.WAV"));
    game.menuSounds[2] = loadWave(buildMediaPath(kSoundEffectFolder, "SE11.WAV"));
    // Every buffer of the flip chain black.
    for (int i = 0; i < 3; ++i) {
        // Three fills with a present after the first two, so the third fill stays unpresented.
        fillSurface(primarySurface(), 0);
        if (i < 2) presentFrame();
    }
    // A fresh story state, with 10 unspent points to begin with.
    game.story = StoryState{};
    game.story.unspentPoints = 10;
    return true;
}

void teardown() {
    cancelMusicFade();
    releaseSound(game.voiceBuffer);
    // Each sound pointer in game is set to null after release, so game holds no released sound.
    game.voiceBuffer = nullptr;
    closeStream(0);
    for (auto*& sound : game.menuSounds) {
        releaseSound(sound);
        sound = nullptr;
    }
    releaseWorkSurfaces();
    // The music timer, started in startUpInitialise with refillTick, stops before the sound device
    // is released.
    stopMusicTimer();
    releaseSoundDevice();
}
