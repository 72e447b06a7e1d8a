// A race session from a menu: free play (freePlay 1) or a story race (freePlay 0, story
// course 0-9).
#pragma once

// What raceSession returns.
enum SessionResult {
    kSessionLeft = -1,  // free play: back to the title; story: quit to the title
    kSessionLoaded = 0,  // a saved game was loaded from the system menu
    kSessionWon = 1,
    kSessionNotFirst = 2,  // finished, but not first
};

int raceSession(int freePlay, int storyCourse);
