// The main window made fit for a desktop: no input method, a captioned window centred on
// the work area.
#pragma once

void disableInputMethod();
// Places the window with a client area of width x height, captioned, centred on the work
// area (the top-left corner when the work area is smaller).
void placeMainWindow(int x, int y, int width, int height);
