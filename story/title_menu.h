// The title menu: returns 1 quit, 2 a slot was loaded, 3 free play, 11-16 chapter 1-6.
#pragma once

int titleMenu();

// The music file of a title music index: 0-11 "BGM000.wav".."BGM011.wav", 12 (and anything
// else) "BGM020.wav".
const char* titleMusicName(int musicIndex);

// True when all six chapters are finished (free play and the extras are open).
bool allChaptersFinished();
