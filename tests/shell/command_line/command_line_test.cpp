// The command line: the options the program takes, what is refused, and a --help that names
// every option and where this copy keeps its files.
#include <gtest/gtest.h>

#include <algorithm>

#include "l10n/program_folders.h"
#include "platform/settings/settings.h"
#include "shell/command_line.h"
#include "support/scoped_env.h"

namespace {

// Puts "velmor" in front as argv[0], so each test lists only the options.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "velmor");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineOptions, FlagsAndTheKeyList) {
    EXPECT_TRUE(parse({}).error.empty());
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"-V"}).version);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_FALSE(parse({}).skipSettings);
    EXPECT_TRUE(parse({"--skip-settings"}).skipSettings);
    EXPECT_EQ(parse({"--keys", "list.txt"}).keysFile, "list.txt");
    EXPECT_EQ(parse({"--keys=list.txt"}).keysFile, "list.txt");
    // --keys takes the next word as its FILE, and the --help that follows is still read as an
    // option.
    const CommandLine both = parse({"--keys", "a", "--help"});
    EXPECT_TRUE(both.help);
    EXPECT_EQ(both.keysFile, "a");
}

TEST(CommandLineOptions, HowTheRacesAreShown) {
    EXPECT_EQ(parse({}).display.renderScale, 1);
    EXPECT_EQ(parse({}).display.wide, WideView::Off);
    EXPECT_EQ(parse({}).display.inBetweenRate, 0);
    EXPECT_EQ(parse({"--render-scale", "3"}).display.renderScale, 3);
    // native is stored as a render scale of 0.
    EXPECT_EQ(parse({"--render-scale=native"}).display.renderScale, 0);
    EXPECT_EQ(parse({"--wide", "16:9"}).display.wide, WideView::Wide16x9);
    EXPECT_EQ(parse({"--wide=16:10"}).display.wide, WideView::Wide16x10);
    EXPECT_EQ(parse({"--wide", "21:9"}).display.wide, WideView::Wide21x9);
    // A bare --smooth means the display's own refresh rate, kInBetweensAtRefresh; only the = form
    // gives a number.
    EXPECT_EQ(parse({"--smooth"}).display.inBetweenRate, kInBetweensAtRefresh);
    EXPECT_EQ(parse({"--smooth=144"}).display.inBetweenRate, 144);
    // The rate is never taken from the next word.
    const CommandLine next = parse({"--smooth", "--help"});
    EXPECT_TRUE(next.help);
    EXPECT_EQ(next.display.inBetweenRate, kInBetweensAtRefresh);
}

TEST(CommandLineOptions, DisplayOptionsComeFromTheSettingsAndTheLineWins) {
    // [display] values as a player may write them, what the game takes, and whether it says
    // one line about a value it cannot use.
    const struct Case {
        const char* renderScale;
        const char* wide;
        const char* smooth;
        // Expected results: the scale, view and rate taken, and how many lines are written to
        // stderr about values that cannot be used.
        int scale;
        WideView view;
        int rate;
        size_t linesSaid;
    } cases[] = {
        {"", "", "", 1, WideView::Off, 0, 0},
        {"2", "21:9", "display", 2, WideView::Wide21x9, kInBetweensAtRefresh, 0},
        {"Native", "OFF", "144", 0, WideView::Off, 144, 0},
        {"1", "16:10", "off", 1, WideView::Wide16x10, 0, 0},
        {"9", "4:3", "5", 1, WideView::Off, 0, 3},
        {"2x", "16:9", "fast", 1, WideView::Wide16x9, 0, 2},
    };
    // Each case stores the three strings, captures stderr while the options are read, and counts
    // its newlines; "9", "4:3" and "5" are all refused, giving the defaults 1, Off and 0 and three
    // lines, while "2x", "16:9" and "fast" keep 16:9 and say two lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderScale) + " " + c.wide + " " + c.smooth);
        platform::Settings stored;
        stored.set("display", "render_scale", c.renderScale);
        stored.set("display", "wide", c.wide);
        stored.set("display", "smooth", c.smooth);
        testing::internal::CaptureStderr();
        const DisplayOptions options = storedDisplayOptions(stored);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(options.renderScale, c.scale);
        EXPECT_EQ(options.wide, c.view);
        EXPECT_EQ(options.inBetweenRate, c.rate);
        EXPECT_EQ(static_cast<size_t>(std::count(said.begin(), said.end(), '\n')), c.linesSaid)
            << said;
    }

    // These stored values go to parseCommandLine as its third argument.
    DisplayOptions stored;
    stored.renderScale = 3;
    stored.wide = WideView::Wide21x9;
    stored.inBetweenRate = 60;
    const std::vector<const char*> args = {"velmor", "--render-scale", "1", "--wide=off",
                                           "--smooth=off"};
    // Options given on the line win over the stored ones, even when they set a value back to 1 or
    // off.
    const CommandLine plain = parseCommandLine(static_cast<int>(args.size()), args.data(), stored);
    EXPECT_EQ(plain.display.renderScale, 1);
    EXPECT_EQ(plain.display.wide, WideView::Off);
    EXPECT_EQ(plain.display.inBetweenRate, 0);
    const std::vector<const char*> none = {"velmor"};
    // With no display options on the line, all three stored values are kept.
    const CommandLine kept = parseCommandLine(1, none.data(), stored);
    EXPECT_EQ(kept.display.renderScale, 3);
    EXPECT_EQ(kept.display.wide, WideView::Wide21x9);
    EXPECT_EQ(kept.display.inBetweenRate, 60);
}

