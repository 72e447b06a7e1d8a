#include "l10n/launcher.h"

#include "l10n/file_ops.h"
#include "l10n/virtual_drive.h"
#include "platform/files/files.h"
#include "platform/window/window.h"
#include "resmount/velmor_res.h"

namespace {

int refuse(const char* message) {
    platform::windowSystem().messageBox(kLauncherCaption, message);
    return 1;
}

// Loads the library beside the program and mounts; the library stays loaded for good.
bool mountResources(const std::u16string& moduleFolder, const unsigned char* digest, std::u16string& resourceFolder) {
    std::u16string libraryName;
    if (!platform::files::toUtf16(kResourceLibraryName, libraryName)) return false;
    void* library = platform::files::loadLibrary(moduleFolder + libraryName);
    auto* mount = reinterpret_cast<VelmorMountResourcesFunction*>(
        platform::files::findSymbol(library, "VelmorMountResourcesW"));
    if (!mount) return false;
    char16_t buffer[kWidePathUnits] = {};
    // Under a file-size limit an unpacked member that passes it fails to be written (and the
    // archive message says so) instead of the signal ending the program without a word.
    platform::files::FileSizeSignalIgnored fileSizeSignal;
    int length = mount(moduleFolder.c_str(), digest, buffer, static_cast<int>(kWidePathUnits));
    if (length <= 0 || length >= static_cast<int>(kWidePathUnits)) return false;
    resourceFolder.assign(buffer, static_cast<size_t>(length));
    return true;
}

}  // namespace

int launchFrom(const std::u16string& programPath, const unsigned char* digest) {
    if (programPath.empty() || programPath.size() >= kWidePathUnits) return refuse(kResourceMessage);
    size_t slash = programPath.rfind(u'/');
    if (slash == std::u16string::npos) return refuse(kResourceMessage);
    const std::u16string moduleFolder = programPath.substr(0, slash + 1);
    std::string moduleFolder8;
    if (!platform::files::toUtf8(moduleFolder, moduleFolder8) || !platform::files::setWorkingFolder(moduleFolder)) {
        return refuse(kResourceMessage);
    }
    layerPaths.moduleFolder = moduleFolder8;
    layerPaths.resourceFolder.clear();
    if (checkMediaMarker() == -1) return refuse(kResourceMessage);

    std::u16string resourceFolder;
    std::string resourceFolder8;
    if (!digest || !mountResources(moduleFolder, digest, resourceFolder) ||
        !platform::files::toUtf8(resourceFolder, resourceFolder8)) {
        return refuse(kArchiveMessage);
    }
    layerPaths.resourceFolder = resourceFolder8;
    return 0;
}

int launcher(const unsigned char* digest) { return launchFrom(platform::files::executablePath(), digest); }
