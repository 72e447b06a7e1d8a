/*
 * Holds a 5 x 7 block font as strings of '#' and ' ' and turns text into quads through a
 * MeshBuilder. glyphRows finds a character's rows and falls back to the last entry, a blank space.
 * addText places glyphs left to right, centred on x 0, and merges each row's runs of lit cells
 * into one rectangle: a panel, or a textured face when a texture is given. An optional first pass
 * draws a near-black shadow offset right and down and set slightly behind.
 */
#include "tools/mediagen/glyphs.h"

#include <cstring>

namespace mediagen {

namespace {

// One character with its seven rows, each five characters wide.
struct Glyph {
    char c;
    const char* rows[7];
};

// Only these characters have shapes: lowercase and letters such as C, L or W fall back to blank.
const Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

}  // namespace

// Linear search that returns the first matching entry.
const char* const* glyphRows(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    // The last entry is the space, so unknown characters come out blank.
    return kGlyphs[sizeof kGlyphs / sizeof kGlyphs[0] - 1].rows;
}

void addText(MeshBuilder& mb, const std::string& text, float cell, Colour colour, bool shadow,
             float yOffset, const std::string& texture) {
    // Each glyph advances six cells (five wide plus a gap), and the trailing gap is left out:
    // "GO!" at cell 1 is 3 * 6 - 1 = 17 wide, starting at x -8.5.
    const float advance = 6 * cell;
    const float width = static_cast<float>(text.size()) * advance - cell;
    const float left = -width / 2;
    // The top edge sits 3.5 cells above yOffset, so the seven rows are centred on it.
    const float top = 3.5f * cell + yOffset;
    // Pass 0 is the shadow and runs only when shadow is set; pass 1 draws the letters.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        Colour c = pass == 0 ? Colour{0x101018, 255} : colour;
        // The shadow moves 0.35 cell right and 0.35 cell down, and sits at z 0.01, behind letters
        // that face -z.
        float dx = pass == 0 ? cell * 0.35f : 0, dy = pass == 0 ? -cell * 0.35f : 0;
        float z = pass == 0 ? 0.01f : 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char* const* rows = glyphRows(text[i]);
            float gx = left + static_cast<float>(i) * advance;
            for (int r = 0; r < 7; ++r) {
                // One quad per run of lit cells keeps the models small.
                int x = 0;
                // Runs are merged: the row "#  ##" gives two quads, covering cells 0 to 1 and 3 to
                // 5.
                while (x < 5) {
                    if (rows[r][x] != '#') {
                        ++x;
                        continue;
                    }
                    int run = x;
                    while (run < 5 && rows[r][run] == '#') ++run;
                    float x0 = gx + static_cast<float>(x) * cell + dx, x1 = gx + static_cast<float>(run) * cell + dx;
                    // Row r's top edge is r cells below the glyph's top.
                    float y1 = top - static_cast<float>(r) * cell + dy, y0 = y1 - cell;
                    if (pass == 1 && !texture.empty()) {
                        // Each row takes its seventh of the picture in v, with u fixed at 0.5, so
                        // each letter shows the picture's central column from top to foot.
                        float v0 = static_cast<float>(r) / 7, v1 = static_cast<float>(r + 1) / 7;
                        mb.face({{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}},
                                {{0.5f, v0}, {0.5f, v0}, {0.5f, v1}, {0.5f, v1}}, Paint{c, texture});
                    } else {
                        // The shadow pass always uses untextured panels, whose corner order
                        // matches the textured face above, so both face -z.
                        mb.panel(x0, y0, x1, y1, z, c);
                    }
                    x = run;
                }
            }
        }
    }
}

}  // namespace mediagen
