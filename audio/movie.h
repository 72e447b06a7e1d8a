// The opening movie: its pictures in the 480 x 360 area at (80, 60) of the 640 x 480 screen
// at the movie's own rate, its sound through a sound device of its own (the game's device
// does not exist yet when the opening plays). Enter skips; the quit message stops, closes
// and ends the program; a missing or unreadable file is skipped silently.
#pragma once

// Shows the movie once per run; returns when it has ended, was skipped or could not be
// opened. Later calls do nothing.
void playMovie(const char* path);
// 1 when the file could be opened, 0 otherwise (the movie is then skipped).
int openMovie(const char* path);
// Plays the open movie to its end. 0 when it ended or was skipped, 1 on a failure.
int playMovieAndWait();
void stopMovie();   // harmless when nothing is open
void closeMovie();  // harmless when nothing is open

// 0 not yet shown, 1 shown, 2 finished.
int movieOpeningState();
bool movieOpen();
// Puts the player back as it is when the program starts (tests run many "programs").
void resetMoviePlayer();
