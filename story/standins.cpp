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
