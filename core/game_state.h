// The one process-wide record of the game: plain fields, no behaviour. Every screen reads
// and writes it directly; it lives for the whole run.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/screen.h"

struct SoundBuffer;  // one loaded or streaming sound

struct ViewRect {
    int x = 0, y = 0, width = platform::kScreenWidth, height = platform::kScreenHeight;
};

struct GameState {
    // Screen and the settings chosen in the settings dialog.
    int screenWidth = 0;
    int screenHeight = 0;
    int viewSizeOption = 1;        // 1 full, 2 480 x 360, anything else 320 x 240
    int displayQualityOption = 1;  // 2 selects the second model set
    int smoothDisplayOption = 0;
    int cacheOption = 0;
    ViewRect view;                 // the 3D view inside the screen

    // Start-up.
    int startAborted = 0;
    int firstRun = 0;
    int mediaDriveIndex = 25;
    int saveDriveIndex = 25;

    // Story position and what is kept across stories.
    StoryState story{};
    ExtrasRecord extras{};

    // Pacing and input.
    uint32_t frameDeadline = 0;
    platform::JoystickCaps joystickCaps;
    bool joystickPresent = false;
    platform::TimerId musicTimer = 0;

    // Menus and free play.
    int musicIndex = 12;  // 0-11 "BGM000.wav".."BGM011.wav", 12 "BGM020.wav"
    int freeCourse = 0;
    int freeCar = 0;
    int slotUsed[12] = {};  // refreshed by every drawing of the slot list
    // Rows the menus remember between visits; the load row is shared by the title menu
    // and the system menu.
    int chapterRow = 0, loadRow = 0, extrasRow = 0, saveRow = 0;

    // Buffers that outlive a single screen.
    SoundBuffer* voiceBuffer = nullptr;
    SoundBuffer* menuSounds[3] = {};  // cursor move, confirm, refusal
};

extern GameState game;

