/*
 * Adapts the story's free menu functions to the RaceMenus interface. Each override forwards to the
 * global function of the same name, and storyRaceMenus hands out one shared instance.
 */
#include "story/race_menus.h"

#include "story/info_screens.h"
#include "story/save_slots.h"
#include "story/script_engine.h"

namespace {

class StoryRaceMenus final : public RaceMenus {
public:
    PreRaceChoice preRaceMenu(int freePlay, int storyCourse, int& courseId, int& carType) override {
        return ::preRaceMenu(freePlay, storyCourse, courseId, carType);
    }
    void tuningScreen() override { ::tuningScreen(); }
    SystemMenuResult systemMenu() override { return ::systemMenu(); }
    // A picture shown for the race has no text layer, so the scene alone is faded in.
    void showPicture(const char* name) override { ::showPicture(name, nullptr); }
};

}  // namespace

RaceMenus& storyRaceMenus() {
    static StoryRaceMenus menus;
    return menus;
}
