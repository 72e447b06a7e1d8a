// The OpenGL 3.3 core rasterizer behind the 3D device. It draws into an off-screen
// framebuffer of its own hidden context; the device reads the picture back into the back
// buffer surface, so flips and 2D blits onto the screen work as before.
#pragma once

#include <memory>
#include <string>

#include "platform/rm/rm.h"

namespace platform {

// None when no OpenGL 3.3 core context can be made on this machine.
std::unique_ptr<rm::Rasterizer> makeGlRasterizer();

// Whether an OpenGL 3.3 core context can be made (tried once, then remembered), and the
// renderer's name when it can.
bool openGlAvailable();
std::string openGlRendererName();

}  // namespace platform
