// Stand-ins for the story screens and the media location until they are built. Each
// function moves to its real file when its part of the story lands.
#include <string>

#include "l10n/virtual_drive.h"
#include "render/surfaces.h"
#include "shell/game_state.h"
#include "shell/standin_screen.h"
#include "story/chapter_flow.h"
#include "story/media_paths.h"
#include "story/system_menu.h"
#include "story/text_window.h"
#include "story/title_menu.h"

int titleMenu() {
    std::vector<StandInChoice> choices;
    for (int chapter = 1; chapter <= 6; ++chapter) {
        choices.push_back({"Chapter " + std::to_string(chapter), 10 + chapter});
    }
    choices.push_back({"Continue (the loaded slot)", 2});
    choices.push_back({"Free play", 3});
    choices.push_back({"Quit", 1});
    return standInScreen("Title menu (stand-in)",
                         "The title menu is not built yet; these choices give its result codes.",
                         choices, 1);
}

int systemMenu() {
    return standInScreen("System menu (stand-in)", "The system menu is not built yet.",
                         {{"Return to the story", 0}, {"Quit to the title", 1}}, 0);
}
