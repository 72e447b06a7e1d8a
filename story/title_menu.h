// The title menu with its chapter, load and extras pages.
#pragma once

// What titleMenu returns. Any other code ends the game as Quit does.
enum class TitleCode {
    Quit = 1,
    Continue = 2,  // a save slot has been loaded into game.story
    FreePlay = 3,
    // Chapter 1-6 from its beginning.
    Chapter1 = 11,
    Chapter2 = 12,
    Chapter3 = 13,
    Chapter4 = 14,
    Chapter5 = 15,
    Chapter6 = 16,
};

// The code that starts chapter 1-6; the chapter a code starts, 0 for a code that starts none.
TitleCode chapterCode(int chapter);
int chapterOf(TitleCode code);

TitleCode titleMenu();

// The music file of a title music index: 0-11 "BGM000.wav".."BGM011.wav", 12 (and anything
// else) "BGM020.wav".
const char* titleMusicName(int musicIndex);

// True when all six chapters are finished (free play and the extras are open).
bool allChaptersFinished();
