#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/sdl_window.h"
#include "platform/input/sdl_input.h"
#include "platform/settings/settings.h"
#include "platform/window/single_instance.h"
#include "platform/window/window_settings.h"

namespace platform {

namespace {

Uint32 sdlFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb565: return SDL_PIXELFORMAT_RGB565;
        case PixelFormat::Rgb888: return SDL_PIXELFORMAT_BGR24;
        case PixelFormat::Xrgb8888: return SDL_PIXELFORMAT_RGB888;
    }
    return SDL_PIXELFORMAT_RGB888;
}

bool headlessDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

int bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb565: return 2;
        case PixelFormat::Rgb888: return 3;
        case PixelFormat::Xrgb8888: return 4;
    }
    return 4;
}

namespace {
class SdlMessageBox final : public SystemMessageBox {
public:
    bool show(const std::string& title, const std::string& text) override {
        SDL_Window* parent = sdlWindowSystem().sdlWindow();
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), parent) == 0;
    }
};
class NoOwnWindow final : public OwnMessageWindow {
public:
    bool show(const std::string&, const std::string&) override { return false; }
};
}  // namespace

template <>
SystemMessageBox& Service<SystemMessageBox>::fallback() {
    static SdlMessageBox box;
    return box;
}

template <>
OwnMessageWindow& Service<OwnMessageWindow>::fallback() {
    static NoOwnWindow none;
    return none;
}

SdlWindowSystem& sdlWindowSystem() {
    static SdlWindowSystem instance;
    return instance;
}

template <>
WindowSystem& Service<WindowSystem>::fallback() {
    return sdlWindowSystem();
}

SdlWindowSystem::~SdlWindowSystem() {
    // Static destruction runs after the game is over; leave SDL's objects to the process end
    // rather than touching SDL after it may have been shut down.
}

bool SdlWindowSystem::ensureVideo() {
    if (videoUp_) return true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    quitEvent_ = SDL_RegisterEvents(1);
    sdlInput().watchKeys();
    videoUp_ = true;
    return true;
}

bool SdlWindowSystem::create(const std::string& title, int x, int y, int width, int height) {
    if (window_ || !ensureVideo()) return false;
    window_ = SDL_CreateWindow(title.c_str(), x, y, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                   SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

void SdlWindowSystem::show() {
    if (window_) SDL_ShowWindow(window_);
}

void SdlWindowSystem::place(int x, int y, int width, int height, bool captioned) {
    if (!window_) return;
    SDL_SetWindowBordered(window_, captioned ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, x, y);
    // The bare start-up window is never shown: the window appears once it has its place
    // (and its frame, which a window manager reads when the window is mapped).
    SDL_ShowWindow(window_);
    repaint();
    placed_ = true;
    remember();
}

bool SdlWindowSystem::fullscreen() const {
    return window_ && (ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

void SdlWindowSystem::remember() {
    if (!window_ || !placed_) return;
    Settings& stored = settings();
    const bool full = fullscreen();
    window_settings::kFullscreen.write(stored, full);
    // In full screen the window to come back to keeps its place.
    if (full) return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    window_settings::kX.write(stored, x);
    window_settings::kY.write(stored, y);
    window_settings::kWidth.write(stored, width);
    window_settings::kHeight.write(stored, height);
}

void SdlWindowSystem::setFullscreen(bool on) {
    if (window_ && fullscreen() != on) toggleFullscreen();
}

std::vector<Rect> SdlWindowSystem::displayAreas() {
    std::vector<Rect> areas;
    if (!ensureVideo()) return areas;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) areas.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return areas;
}

bool SdlWindowSystem::workArea(Rect& area) {
    if (!ensureVideo()) return false;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display < 0) display = 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) return false;
    area = {bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
}

bool SdlWindowSystem::desktopMode(int& width, int& height, int& refreshRate) {
    width = height = refreshRate = 0;
    if (!ensureVideo()) return false;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
    width = mode.w;
    height = mode.h;
    refreshRate = mode.refresh_rate;
    return true;
}

bool SdlWindowSystem::decorationSizes(Borders& borders) {
    borders = {};
    if (!window_) return false;
    // The desktop reports a frame through events after the window was given one; take
    // them in (they stay queued for the game).
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return false;
    borders = {top, left, bottom, right};
    return true;
}

void SdlWindowSystem::raise() {
    if (!window_) return;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    // Without a window manager nobody hands the keyboard over; take it (ignored elsewhere).
    SDL_SetWindowInputFocus(window_);
}

void SdlWindowSystem::setTitle(const std::string& title) {
    // While a note shows, the title comes back when it ends.
    if (noteUntil_ != 0) titleBeforeNote_ = title;
    else if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string SdlWindowSystem::raiseNote() { return instance_ ? instance_->raiseNote() : std::string(); }

void SdlWindowSystem::showRaiseNote() {
    const std::string note = raiseNote();
    if (!window_ || note.empty()) return;
    if (noteUntil_ == 0) titleBeforeNote_ = SDL_GetWindowTitle(window_);
    SDL_SetWindowTitle(window_, (titleBeforeNote_ + " \u2014 " + note).c_str());
    noteUntil_ = SDL_GetTicks64() + kRaiseNoteMs;
}

void SdlWindowSystem::endRaiseNote() {
    if (noteUntil_ == 0 || SDL_GetTicks64() < noteUntil_) return;
    noteUntil_ = 0;
    if (window_) SDL_SetWindowTitle(window_, titleBeforeNote_.c_str());
}

void SdlWindowSystem::setCursorVisible(bool visible) {
    if (videoUp_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindowSystem::disableTextInput() {
    if (videoUp_) SDL_StopTextInput();
}

void SdlWindowSystem::destroy() {
    remember();
    settings().save();
    placed_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    shownValid_ = false;
    postQuit(0);
}

void SdlWindowSystem::postQuit(int exitCode) {
    if (!ensureVideo()) return;
    SDL_Event event{};
    event.type = quitEvent_;
    event.user.code = exitCode;
    SDL_PushEvent(&event);
}

bool SdlWindowSystem::handle(const SDL_Event& event, int& exitCode) {
    if (event.type == SDL_QUIT) {
        exitCode = 0;
        return true;
    }
    if (event.type == quitEvent_) {
        exitCode = event.user.code;
        return true;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // The window manager's close request (title bar, Alt+F4, taskbar) ends the game
            // as the quit message does. SDL sends its own quit event only when the last of
            // the program's windows is asked to close, and the 3D device keeps one of its own.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && window_ &&
                event.window.windowID == SDL_GetWindowID(window_)) {
                exitCode = 0;
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                remember();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                fitPicture();
                if (paint_) paint_();
                // A picture drawn into the window elsewhere was drawn again by the handler.
                if (!elsewhere_) repaint();
            }
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat && SdlInput::isWindowShortcut(event.key)) toggleFullscreen();
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            sdlInput().handleEvent(event);
            break;
        default:
            break;
    }
    return false;
}

namespace {
// Events of the game's window that nothing reads: the pointer over it and text input. Left in
// the queue they would hold back the events behind them, one poll each.
bool unread(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_KEYMAPCHANGED:
            return true;
        default:
            return false;
    }
}
}  // namespace

bool SdlWindowSystem::nextEvent(SDL_Event& event, uint32_t waitMs) {
    const Uint64 end = SDL_GetTicks64() + waitMs;
    for (;;) {
        while (SDL_PollEvent(&event)) {
            if (!unread(event)) return true;
        }
        const Uint64 now = SDL_GetTicks64();
        if (now >= end) return false;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(end - now))) return false;
        if (!unread(event)) return true;
    }
}

