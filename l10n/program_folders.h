// Where the program's files are. It reads its data (the media marker, the resource archive,
// voices, sounds and music) and its resource library from where they were installed with
// it, and writes the save folder VELMOR-ZH (saves, the extras file, the music copies and the
// unpacked resources) into a folder it may write:
//
//   build folder, portable copy   <folder>/velmor with everything beside it
//   installed (cmake --install)   <prefix>/bin/velmor, <prefix>/lib/velmor/VELMOR-RES.so,
//                                 <prefix>/share/velmor/ (archive, marker, PCM, SE, BGM)
//
// The save folder goes to the program's data folder when a save folder is there already (it
// holds the player's saves; starting over in another folder would look like losing them), or
// when that folder is a build folder or portable copy the player may write; otherwise, and
// always for an installed game (a package's folder is not the place for a player's files,
// even where root could write it), to the user's data folder: $XDG_DATA_HOME/velmor, else
// ~/.local/share/velmor.
#pragma once

#include <string>

enum class SaveFolderChoice {
    SaveFolderThere,        // the data folder has a save folder the player may write
    ProgramFolderWritable,  // a build folder or portable copy the player may write
    ProgramFolderReadOnly,  // a build folder or portable copy the player may not write
    Installed,              // an installed game
};

struct ProgramFolders {
    std::u16string program;  // the executable's folder
    std::u16string data;     // media marker, archive, plain media folders
    std::u16string library;  // the folder of VELMOR-RES.so
    std::u16string user;     // the folder the save folder goes into; empty when there is none
    bool installed = false;
    SaveFolderChoice choice = SaveFolderChoice::ProgramFolderWritable;
};

// Works the folders out for the program at `programPath` (its full path); every folder ends
// with '/'. Nothing is made or changed. False when the program's folder cannot be told.
bool findProgramFolders(const std::u16string& programPath, ProgramFolders& folders);

// Why the save folder is where it is, in a few words for --help.
const char* describeChoice(SaveFolderChoice choice);
