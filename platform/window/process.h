// Ending the process at once, as the quit message does anywhere in the game: nothing is
// written and no teardown runs. Tests install a handler that unwinds to the test instead.
#pragma once

namespace platform {

using ProcessEndHandler = void (*)(int exitCode);

[[noreturn]] void endProcess(int exitCode);
void setProcessEndHandler(ProcessEndHandler handler);  // nullptr: really end the process

}  // namespace platform

#include <string>

namespace platform {

// The folder the running program was started from, ending with '/'. Empty when unknown.
std::string programFolder();

// Prepares the platform for the game (before any window) and shuts it down at the end.
void startPlatform();
void stopPlatform();

}  // namespace platform
