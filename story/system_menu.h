// The in-story system menu (return, save, load, quit to the title), opened from a choice and
// from the pre-race menu.
#pragma once

// 0 back to the story, 1 quit to the title, 2 a slot has been loaded into game.story.
int systemMenu();
