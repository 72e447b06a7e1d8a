// The race loop: countdown, fixed-step frames, the pause menu, the finish and the replay.
#pragma once

#include "race/race_records.h"
#include "race/race_services.h"

// 0 aborted, 1 finished first, 2 finished but not first.
int runRace(RaceRecord& race);
// Every frame: 1 when the player chose to quit the race.
int pauseMenu();
void countdownSequence(RaceRecord& race);
void finishSequence(RaceRecord& race);
// The read-outs the HUD shows that the race itself depends on: the race time digits (and
// the time-over abort at 1000 seconds) and the player's rank.
void updateRaceTime();
void updateRank(RaceRecord& race);
// Draws one race frame (course event, course, cars, HUD or ending sign, a sign).
void drawRaceFrame(RaceRecord& race, const RaceSign* sign);
