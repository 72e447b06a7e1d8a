// The OpenGL 3.3 core rasterizer behind the 3D device. It draws into off-screen pictures of
// its own hidden context (three, kept on the card: docs/3d.md); the device reads a picture
// back into the back buffer surface when 2D needs it, and a picture nothing touched is drawn
// into the game's window through the window system (WindowSystem::showGlPicture).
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
