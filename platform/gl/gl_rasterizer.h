// The OpenGL 3.3 core rasterizer behind the 3D device. It draws into an off-screen
// framebuffer of its own hidden context; the device reads the picture back into the back
// buffer surface, so flips and 2D blits onto the screen work as before.
#pragma once

#include <memory>
#include <string>

#include "platform/rm/rm.h"
#include "platform/service.h"

namespace platform {

// None when no OpenGL 3.3 core context can be made on this machine.
std::unique_ptr<rm::Rasterizer> makeGlRasterizer();

// Whether the game may offer the OpenGL device.
class OpenGlSupport {
public:
    virtual ~OpenGlSupport() = default;
    virtual bool available() = 0;
    // The renderer's name; meaningful only when available.
    virtual std::string rendererName() = 0;
};

// This machine's: whether an OpenGL 3.3 core context can be made (tried once, then
// remembered), unless other support is installed (the test host offers none, so the game's
// pictures under test are the software rasterizer's).
template <>
OpenGlSupport& Service<OpenGlSupport>::fallback();
inline OpenGlSupport& openGlSupport() { return Service<OpenGlSupport>::get(); }

}  // namespace platform
