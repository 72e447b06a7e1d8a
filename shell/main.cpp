// The game program.
#include "l10n/virtual_drive.h"
#include "platform/window/process.h"
#include "shell/entry.h"

int main(int, char**) {
    platform::startPlatform();
    layerPaths.moduleFolder = platform::programFolder();
    layerPaths.resourceFolder = layerPaths.moduleFolder;
    int code = programEntry();
    platform::stopPlatform();
    return code;
}
