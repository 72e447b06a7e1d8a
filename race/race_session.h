// A race session from a menu: free play (freePlay 1) or a story race (freePlay 0, story
// course 0-9).
#pragma once

// What raceSession returns.
enum class SessionResult {
    Left = -1,  // free play: back to the title; story: quit to the title
    Loaded = 0,  // a saved game was loaded from the system menu
    Won = 1,
    NotFirst = 2,  // finished, but not first
};

SessionResult raceSession(int freePlay, int storyCourse);
