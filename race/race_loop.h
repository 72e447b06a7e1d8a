// The race loop: countdown, fixed-step frames, the pause menu, the finish and the replay.
#pragma once

#include "race/race_records.h"
#include "race/race_services.h"

// A race, its replay when won, the time-over picture when the time ran out.
RaceOutcome runRace(RaceRecord& race);

// Every frame: opens the menu on Escape; PauseChoice::Quit when the player chose to quit the
// race.
PauseChoice pauseMenu();
void countdownSequence(RaceRecord& race);
void finishSequence(RaceRecord& race);
// The read-outs the HUD shows that the race itself depends on: the race time digits (and
// the time-over abort at 1000 seconds) and the player's rank.
void updateRaceTime();
void updateRank(RaceRecord& race);
// Draws one race frame (course event, course, cars, HUD or ending sign, a sign).
void drawRaceFrame(RaceRecord& race, const RaceSign* sign);
