// The story's menus around a race session (pre-race menu, tuning screen, system menu), as
// the race asks for them. The program installs them: platform::Install<RaceMenus>.
#pragma once

#include "race/race_services.h"

RaceMenus& storyRaceMenus();