bool SdlWindowSystem::takeRaiseRequest() { return instance_ && instance_->takeRaiseRequest(); }

PumpResult SdlWindowSystem::pumpOne(int& exitCode) {
    if (!videoUp_) return PumpResult::Empty;
    endRaiseNote();
    if (takeRaiseRequest()) {
        raise();
        showRaiseNote();
        return PumpResult::Dispatched;
    }
    const bool mayWait = pacing_.mayWait(SDL_GetTicks64());
    SDL_Event event;
    const bool got = nextEvent(event, mayWait ? PollPacing::kIdleWaitMs : 0);
    pacing_.done(SDL_GetTicks64());
    if (!got) return PumpResult::Empty;
    return handle(event, exitCode) ? PumpResult::Quit : PumpResult::Dispatched;
}

void SdlWindowSystem::waitEvent() {
    if (!videoUp_) return;
    // Wake up now and then to look for a raise request from a second start.
    SDL_WaitEventTimeout(nullptr, 100);
}

void SdlWindowSystem::toggleFullscreen() {
    if (!window_) return;
    // Desktop full screen is the window manager's to give. Without one SDL believes the
    // switch happened while the window keeps its size, and the picture is drawn for the other
    // size: cover the display with the window ourselves. The captioned window has a frame
    // exactly when a window manager drew one.
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool managed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                         (top | left | bottom | right) != 0;
    if (ownFullscreen_ || (!managed && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP))) {
        if (!ownFullscreen_) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
            windowedBordered_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) == 0;
            int display = SDL_GetWindowDisplayIndex(window_);
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            ownFullscreen_ = true;
        } else {
            SDL_SetWindowBordered(window_, windowedBordered_ ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            ownFullscreen_ = false;
        }
    } else {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fitPicture();
    repaint();
    remember();
    settings().save();
}

// The renderer scales the picture to its idea of the window's size, which it takes from the
// size events. Without a window manager no such event may follow a switch to full screen and
// back, and the picture stays scaled for the other size (a corner of it shows): set the
// scaling again from the size the renderer draws at now.
void SdlWindowSystem::fitPicture() {
    if (!renderer_ || !texture_) return;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetLogicalSize(renderer_, textureWidth_, textureHeight_);
    SDL_RenderSetIntegerScale(renderer_, integerScale_ ? SDL_TRUE : SDL_FALSE);
}