TEST(CommandLineOptions, WhatIsWrongIsSaid) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Errors are compared word for word; "--smooth", "60" fails on the 60 because the rate is
    // never taken from the next word.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"game.dat"}, "unknown option 'game.dat'"},
        {{"-help"}, "unknown option '-help'"},
        {{"--keys"}, "option '--keys' needs FILE"},
        {{"--keys="}, "option '--keys' needs FILE"},
        {{"--help=yes"}, "unknown option '--help=yes'"},
        {{"--skip-settings=1"}, "unknown option '--skip-settings=1'"},
        {{"--render-scale", "0"}, "option '--render-scale' takes 1 to 8 or native, not '0'"},
        {{"--render-scale", "9"}, "option '--render-scale' takes 1 to 8 or native, not '9'"},
        {{"--render-scale", "2x"}, "option '--render-scale' takes 1 to 8 or native, not '2x'"},
        {{"--wide", "4:3"}, "option '--wide' takes off, 16:9, 16:10 or 21:9, not '4:3'"},
        {{"--smooth=5"}, "option '--smooth' takes =10 to =500 or =off, not '5'"},
        {{"--smooth=fast"}, "option '--smooth' takes =10 to =500 or =off, not 'fast'"},
        {{"--smooth", "60"}, "unknown option '60'"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

TEST(HelpText, NamesEveryOptionAndWhereTheFilesAre) {
    ProgramFolders folders;
    folders.data = u"/usr/share/games/velmor/";
    folders.user = u"/home/u/.local/share/velmor/";
    folders.installed = true;
    folders.sharedData = true;
    folders.choice = SaveFolderChoice::Installed;
    // The settings line in the help is built from XDG_CONFIG_HOME, which is set here for the whole
    // test.
    ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.config");
    const std::string help = helpText(&folders);
    for (const char* expected :
         {"-h, --help", "-V, --version", "--keys FILE", "--render-scale N|native",
          "--wide off|16:9|16:10|21:9", "--smooth[=HZ|=off]", "  game data  /usr/share/games/velmor/\n",
          "  resources  /usr/share/games/velmor/Resources-.../\n             installed with the game\n",
          "  saves      /home/u/.local/share/velmor/VELMOR-ZH/\n",
          "             here because the game is installed:", "XDG_DATA_HOME", "XDG_CACHE_HOME", "SDL_VIDEODRIVER",
          "--skip-settings", "  settings   /home/u/.config/velmor/settings.ini\n",
          "XDG_CONFIG_HOME", "SDL_GAMECONTROLLERCONFIG"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected << "\n" << help;
    }
    // For an installed game the help has no library line and no mention of copying the music.
    EXPECT_EQ(help.find("library "), std::string::npos) << "an installed game needs none";
    EXPECT_EQ(help.find("copies of the music"), std::string::npos) << "an installed game copies none";
    // Walks the help line by line, ending each line at a newline, and holds every line to 92
    // characters.
    for (size_t start = 0, end; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        EXPECT_LE(end - start, 92u) << help.substr(start, end - start);
    }

    // A portable copy the player writes keeps everything beside the program, as always.
    ProgramFolders copy;
    // A portable copy: data, library, saves and unpacked resources all share the program's folder.
    copy.data = copy.library = copy.user = copy.unpack = u"/games/velmor/";
    const std::string portable = helpText(&copy);
    for (const char* expected :
         {"  library    /games/velmor/VELMOR-RES.so\n", "  resources  /games/velmor/VELMOR-ZH/Resources-.../\n",
          "the copies of the music"})
        EXPECT_NE(portable.find(expected), std::string::npos) << expected << "\n" << portable;

    // Without a user folder the saves line says that there is none.
    folders.user.clear();
    EXPECT_NE(helpText(&folders).find("none: there is no home folder"), std::string::npos);
    // With no folders given at all, the help says where the files are cannot be told.
    EXPECT_NE(helpText(nullptr).find("cannot be told"), std::string::npos);
}

}  // namespace
