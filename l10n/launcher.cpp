#include "l10n/launcher.h"

#include <cstdio>

#include "l10n/file_ops.h"
#include "l10n/program_folders.h"
#include "l10n/virtual_drive.h"
#include "platform/files/files.h"
#include "platform/window/window.h"
#include "resmount/velmor_res.h"

namespace {

constexpr const char16_t* kArchiveName = u"VELMOR-RES.CAB";
// What a finished unpack leaves in its folder.
constexpr const char16_t* kCompleteMarker = u".complete";

std::string utf8(const std::u16string& text) {
    std::string out;
    if (!platform::files::toUtf8(text, out)) out = "?";
    return out;
}

// One line on stderr saying what is wrong where, then the game's own message.
int refuse(const char* message, const std::string& detail) {
    std::fprintf(stderr, "velmor: %s\n", detail.c_str());
    platform::windowSystem().messageBox(kLauncherCaption, message);
    return 1;
}

// Loads the library from its folder and mounts the archive of the data folder below the
// user folder; the library stays loaded for good. An empty `problem` with a false result
// means the mount itself refused.
bool mountResources(const ProgramFolders& folders, const unsigned char* digest, std::u16string& resourceFolder,
                    std::string& problem) {
    std::u16string libraryName;
    if (!platform::files::toUtf16(kResourceLibraryName, libraryName)) return false;
    const std::u16string libraryPath = folders.library + libraryName;
    void* library = platform::files::loadLibrary(libraryPath);
    auto* mount = reinterpret_cast<VelmorMountResourcesFromFunction*>(
        platform::files::findSymbol(library, "VelmorMountResourcesFromW"));
    if (!mount) {
        problem = "cannot load the resource library " + utf8(libraryPath);
        return false;
    }
    char16_t buffer[kWidePathUnits] = {};
    // Under a file-size limit an unpacked member that passes it fails to be written (and the
    // archive message says so) instead of the signal ending the program without a word.
    platform::files::FileSizeSignalIgnored fileSizeSignal;
    int length = mount(folders.data.c_str(), folders.unpack.c_str(), digest, buffer, static_cast<int>(kWidePathUnits));
    if (length <= 0 || length >= static_cast<int>(kWidePathUnits)) return false;
    resourceFolder.assign(buffer, static_cast<size_t>(length));
    return true;
}

// Why the archive could not be used, as far as the program can tell from outside the mount.
std::string archiveProblem(const ProgramFolders& folders) {
    const std::u16string archive = folders.data + kArchiveName;
    if (platform::files::entryKind(archive) == platform::files::EntryKind::Missing) {
        return "the resource archive " + utf8(archive) + " is missing";
    }
    return "the resource archive " + utf8(archive) + " could not be verified and unpacked into " +
           utf8(folders.unpack) + kSaveFolderName + "/ (damaged, not the one this program was built with, or no room)";
}

// An installed game's resources were unpacked when it was built and installed with its data
// as Resources-<the archive's digest, as the mount names its folder>/; they are read there.
bool preparedResources(const ProgramFolders& folders, const unsigned char* digest, std::u16string& resourceFolder,
                       std::string& problem) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    resourceFolder = folders.data + u"Resources-";
    for (int i = 0; i < 16; ++i) {
        resourceFolder += kHex[digest[i] >> 4];
        resourceFolder += kHex[digest[i] & 15];
    }
    resourceFolder += u'/';
    if (platform::files::entryKind(resourceFolder + kCompleteMarker) == platform::files::EntryKind::File) return true;
    problem = "the game's resources " + utf8(resourceFolder) +
              " are missing or incomplete (an install of another version, or one cut short)";
    return false;
}

}  // namespace

int launchFrom(const std::u16string& programPath, const unsigned char* digest) {
    ProgramFolders folders;
    if (!findProgramFolders(programPath, folders)) {
        return refuse(kResourceMessage, "the program's folder cannot be told from " + utf8(programPath));
    }
    std::string data8, user8;
    if (!platform::files::toUtf8(folders.data, data8) || !platform::files::setWorkingFolder(folders.data)) {
        return refuse(kResourceMessage, "cannot enter the game's folder " + utf8(folders.data));
    }
    platform::files::toUtf8(folders.user, user8);
    layerPaths.moduleFolder = data8;
    layerPaths.userFolder = user8;
    layerPaths.resourceFolder.clear();
    layerPaths.musicInSaveFolder = true;
    if (checkMediaMarker() == -1) {
        return refuse(kResourceMessage, "the media marker " + data8 + "CDDRIVE.CHK is missing or not 2 bytes long");
    }

    // The user's data folder is made here the first time; a program folder is there already.
    if (folders.user.empty()) return refuse(kArchiveMessage, "no folder for saves: there is no home folder");
    if (!platform::files::createFolders(folders.user)) {
        return refuse(kArchiveMessage,
                      "cannot make the folder for saves " + user8 + ": " + platform::files::lastErrorText());
    }
    // So is the cache a read-only copy unpacks into.
    if (!folders.installed && folders.unpack.empty()) {
        return refuse(kArchiveMessage, "no folder for the unpacked resources: there is no home folder");
    }
    if (!folders.installed && !platform::files::createFolders(folders.unpack)) {
        return refuse(kArchiveMessage, "cannot make the folder for the unpacked resources " + utf8(folders.unpack) +
                                           ": " + platform::files::lastErrorText());
    }

    std::u16string resourceFolder;
    std::string resourceFolder8, problem;
    const bool found = digest && (folders.installed ? preparedResources(folders, digest, resourceFolder, problem)
                                                    : mountResources(folders, digest, resourceFolder, problem));
    if (!found || !platform::files::toUtf8(resourceFolder, resourceFolder8)) {
        return refuse(kArchiveMessage, problem.empty() ? archiveProblem(folders) : problem);
    }
    layerPaths.resourceFolder = resourceFolder8;
    layerPaths.musicInSaveFolder = !folders.sharedData;
    return 0;
}

int launcher(const unsigned char* digest) { return launchFrom(platform::files::executablePath(), digest); }
