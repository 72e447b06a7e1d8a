// The DirectX version rules of the settings dialog and the installer button: which status
// lines the dialog lists, whether its start button is enabled, and which question the
// installer asks. Texts are UTF-8; the dialog passes them through the text bridge.
//
// Version words are 0x0004000n for DirectX n; the revision 0x000201B4 marks DirectX 6.1.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kDirectXRequired = 0x00040006;
constexpr uint32_t kDirectX61Revision = 0x000201B4;
constexpr uint32_t kDirectXInstallFlags = 0x10010018;
constexpr int kDirectXUserCancelled = -12;
extern const char* const kDirectXCaption;  // "《岚屿NOVRA》"

// What the platform layer reports. Sound, display and movies here stand on the program's
// own platform layer, which offers everything DirectX 6.1 did, so it reports 6.1.
bool queryDirectXVersion(uint32_t& version, uint32_t& revision);

// The version-name index: n for DirectX 1-7, 8 for DirectX 6 with the 6.1 revision, 0 for
// anything without an entry (DirectX 8 and later, and below DirectX 1).
int directXNameIndex(uint32_t version, uint32_t revision);
const char* directXDialogName(int index);     // "DirectX6.1", "DirectX7", "DirectX ?"
const char* directXInstallerName(int index);  // "DirectX 6.1", "DirectX 7", "DirectX ?"

struct DirectXStatus {
    std::string lines[3];   // in list-box order
    int startButton = -1;   // 1 enable, 0 disable, -1 leave as it is (the query failed)
};
// The dialog's three status lines; `queried` false when the version query failed.
DirectXStatus directXStatus(bool queried, uint32_t version, uint32_t revision);

// The Yes/No question asked before the installer runs (required = 0x00040000 | minor).
std::string directXInstallQuestion(uint32_t version, uint32_t revision, uint32_t required = kDirectXRequired);
// The message the install button shows for an installer result (0, 1, -12 or an error
// with its error text).
std::string directXInstallResultMessage(int result, const std::string& errorText);
