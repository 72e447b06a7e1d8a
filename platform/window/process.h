// Ending the process at once, as the quit message does anywhere in the game: no file of the
// game is written (only the player's settings are stored) and no teardown runs. The test host installs an end that unwinds to the test.
#pragma once

#include "platform/service.h"

namespace platform {

class ProcessEnd {
public:
    virtual ~ProcessEnd() = default;
    // Never returns.
    [[noreturn]] virtual void end(int exitCode) = 0;
};

// Hands the display and the sound device back and exits, unless another end is installed.
template <>
ProcessEnd& Service<ProcessEnd>::fallback();

[[noreturn]] void endProcess(int exitCode);

}  // namespace platform

#include <string>

namespace platform {

// The folder the running program was started from, ending with '/'. Empty when unknown.
std::string programFolder();

// Prepares the platform for the game (before any window) and shuts it down at the end.
void startPlatform();
void stopPlatform();

}  // namespace platform
