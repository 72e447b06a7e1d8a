// A race session from a menu: free play (freePlay 1) or a story race (freePlay 0, story
// course 0-9). Returns -1 left, 0 a saved game was loaded, 1 won, 2 finished not first.
#pragma once

int raceSession(int freePlay, int storyCourse);
