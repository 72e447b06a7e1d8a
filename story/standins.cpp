// Stand-ins for the story screens and the media location until they are built. Each
// function moves to its real file when its part of the story lands.
#include <string>

#include "l10n/virtual_drive.h"
#include "render/surfaces.h"
#include "shell/game_state.h"
#include "shell/standin_screen.h"
#include "story/chapter_flow.h"
#include "story/media_paths.h"
#include "story/text_window.h"

int runChapter(int chapter, int resumePoint) {
    return standInScreen("Chapter " + std::to_string(chapter) + " from block " +
                             std::to_string(resumePoint) + " (stand-in)",
                         "The story chapters are not built yet.",
                         {{"Finish the chapter", 0}, {"Quit to the title", -1}}, -1);
}
