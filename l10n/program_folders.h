// Where the program's files are. It reads its data (the media marker, the resources, voices,
// sounds and music) from where they were installed with it, and writes the save folder
// VELMOR-ZH (saves, the extras file) into a folder it may write:
//
//   build folder, portable copy   <folder>/velmor with everything beside it: the library
//                                 VELMOR-RES.so, the archive it unpacks, the plain media
//   installed (cmake --install,   <prefix>/games/velmor and <prefix>/share/games/velmor/
//   the .deb)                     (Debian's layout for games), or <prefix>/bin/velmor and
//                                 <prefix>/share/velmor/; the data holds the resources
//                                 unpacked when the game was built (Resources-<digest>/), no
//                                 archive and no library
//
// The save folder goes to the program's data folder when a save folder is there already (it
// holds the player's saves; starting over in another folder would look like losing them), or
// when that folder is a build folder or portable copy the player may write; otherwise, and
// always for an installed game (a package's folder is not the place for a player's files,
// even where root could write it), to the user's data folder: $XDG_DATA_HOME/velmor, else
// ~/.local/share/velmor.
//
// Only a copy the player writes keeps what can be made again from its data beside the saves
// (the unpacked resources, the music copies), as it always did. A player's own folder holds
// only their files: an installed game reads its prepared resources and its music where they
// were installed, and a copy the player may not write unpacks its archive into the user's
// cache folder ($XDG_CACHE_HOME/velmor, else ~/.cache/velmor), where a start makes it again
// when it is gone, and plays its music where it lies.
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
    std::u16string data;     // media marker, archive or prepared resources, plain media folders
    std::u16string library;  // the folder of VELMOR-RES.so; empty for an installed game
    std::u16string user;     // the folder the save folder goes into; empty when there is none
    // The folder VELMOR-RES unpacks the archive below (into VELMOR-ZH/Resources-<digest>/):
    // the user folder of a copy the player writes, the user's cache folder of one they may
    // not write; empty for an installed game, whose resources were prepared at its build.
    std::u16string unpack;
    bool installed = false;
    // The data is not the player's to write: the music plays where it lies, not from copies.
    bool sharedData = false;
    SaveFolderChoice choice = SaveFolderChoice::ProgramFolderWritable;
};

// Works the folders out for the program at `programPath` (its full path); every folder ends
// with '/'. Nothing is made or changed. False when the program's folder cannot be told;
// `user` (and `unpack` of a read-only copy) is empty when there is no home folder.
bool findProgramFolders(const std::u16string& programPath, ProgramFolders& folders);

// Why the save folder is where it is, in a few words for --help.
const char* describeChoice(SaveFolderChoice choice);
