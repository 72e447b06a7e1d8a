// The game program. The launcher prepares the program folder and the resources first; the
// game itself starts only when it has succeeded.
#include "l10n/launcher.h"
#include "l10n/text_bridge.h"
#include "platform/popup/message_window.h"
#include "platform/window/process.h"
#include "shell/entry.h"

int main(int, char**) {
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
