/*
 * input() returns the device installed by setInput when one is set, otherwise SDL's;
 * setInput(nullptr) restores SDL's.
 */
#include "platform/input/sdl_input.h"

namespace platform {

namespace {
InputDevice* g_override = nullptr;
}

InputDevice& input() { return g_override ? *g_override : static_cast<InputDevice&>(sdlInput()); }

void setInput(InputDevice* replacement) { g_override = replacement; }

}  // namespace platform
