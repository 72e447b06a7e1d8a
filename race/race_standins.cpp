// Stand-ins for the screens around a race that are not built yet (the records screen, the
// pre-race and system menus). (The course is loaded in course_assets.cpp; the pause menu,
// time-over picture and music are in race_screens.cpp.)
#include <string>

#include "race/race_services.h"
#include "shell/game_state.h"
#include "shell/standin_screen.h"

int RaceServices::preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType) {
    courseId = freePlay ? 20 + game.freeCourse : storyCourse;
    carType = freePlay ? game.freeCar : 0;
    std::string title = freePlay ? "Free play: course " + std::to_string(courseId - 20)
                                 : "Story race " + std::to_string(storyCourse);
    return standInScreen(title + " (stand-in pre-race menu)",
                         "The pre-race menu is not built yet.",
                         {{"Race", 0}, {"Solo run", 2}, {"Car settings", 3}, {"Back", 1}}, 1);
}
void RaceServices::tuningScreen() {}
int RaceServices::systemMenu() {
    return standInScreen("System menu (stand-in)", "The system menu is not built yet.",
                         {{"Back to the race menu", 0}, {"Quit to the title", 1}}, 0);
}
void RaceServices::showRecordsScreen(int, int, int, int) {}

namespace {
RaceServices g_standIns;
RaceServices* g_services = &g_standIns;
}  // namespace

RaceServices& raceServices() { return *g_services; }
void setRaceServices(RaceServices* services) { g_services = services ? services : &g_standIns; }
