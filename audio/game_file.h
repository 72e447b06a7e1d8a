// Opening the game's files by their game paths ("@:\SE\SE10.WAV"): the virtual drive
// resolves the folder, and a name that differs only in case from the file on disk is found
// all the same (the game's own names mix "BGM020.wav" and "BGM020.WAV").
#pragma once

#include <cstdio>
#include <string>

// The native path of an existing file for a game path, or empty.
std::string findGameFile(const char* path);
// Opens a game file for reading (binary); none when it cannot be found or opened.
std::FILE* openGameFile(const char* path);
