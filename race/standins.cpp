// Stand-ins for the race until its set-up, loop and records land.
#include "race/race_session.h"
#include "race/race_tables.h"
#include "shell/standin_screen.h"

int raceSession(int freePlay, int storyCourse) {
    std::string title = freePlay ? "Free play race (stand-in)"
                                 : "Story race " + std::to_string(storyCourse) + " (stand-in)";
    return standInScreen(title, "The race is not built yet.",
                         {{"Win the race", 1}, {"Finish second", 2}, {"Leave", -1}}, -1);
}

int buildEngineCurves() { return 1; }
void buildTrigTables() {}
void setDefaultRecords() {}
