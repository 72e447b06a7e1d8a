// One story chapter from a resume point: 1 a slot was loaded inside the chapter (dispatch
// again on the chapter now in the story state), 0 finished, -1 quit to the title.
#pragma once

int runChapter(int chapter, int resumePoint);
