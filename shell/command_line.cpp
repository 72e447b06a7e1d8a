/*
 * Turns the program's arguments into a CommandLine and builds the help and version texts. One
 * option table drives both: parsing matches each argument against its rows, and the help lists the
 * same rows with their texts. The help also lists files, controls and environment variables, all
 * through one column-aligned, word-wrapped table writer whose rows only point at strings that must
 * outlive it.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "l10n/game_title.h"
#include "l10n/program_folders.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"

namespace {

// One value per row of `kOptions`; the parser's switch handles each one.
enum class Option { Help, Version, SkipSettings, Keys, RenderScale, Wide, InBetweens };

// One command-line option as both the parser and the help page see it.
struct OptionRow {
    Option option;
    const char* shortName;  // nullptr when there is none
    const char* longName;
    // Also printed after the name in the help, so it reads as the value's form.
    const char* argument;   // nullptr for a flag
    const char* help;
    // Such an option never takes the next argument as its value; without "=VALUE" it is given an
    // empty one.
    bool argumentOptional = false;  // given only as --name=VALUE
};

// Matched in order, stopping at the first row that fits.
const OptionRow kOptions[] = {
    {Option::Help, "-h", "--help", nullptr, "show this help and where the game keeps its files, then exit"},
    {Option::Version, "-V", "--version", nullptr, "show the version, then exit"},
    {Option::SkipSettings, nullptr, "--skip-settings", nullptr,
     "start with the settings dialog's choices of the last start, without showing it (it shows all "
     "the same when those choices cannot start the game)"},
    {Option::Keys, nullptr, "--keys", "FILE",
     "play the keys listed in FILE instead of the keyboard and game controllers, and end the game "
     "when the list ends: for runs nobody sits at (with SDL_VIDEODRIVER=offscreen, no window); the "
     "list's form is in velmor(6)"},
    {Option::RenderScale, nullptr, "--render-scale", "N|native",
     "draw the races' 3D scene N times as tall and wide as the game's 640 x 480 (1 to 8), or as "
     "tall as the window shows it with native (following the window's size); menus, text and "
     "pictures stay 640 x 480, enlarged. Only with the OpenGL device; the default is 1"},
    {Option::Wide, nullptr, "--wide", "off|16:9|16:10|21:9",
     "show more of the road at both sides of a race, with the same view upwards and downwards; the "
     "game's 4:3 picture stays in the middle, and menus and story keep 4:3 between side bars. Only "
     "with the OpenGL device"},
    {Option::InBetweens, nullptr, "--smooth", "[=HZ|=off]",
     "in-between pictures in races: between two of the race's 45 ms steps, show pictures of the "
     "cars and the view moving from one step to the next, at the display's refresh rate or at "
     "most HZ (10 to 500) a second (=off: none); the race itself, its controls and its sounds "
     "stay exactly as they are. These three options win over the [display] keys of settings.ini",
     true},
};

struct HelpRow {
    const char* name;
    const char* text;
};

// A row with an empty name continues the previous row's text in the text column.
const HelpRow kControls[] = {
    {"arrow keys", "move the cursor, steer"},
    {"Z, C, Enter", "button 1: select, accelerate"},
    {"X", "button 2: back, brake"},
    {"Escape", "pause a race"},
    {"Alt+Enter", "full screen on and off"},
    {"game controller", "left stick or D-pad, A (or X) button 1, B button 2"},
    {"", "the keys are the [keys] of settings.ini (below); more controllers in gamecontrollerdb.txt beside it"},
};

const HelpRow kEnvironment[] = {
    {"XDG_DATA_HOME", "the user's data folder, where the save folder goes when the program's folder "
                      "cannot take it (default ~/.local/share)"},
    {"XDG_CONFIG_HOME", "the user's settings folder, which holds velmor/settings.ini (default ~/.config)"},
    {"XDG_CACHE_HOME", "where a copy the player may not write unpacks its resources (default ~/.cache)"},
    {"SDL_GAMECONTROLLERCONFIG", "game controller mappings, which win over SDL's own and gamecontrollerdb.txt"},
    {"SDL_VIDEODRIVER", "offscreen: run without a window"},
    {"SDL_AUDIODRIVER", "dummy: run without a sound device"},
};

// `text` wrapped to `width` columns, every line after the first indented by `indent`; a '\n'
// in it starts a new line.
std::string wrapped(const std::string& text, size_t indent, size_t width) {
    std::string out, line;
    size_t start = 0;
    // The `<=` lets one last pass take the word after the final separator, even an empty one when
    // the text ends in a space.
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word that would pass `width` starts a new indented line; with indent 10, a line of 75
        // and a word of 8, 10 + 75 + 1 + 8 = 94 > 92 breaks.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // An explicit '\n' ends the line after the word before it, and the next line is indented
        // like a wrapped one.
        if (end < text.size() && text[end] == '\n') {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        start = end + 1;
    }
    return out + line + "\n";
}

// "  name  text" rows with the texts in one column.
std::string table(const HelpRow* rows, size_t count) {
    // The text column sits four past the longest name, two for the leading indent and at least two
    // as a gap.
    size_t column = 0;
    for (size_t i = 0; i < count; ++i) column = std::max(column, std::strlen(rows[i].name));
    column += 4;
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        std::string row = "  " + std::string(rows[i].name);
        // Padding to `column` and indenting wrapped lines by `column` keeps every line of a text
        // aligned; "  arrow keys" becomes 18 wide when the longest name is "game controller" (15 +
        // 4 = 19 columns).
        row.resize(column, ' ');
        out += row + wrapped(rows[i].text, column, 92);
    }
    return out;
}

// A path that cannot be converted is shown as "?" so the help still prints.
std::string narrow(const std::u16string& path) {
    std::string out;
    return platform::files::toUtf8(path, out) ? out : "?";
}

}  // namespace

// Starts from the stored display settings, so each option changes only the fields it names and the
// rest keep their settings.ini values.
CommandLine parseCommandLine(int argc, const char* const* argv, const DisplayOptions& stored) {
    CommandLine line;
    line.display = stored;
    // Parsing stops at the first error; the fields set before it stay in `line`.
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const std::string given = argv[i] ? argv[i] : "";
        const OptionRow* row = nullptr;
        std::string value;
        bool hasValue = false;
        for (const OptionRow& candidate : kOptions) {
            const std::string longName = candidate.longName;
            // An exact match on the short or long name; an option with a value may also be written
            // as "--name=VALUE", matched on the prefix.
            if ((candidate.shortName && given == candidate.shortName) || given == longName) {
                row = &candidate;
            } else if (candidate.argument && given.rfind(longName + "=", 0) == 0) {
                row = &candidate;
                value = given.substr(longName.size() + 1);
                hasValue = true;
            }
            if (row) break;
        }
        if (!row) {
            line.error = "unknown option '" + given + "'";
            break;
        }
        // A required value not given with '=' is taken from the next argument, so "--keys run.txt"
        // consumes two; "--keys=" stays empty and fails below.
        if (row->argument && !row->argumentOptional && !hasValue && i + 1 < argc) value = argv[++i];
        if (row->argument && !row->argumentOptional && value.empty()) {
            line.error = "option '" + std::string(row->longName) + "' needs " + row->argument;
            break;
        }
        switch (row->option) {
            case Option::Help: line.help = true; break;
            case Option::Version: line.version = true; break;
            case Option::SkipSettings: line.skipSettings = true; break;
            case Option::Keys: line.keysFile = value; break;
            case Option::RenderScale:
                if (!parseRenderScale(value, line.display.renderScale))
                    line.error = "option '--render-scale' takes 1 to 8 or native, not '" + value + "'";
                break;
            case Option::Wide:
                if (!parseWideView(value, line.display.wide))
                    line.error =
                        "option '--wide' takes off, 16:9, 16:10 or 21:9, not '" + value + "'";
                break;
            case Option::InBetweens:
                // Without '=' an empty value is passed; a separate "--smooth 120" leaves "120" to
                // be read as its own, unknown option.
                if (!parseInBetweenRate(hasValue ? value : "", line.display.inBetweenRate))
                    line.error = "option '--smooth' takes =10 to =500 or =off, not '" + value + "'";
                break;
        }
    }
    return line;
}

// With `folders` null the Files section lists only the settings file.
std::string helpText(const ProgramFolders* folders) {
    std::string out =
        "Usage: velmor [OPTION]...\n"
        VELMOR_GAME_TITLE " (Velmor): night-expressway racing with a story. At every start the settings\n"
        "dialog comes first, then the opening and the title menu.\n\nOptions:\n";

    std::vector<HelpRow> options;
    std::vector<std::string> names;
    for (const OptionRow& row : kOptions) {
        // Rows without a short name get four spaces, so every long name starts in the same column
        // as after "-h, ".
        std::string name = row.shortName ? std::string(row.shortName) + ", " : "    ";
        name += row.longName;
        if (row.argument) name += (row.argumentOptional ? "" : " ") + std::string(row.argument);
        names.push_back(name);
    }
    // The pointers are taken only after `names` is complete, since growing it could move the
    // strings and leave earlier `c_str()` pointers dangling.
    for (size_t i = 0; i < names.size(); ++i) options.push_back({names[i].c_str(), kOptions[i].help});
    out += table(options.data(), options.size());

    out += "\nFiles:\n";
    std::vector<HelpRow> files;
    // Declared outside the branch so the rows in `files`, which only point at them, stay valid
    // until the table is written.
    std::string data, library, resources, saves;
    if (!folders) {
        out += "  (the program's own folder cannot be told)\n";
    } else {
        data = narrow(folders->data) + "\nthe game reads " +
               (folders->installed ? "CDDRIVE.CHK, PCM, SE, BGM and the resources unpacked when it was built there"
                                   : "VELMOR-RES.CAB, CDDRIVE.CHK, PCM, SE, BGM there");
        library = narrow(folders->library) + "VELMOR-RES.so";
        resources = folders->installed ? narrow(folders->data) + "Resources-.../\ninstalled with the game"
                                       : narrow(folders->unpack) + "VELMOR-ZH/Resources-.../\nunpacked from the "
                                                                   "archive at the first start, again when missing";
        saves = folders->user.empty()
                    ? std::string("none: there is no home folder")
                    : narrow(folders->user) + "VELMOR-ZH/\nhere because " + describeChoice(folders->choice) +
                          ": Save01.dat to Save12.dat, OMAKE.DAT (progress and records), DIRCHECK.DAT" +
                          (folders->sharedData ? "" : ", the copies of the music");
        files = {{"game data", data.c_str()}};
        // An installed game's list has no library row.
        if (!folders->installed) files.push_back({"library", library.c_str()});
        files.push_back({"resources", resources.c_str()});
        files.push_back({"saves", saves.c_str()});
    }
    // An empty path means no home folder could be found; its row then says so instead of giving a
    // path.
    const std::string settingsPath = platform::Settings::userPath();
    const std::string settings =
        settingsPath.empty() ? std::string("none: there is no home folder")
                             : settingsPath +
                                   "\nthe settings dialog's last choices, the window's place and size, full screen, "
                                   "the keys: a text file to edit while the game is not running (velmor(6)); "
                                   "gamecontrollerdb.txt beside it adds game controllers";
    files.push_back({"settings", settings.c_str()});
    out += table(files.data(), files.size());
    // The prefix of two spaces matches the indent of 2 given to the wrapped lines after it.
    out += "  " + wrapped(
        "The save folder goes into the program's folder when one is there already (it holds the "
        "player's saves) or when a build folder or portable copy can be written; otherwise, and "
        "always for an installed game, into $XDG_DATA_HOME/velmor (~/.local/share/velmor when unset). "
        "It holds only the player's files there: what the game makes from its data is read where it was "
        "installed, or unpacked into $XDG_CACHE_HOME/velmor (~/.cache/velmor) for a copy the player "
        "may not write.",
        2, 92);

    out += "\nControls:\n" + table(kControls, std::size(kControls));
    out += "\nEnvironment:\n" + table(kEnvironment, std::size(kEnvironment));
    out += "\nSee velmor(6) and the README for more.\n";
    return out;
}

// The version line is the version string after the program name, ending in a newline.
std::string versionText() { return std::string("velmor ") + VELMOR_VERSION + "\n"; }
