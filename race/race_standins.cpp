// The screens around a race that the story owns: the pre-race menu, tuning screen and
// system menu (the records screen is in records_screen.cpp). (The course is loaded
// in course_assets.cpp; the pause menu, time-over picture and music are in race_screens.cpp.)
#include "race/race_services.h"
#include "shell/game_state.h"
#include "story/info_screens.h"
#include "story/system_menu.h"

int RaceServices::preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType) {
    return ::preRaceMenu(freePlay, storyCourse, courseId, carType);
}
void RaceServices::tuningScreen() { ::tuningScreen(); }
int RaceServices::systemMenu() { return ::systemMenu(); }

namespace {
RaceServices g_standIns;
RaceServices* g_services = &g_standIns;
}  // namespace

RaceServices& raceServices() { return *g_services; }
void setRaceServices(RaceServices* services) { g_services = services ? services : &g_standIns; }
