// The title menu with its chapter, load and extras pages.
#pragma once

// What titleMenu returns. Any other code ends the game as kTitleQuit does.
enum TitleCode {
    kTitleQuit = 1,
    kTitleContinue = 2,  // a save slot has been loaded into game.story
    kTitleFreePlay = 3,
    kTitleChapter1 = 11,  // 11-16: chapter 1-6 from its beginning
    kTitleChapter6 = 16,
};

int titleMenu();

// The music file of a title music index: 0-11 "BGM000.wav".."BGM011.wav", 12 (and anything
// else) "BGM020.wav".
const char* titleMusicName(int musicIndex);

// True when all six chapters are finished (free play and the extras are open).
bool allChaptersFinished();
