#include "l10n/program_folders.h"

#include "l10n/file_ops.h"
#include "l10n/virtual_drive.h"
#include "platform/files/files.h"

namespace {

constexpr const char16_t* kMarker = u"CDDRIVE.CHK";

// The data of an installed program, by the name of the program's folder: Debian's layout for
// games (<prefix>/games, <prefix>/share/games/velmor), else <prefix>/bin, <prefix>/share/velmor.
std::u16string installedData(const std::u16string& programFolder, const std::u16string& prefix) {
    const std::u16string name = programFolder.substr(prefix.size());
    return prefix + (name == u"games/" ? u"share/games/velmor/" : u"share/velmor/");
}

// The folder above `folder` (both end with '/'); "/" stays "/".
std::u16string parentOf(const std::u16string& folder) {
    const size_t last = folder.find_last_not_of(u'/');
    if (last == std::u16string::npos) return u"/";
    const size_t slash = folder.rfind(u'/', last);
    return slash == std::u16string::npos ? folder : folder.substr(0, slash + 1);
}

// A folder (links followed) and, when asked, whether this user may write it.
bool folderAt(const std::u16string& path, bool* writable = nullptr) {
    using platform::files::EntryKind;
    EntryKind kind = EntryKind::Missing;
    uint64_t size = 0;
    bool mayWrite = false;
    if (!platform::files::entryInfo(path, kind, size, mayWrite) || kind != EntryKind::Folder) return false;
    if (writable) *writable = mayWrite;
    return true;
}

bool writableFolder(const std::u16string& path) {
    bool writable = false;
    return folderAt(path, &writable) && writable;
}

}  // namespace

bool findProgramFolders(const std::u16string& programPath, ProgramFolders& folders) {
    folders = ProgramFolders{};
    if (programPath.empty() || programPath.size() >= kWidePathUnits) return false;
    const size_t slash = programPath.rfind(u'/');
    if (slash == std::u16string::npos) return false;
    folders.program = programPath.substr(0, slash + 1);

    // The marker beside the program says it is a build folder or a portable copy, as today.
    const std::u16string prefixData = installedData(folders.program, parentOf(folders.program));
    folders.installed = platform::files::entryKind(folders.program + kMarker) == platform::files::EntryKind::Missing &&
                        folderAt(prefixData);
    folders.data = folders.installed ? prefixData : folders.program;
    folders.library = folders.installed ? u"" : folders.program;

    std::u16string saveFolderName;
    platform::files::toUtf16(kSaveFolderName, saveFolderName);
    const std::u16string saveFolder = folders.data + saveFolderName;
    if (platform::files::entryKind(saveFolder) == platform::files::EntryKind::Folder && writableFolder(saveFolder)) {
        folders.choice = SaveFolderChoice::SaveFolderThere;
    } else if (folders.installed) {
        folders.choice = SaveFolderChoice::Installed;
    } else {
        folders.choice = writableFolder(folders.data) ? SaveFolderChoice::ProgramFolderWritable
                                                      : SaveFolderChoice::ProgramFolderReadOnly;
    }
    const bool inData = folders.choice == SaveFolderChoice::SaveFolderThere ||
                        folders.choice == SaveFolderChoice::ProgramFolderWritable;
    folders.user = inData ? folders.data : platform::files::userDataFolder("velmor");
    // What the data makes again stays beside the saves only where the player writes the copy.
    folders.sharedData = folders.installed || !inData;
    if (!folders.installed) folders.unpack = inData ? folders.user : platform::files::userCacheFolder("velmor");
    return true;
}

const char* describeChoice(SaveFolderChoice choice) {
    switch (choice) {
        case SaveFolderChoice::SaveFolderThere: return "a save folder is there already";
        case SaveFolderChoice::ProgramFolderWritable: return "the program's folder can be written";
        case SaveFolderChoice::ProgramFolderReadOnly: return "the program's folder is read-only";
        case SaveFolderChoice::Installed: return "the game is installed";
    }
    return "";
}
