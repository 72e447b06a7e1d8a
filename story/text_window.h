// The scenario text window: lines scroll up through a band over the scene picture, the reader
// steps through them with down, reads back with up and hides the text with button 2; and the
// choice cursor shown over the last lines of a script.
#pragma once

#include "core/game_state.h"

struct Surface;
struct ScriptLine;

// Creates and releases the two 640 x 480 work surfaces of the text display: the scene
// picture and the saved screen. A new start of the program releases them too.
int createWorkSurfaces();
void releaseWorkSurfaces();

// The current scene picture and the copy of the screen with its text (kept for a choice).
Surface* backgroundSurface();
Surface* savedScreenSurface();

// Layout of the band.
inline constexpr int kLinePitch = 24;
inline constexpr int kBandTop = 24;
inline constexpr int kBandBottom = 456;  // first row below the band
inline constexpr int kTextX = 24;
inline constexpr int kTextHeight = 20;
inline constexpr int kScrollStepMs = 20;
inline constexpr int kBandLines = 19;    // lines read back before the top of the band

// Draws a new line below the band and scrolls it in (three steps of 8 pixels, 20 ms each).
void showLine(const char* text, int length, Surface* textLayer, Surface* compositeSurface);
// Draws an earlier line above the band and scrolls it in from the top.
void scrollBack(const char* text, int length, Surface* textLayer, Surface* compositeSurface);

// The reading loop of one block; returns once every line has been shown.
void playBlock(ScriptLine* lines, int count);

// Why a choice ended without an option.
enum class ChoiceStop {
    Quit = -1,   // the player quit to the title from the system menu
    Loaded = 0,  // a slot was loaded from the system menu
};

// What a choice came to: the option chosen, or why none was.
struct Choice {
    Choice(int chosen) : option(chosen) {}
    Choice(ChoiceStop why) : stop(why) {}
    bool stopped() const { return option <= 0; }

    int option = 0;                      // 1 .. count - 1; 0 when the choice stopped
    ChoiceStop stop = ChoiceStop::Quit;  // why it stopped
};

// The choice over the last lines of a script played with clear-after 0. count is 3, 4 or 6.
Choice chooseOption(int count);
