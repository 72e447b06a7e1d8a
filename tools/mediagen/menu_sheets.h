// The menus' pictures with their words: the canvases of the title menu, the system menu, the
// pre-race menu and the tuning screen, their label and list sheets (normal and highlighted
// forms, marks, pips), the pause menu sheet, the picture page; and the story's scene
// pictures. Regions are exactly where the game copies them from (menuSheetRegions lists
// them for the tests).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mediagen {

// (path relative to the media folder, file bytes): SYS/sys01 .. sys06, sys08 .. sys10,
// sys13 .. sys15, sys19.
std::vector<std::pair<std::string, std::string>> menuPictures();
// GRP/S001 .. S012.
std::vector<std::pair<std::string, std::string>> scenePictures();

// Words the pictures could not show whole since the last call (label_text.h).
std::vector<std::string> takeLabelFailures();

// A region of a sheet that carries a label or mark; `highlightOf` names the region of the
// same sheet with the normal form when this one is a highlighted form (else empty).
struct SheetRegion {
    std::string picture;  // "SYS/sys09.bmp"
    int x = 0, y = 0, w = 0, h = 0;
    std::string what;
    int normalX = -1, normalY = -1;  // the normal form of a highlighted region
};
std::vector<SheetRegion> menuSheetRegions();

}  // namespace mediagen
