// The race loop: countdown, fixed-step frames, the pause menu, the finish and the replay.
#pragma once

#include "race/race_records.h"
#include "race/race_services.h"

// What runRace returns.
enum RaceOutcome {
    kRaceAborted = 0,  // quit from the pause menu, or the time ran out
    kRaceFirst = 1,
    kRaceNotFirst = 2,  // finished, but not first
};
int runRace(RaceRecord& race);

// The pause menu's rows, and what pauseMenu returns.
enum PauseChoice { kPauseGoOn = 0, kPauseQuit = 1 };
// Every frame: opens the menu on Escape; kPauseQuit when the player chose to quit the race.
int pauseMenu();
void countdownSequence(RaceRecord& race);
void finishSequence(RaceRecord& race);
// The read-outs the HUD shows that the race itself depends on: the race time digits (and
// the time-over abort at 1000 seconds) and the player's rank.
void updateRaceTime();
void updateRank(RaceRecord& race);
// Draws one race frame (course event, course, cars, HUD or ending sign, a sign).
void drawRaceFrame(RaceRecord& race, const RaceSign* sign);
