// The game program. The launcher prepares the program's folders and the resources first; the
// game itself starts only when it has succeeded.
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "l10n/launcher.h"
#include "l10n/program_folders.h"
#include "l10n/text_bridge.h"
#include "platform/files/files.h"
#include "platform/input/key_script.h"
#include "platform/popup/message_window.h"
#include "platform/settings/settings.h"
#include "platform/window/process.h"
#include "platform/window/window.h"
#include "render/options_dialog.h"
#include "shell/command_line.h"
#include "shell/entry.h"

namespace {

int commandLineError(const std::string& error) {
    std::fprintf(stderr, "velmor: %s\nTry 'velmor --help'.\n", error.c_str());
    return 2;
}

// The list of --keys, played instead of the keyboard; the game closes when it ends.
std::unique_ptr<platform::KeyScript> loadKeys(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        error = "cannot read the key list " + path;
        return nullptr;
    }
    std::vector<platform::KeyScript::Step> steps;
    if (!platform::KeyScript::parse(text.str(), steps, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return std::make_unique<platform::KeyScript>(std::move(steps), [] { platform::windowSystem().postQuit(0); });
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line =
        parseCommandLine(argc, argv, storedDisplayOptions(platform::settings()));
    if (!line.error.empty()) return commandLineError(line.error);
    if (line.help) {
        ProgramFolders folders;
        const bool known = findProgramFolders(platform::files::executablePath(), folders);
        std::fputs(helpText(known ? &folders : nullptr).c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    std::unique_ptr<platform::KeyScript> keys;
    std::optional<platform::Install<platform::InputDevice>> playedKeys;
    if (!line.keysFile.empty()) {
        std::string error;
        keys = loadKeys(line.keysFile, error);
        if (!keys) return commandLineError(error);
        playedKeys.emplace(*keys);
    }

    skipOptionsDialog(line.skipSettings);
    displayOptions = line.display;
    platform::startPlatform();
    // A start that fails shows why even where the system's message box cannot be shown.
    platform::Install<platform::OwnMessageWindow> ownMessages(platform::embeddedFontMessageWindow());
    int code = launcher(archiveDigest);
    if (code == 0) {
        registerEmbeddedFont();
        code = programEntry();
    }
    platform::stopPlatform();
    return code;
}
