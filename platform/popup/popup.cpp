/*
 * Supplies the default PopupSystem, built on SDL. open initialises the video subsystem and creates
 * a borderless, always-on-top window, centred on the desktop and kept off the taskbar. It returns
 * that window wrapped in an SdlPopup, or null if either step fails. SdlPopup's paint scales the
 * caller's pixels onto the window, and its destructor destroys the window. The destructor also
 * removes that window's pending window events from the queue and releases the video subsystem that
 * open took.
 */
#include "platform/popup/popup.h"

#include <SDL.h>

#include <vector>

namespace platform {

namespace {

class SdlPopup final : public PopupWindow {
public:
    explicit SdlPopup(SDL_Window* window) : window_(window) {}
    ~SdlPopup() override {
        // The id is read before the window is destroyed, because the pending events are matched
        // against it afterwards.
        Uint32 id = SDL_GetWindowID(window_);
        SDL_DestroyWindow(window_);
        // The main window's event loop must never see this window's events.
        SDL_PumpEvents();
        std::vector<SDL_Event> keep;
        SDL_Event event;
        // Drains every SDL_WINDOWEVENT from the queue. Events of other windows are pushed back in
        // their original order, at the tail of the queue.
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
            if (event.window.windowID != id) keep.push_back(event);
        }
        for (auto& kept : keep) SDL_PushEvent(&kept);
        // Balances the SDL_InitSubSystem made in open.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void paint(const uint32_t* pixels, int width, int height) override {
        // A null or empty picture leaves the window as it is.
        if (!pixels || width <= 0 || height <= 0) return;
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        // SDL takes a non-const pointer; the surface is only read, as the blit source, and is
        // freed before returning.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                                  width * 4, SDL_PIXELFORMAT_RGB888);
        if (target && picture) {
            SDL_BlitScaled(picture, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
        if (picture) SDL_FreeSurface(picture);
        // Lets SDL handle pending window-system events between paints, even when nothing else
        // polls.
        SDL_PumpEvents();
    }

private:
    SDL_Window* window_;
};

class SdlPopupSystem final : public PopupSystem {
public:
    std::unique_ptr<PopupWindow> open(const std::string& title, int width, int height) override {
        // Each successful open holds one reference to the video subsystem until its SdlPopup is
        // destroyed; a failed open gives it back at once.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                              height,
                                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                                  SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_SHOWN);
        if (!window) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        return std::make_unique<SdlPopup>(window);
    }
};

}  // namespace

template <>
PopupSystem& Service<PopupSystem>::fallback() {
    // One static instance serves every caller of the fallback.
    static SdlPopupSystem system;
    return system;
}

}  // namespace platform
