// The services the race uses when nothing else is installed.
#include "race/race_services.h"

namespace {

// No menus: a session without the story's menus leaves at once.
class NoRaceMenus final : public RaceMenus {
public:
    int preRaceMenu(int, int, int&, int&) override { return 1; }
    void tuningScreen() override {}
    int systemMenu() override { return 0; }
};

RaceServices g_standIns;
RaceServices* g_services = &g_standIns;
}  // namespace

template <>
RaceMenus& platform::Service<RaceMenus>::fallback() {
    static NoRaceMenus none;
    return none;
}

RaceServices& raceServices() { return *g_services; }
void setRaceServices(RaceServices* services) { g_services = services ? services : &g_standIns; }