void SdlWindowSystem::setIntegerScaling(bool on) {
    integerScale_ = on;
    if (renderer_) SDL_RenderSetIntegerScale(renderer_, on ? SDL_TRUE : SDL_FALSE);
}

void SdlWindowSystem::present(const FrameView& frame) {
    if (!renderer_ || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    Uint32 format = sdlFormat(frame.format);
    if (!texture_ || format != textureFormat_ || frame.width != textureWidth_ ||
        frame.height != textureHeight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        if (!texture_) return;
        SDL_SetTextureScaleMode(texture_, linearScaling_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        textureFormat_ = format;
        textureWidth_ = frame.width;
        textureHeight_ = frame.height;
        shownValid_ = false;
        SDL_RenderSetLogicalSize(renderer_, frame.width, frame.height);
        SDL_RenderSetIntegerScale(renderer_, integerScale_ ? SDL_TRUE : SDL_FALSE);
    }
    // Screens redraw every time they poll the player; a picture that did not change is not
    // shown again (the window repaints itself when it is exposed or resized).
    const size_t rowBytes = static_cast<size_t>(frame.width) * bytesPerPixel(frame.format);
    const auto* source = static_cast<const uint8_t*>(frame.pixels);
    bool same = shownFrame_.size() == rowBytes * frame.height;
    if (!same) shownFrame_.assign(rowBytes * frame.height, 0);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = source + static_cast<ptrdiff_t>(y) * frame.pitch;
        uint8_t* kept = shownFrame_.data() + rowBytes * y;
        if (same && std::memcmp(row, kept, rowBytes) == 0) continue;
        same = false;
        std::memcpy(kept, row, rowBytes);
    }
    if (same && shownValid_) return;
    shownValid_ = true;
    SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.pitch);
    repaint();
}

bool SdlWindowSystem::drawableSize(int& width, int& height) {
    width = height = 0;
    if (!window_) return false;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(window_, &width, &height);
    else if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
        SDL_GetWindowSize(window_, &width, &height);
    return width > 0 && height > 0;
}

void SdlWindowSystem::setSmoothScaling(bool linear) {
    if (linear == linearScaling_) return;
    linearScaling_ = linear;
    if (texture_) {
        SDL_SetTextureScaleMode(texture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        repaint();
    }
}

GlShowResult SdlWindowSystem::showGlPicture(void* glContext, int width, int height, bool vsync,
                                            const GlPainter& paint) {
    if (!window_ || !glContext || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) return GlShowResult::NoWindow;
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(glContext)) != 0) return GlShowResult::Refused;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    paint(pictureArea(width, height, drawableWidth, drawableHeight), drawableWidth, drawableHeight);
    // Only this swap waits for the vertical blank: the window's other pictures (menus, fades)
    // keep their own pace, whatever the driver ties the interval to.
    if (vsync) SDL_GL_SetSwapInterval(1);
    SDL_GL_SwapWindow(window_);
    if (vsync) SDL_GL_SetSwapInterval(0);
    // The next present shows its frame even when it is the one shown before.
    shownValid_ = false;
    elsewhere_ = true;
    return GlShowResult::Shown;
}

Rect SdlWindowSystem::pictureArea(int width, int height, int drawableWidth, int drawableHeight) const {
    if (width <= 0 || height <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return {};
    double scale = std::min(static_cast<double>(drawableWidth) / width, static_cast<double>(drawableHeight) / height);
    if (integerScale_ && scale >= 1.0) scale = std::floor(scale);
    const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
    return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
}

void SdlWindowSystem::repaint() {
    if (!renderer_) return;
    elsewhere_ = false;
    // A screen may bring many small changes on screen in a row; showing more than about a
    // hundred pictures a second only burns the processor (no display shows them), so wait
    // out the rest of the 10 ms since the last one. The fades' 10 ms steps keep their pace.
    Uint64 now = SDL_GetTicks64();
    if (lastShown_ != 0 && now - lastShown_ < kMinFrameMs) {
        SDL_Delay(static_cast<Uint32>(kMinFrameMs - (now - lastShown_)));
    }
    lastShown_ = SDL_GetTicks64();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlWindowSystem::messageBox(const std::string& title, const std::string& text) {
    if (!headlessDriver()) {
        if (Service<SystemMessageBox>::get().show(title, text)) return;
        if (Service<OwnMessageWindow>::get().show(title, text)) return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

bool SdlWindowSystem::askYesNo(const std::string& title, const std::string& text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 1, "是(Y)"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "否(N)"},
    };
    SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), text.c_str(), 2, buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
    return pressed == 1;
}

std::vector<std::string> SdlWindowSystem::displayNames() {
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return names;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        const char* n = SDL_GetDisplayName(i);
        names.push_back(n ? n : "");
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return names;
}

}  // namespace platform
