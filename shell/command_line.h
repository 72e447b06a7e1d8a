// The program's command line and its --help. Options and help lines come from one table each,
// so a new option (or a new file the game keeps) is one more row.
#pragma once

#include <string>

#include "render/display_options.h"

struct ProgramFolders;

struct CommandLine {
    bool help = false;
    bool version = false;
    bool skipSettings = false;  // --skip-settings: start with the stored choices, no dialog
    std::string keysFile;  // --keys: play the keys listed there
    DisplayOptions display;  // --render-scale, --wide, --smooth
    std::string error;     // what is wrong with the command line; empty when nothing
};

// `stored`: the display options the command line starts from (the player's settings); an
// option given on the line wins.
CommandLine parseCommandLine(int argc, const char* const* argv, const DisplayOptions& stored = {});

// The text of --help. `folders`: where this program's files are (null when they cannot be
// told, and the help says so).
std::string helpText(const ProgramFolders* folders);
std::string versionText();
