// The two platform result codes that reach the player as text: a failed display call while
// the display drivers are listed, and a failed DirectX installation. UTF-8 texts; none for
// success.
#pragma once

#include <cstdint>

// None for 0; the DirectDraw fallback text for any code not in the table.
const char* directDrawErrorText(int32_t code);
// None for 0 and 1; the DirectSetup fallback text for any code not in the table.
const char* directSetupErrorText(int32_t code);
// How many codes the display table knows (the fallback not counted).
int directDrawErrorCount();
