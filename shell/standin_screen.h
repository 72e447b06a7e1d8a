// A plain screen for the parts of the game that are not built yet: it says what it stands
// in for, lists its choices and returns the code of the one the player picks (Up/Down to
// move, Enter/Z/C to pick, X/Escape for the back code). It runs its own input loop like
// every screen, so the main flow can be played through it.
#pragma once

#include <string>
#include <vector>

struct StandInChoice {
    std::string label;
    int code;
};

int standInScreen(const std::string& title, const std::string& note,
                  const std::vector<StandInChoice>& choices, int backCode);

// Fills the screen with one colour and presents it (stand-in for the display's clear).
void standInPresentBlack();
